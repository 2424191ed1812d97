// The feedback overlay's QML, driven by an OverlayFeedback in virtual time.
#include <QQmlEngine>
#include <QtQuickTest>

#include <map>

#include "core/registry/Registry.h"
#include "core/util/feedback/OverlayFeedback.h"
#include "support/VirtualTime.h"

// What the QML tests do on the C++ side: show feedback, hold loader handles, move time.
class FeedbackTestHooks : public QObject {
    Q_OBJECT

public:
    // Installs the feedback on this object's own clock, so its timers move just when advance() or
    // reset() is called.
    FeedbackTestHooks() {
        m_feedback = static_cast<OverlayFeedback*>(OverlayFeedback::install(m_time));
    }

    Q_INVOKABLE void toast(const QString& title, const QVariant& subtitle, bool error) {
        // A null or undefined subtitle from QML becomes "no subtitle", which stays distinct from
        // an empty text.
        m_feedback->dToast(title,
                           subtitle.isNull() ? std::nullopt : std::optional(subtitle.toString()),
                           error ? ToastTypes::error : ToastTypes::success);
    }
    Q_INVOKABLE void snackBar(const QString& title, const QString& message) {
        m_feedback->snackBar(title, message);
    }
    Q_INVOKABLE void popover(const QString& text, qreal x, qreal y) {
        m_feedback->showPopover(text, QPointF(x, y));
    }
    // Loader handles cannot be passed to QML, so they stay in the map and QML gets a number.
    // Numbers start at 1 and are not reused, even after reset().
    Q_INVOKABLE int openLoader() {
        m_loaders.emplace(++m_lastLoader, m_feedback->screenLoader());
        return m_lastLoader;
    }
    // An unknown id throws from at(). The closed handle stays in the map until reset().
    Q_INVOKABLE void closeLoader(int id) { m_loaders.at(id).close(); }
    Q_INVOKABLE void advance(int ms) { m_time.advance(ms); }
    // Drops the open loaders, then moves 60 seconds on so that timers due within that time fire
    // before the next test.
    Q_INVOKABLE void reset() {
        m_loaders.clear();
        m_time.advance(60'000);
    }

private:
    VirtualTime m_time;
    OverlayFeedback* m_feedback = nullptr;
    std::map<int, LoaderHandle> m_loaders;
    int m_lastLoader = 0;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // The engine does not own this instance, so it is a member of Setup and must outlive the
        // engine.
        qmlRegisterSingletonInstance("ParloraTest", 1, 0, "FeedbackHooks", &m_hooks);
    }

private:
    FeedbackTestHooks m_hooks;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_feedback_overlay, Setup)
#include "tst_feedback_overlay.moc"
