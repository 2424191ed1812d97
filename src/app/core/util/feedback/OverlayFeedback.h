#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointF>
#include <QSet>

#include <memory>

#include "core/time/TimeSource.h"
#include "core/util/feedback/Feedback.h"

class QJSEngine;
class QQmlEngine;

// The feedback shown by the root view's overlay (FeedbackOverlay.qml). This object decides
// what is on screen and for how long; the QML only draws it. Its clock is a TimeSource, so
// tests move time instead of waiting.
class PARLORA_APP_EXPORT OverlayFeedback : public Feedback {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool toastVisible READ toastVisible NOTIFY toastChanged)
    Q_PROPERTY(QString toastTitle READ toastTitle NOTIFY toastChanged)
    Q_PROPERTY(QString toastSubtitle READ toastSubtitle NOTIFY toastChanged)
    Q_PROPERTY(bool toastHasSubtitle READ toastHasSubtitle NOTIFY toastChanged)
    Q_PROPERTY(bool toastError READ toastError NOTIFY toastChanged)
    Q_PROPERTY(int toastSerial READ toastSerial NOTIFY toastChanged)

    Q_PROPERTY(bool snackBarVisible READ snackBarVisible NOTIFY snackBarChanged)
    Q_PROPERTY(QString snackBarTitle READ snackBarTitle NOTIFY snackBarChanged)
    Q_PROPERTY(QString snackBarMessage READ snackBarMessage NOTIFY snackBarChanged)

    Q_PROPERTY(bool popoverVisible READ popoverVisible NOTIFY popoverChanged)
    Q_PROPERTY(QString popoverText READ popoverText NOTIFY popoverChanged)
    Q_PROPERTY(QPointF popoverPosition READ popoverPosition NOTIFY popoverChanged)
    Q_PROPERTY(int popoverSerial READ popoverSerial NOTIFY popoverChanged)

    Q_PROPERTY(bool loaderOpen READ loaderOpen NOTIFY loadersChanged)
    Q_PROPERTY(int openLoaders READ openLoaders NOTIFY loadersChanged)

public:
    static constexpr int toastSlideMs = 256;
    static constexpr int toastStayMs = 2000;
    static constexpr int snackBarMs = 5000;
    static constexpr int popoverMs = 1000;

    // Not default-constructible on purpose: QML would otherwise build its own singleton
    // instead of calling create().
    explicit OverlayFeedback(TimeSource& time, QObject* parent = nullptr);
    ~OverlayFeedback() override;

    // Registers an OverlayFeedback permanently as the application's Feedback, unless a
    // Feedback is registered already; returns the registered one.
    static Feedback* install(TimeSource& time = TimeSource::system());
    // The QML singleton: the registered feedback when it is an overlay; under a test that
    // registered a fake, an overlay of the engine's own that nothing else feeds.
    static OverlayFeedback* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    void dToast(const QString& title, const std::optional<QString>& subtitle,
                ToastTypes kind) override;
    void snackBar(const QString& title, const QString& message) override;
    Q_INVOKABLE void showPopover(const QString& text, const QPointF& position) override;
    [[nodiscard]] LoaderHandle screenLoader() override;

    // A swipe on the toast card removes it before its time.
    Q_INVOKABLE void dismissToast();

    bool toastVisible() const { return m_toastVisible; }
    QString toastTitle() const { return m_toastTitle; }
    QString toastSubtitle() const { return m_toastSubtitle.value_or(QString()); }
    bool toastHasSubtitle() const { return m_toastSubtitle.has_value(); }
    bool toastError() const { return m_toastKind == ToastTypes::error; }
    int toastSerial() const { return m_toastSerial; }

    bool snackBarVisible() const { return m_snackBarVisible; }
    QString snackBarTitle() const { return m_snackBarTitle; }
    QString snackBarMessage() const { return m_snackBarMessage; }

    bool popoverVisible() const { return m_popoverVisible; }
    QString popoverText() const { return m_popoverText; }
    QPointF popoverPosition() const { return m_popoverPosition; }
    int popoverSerial() const { return m_popoverSerial; }

    bool loaderOpen() const { return !m_openLoaders.isEmpty(); }
    int openLoaders() const { return int(m_openLoaders.size()); }

signals:
    void toastChanged();
    void snackBarChanged();
    void popoverChanged();
    void loadersChanged();

private:
    void hideToast();
    void hideSnackBar();
    void hidePopover();
    void closeLoader(quint64 id);

    std::unique_ptr<AbstractTimer> m_toastTimer;
    std::unique_ptr<AbstractTimer> m_snackBarTimer;
    std::unique_ptr<AbstractTimer> m_popoverTimer;

    bool m_toastVisible = false;
    QString m_toastTitle;
    std::optional<QString> m_toastSubtitle;
    ToastTypes m_toastKind = ToastTypes::success;
    int m_toastSerial = 0;

    bool m_snackBarVisible = false;
    QString m_snackBarTitle;
    QString m_snackBarMessage;

    bool m_popoverVisible = false;
    QString m_popoverText;
    QPointF m_popoverPosition;
    int m_popoverSerial = 0;

    QSet<quint64> m_openLoaders;
    quint64 m_nextLoader = 0;
};
