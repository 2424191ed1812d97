/*
 * Keeps what the overlay shows and announces each change through a signal, on which QML reads the
 * properties again. Showing a card stores its content, marks it visible, starts that card's timer
 * and emits; the timeout runs the matching hide method. Loaders have no timer: an id stays in the
 * open set until the handle given out for it closes.
 */
#include "core/util/feedback/OverlayFeedback.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QPointer>

#include "core/registry/Registry.h"

// Off unless asked for: a toast lasts two seconds, and the end-to-end test can look at a busy
// screen less often than that.
Q_LOGGING_CATEGORY(lcFeedback, "parlora.feedback", QtInfoMsg)

OverlayFeedback::OverlayFeedback(TimeSource& time, QObject* parent)
    : Feedback(parent)
    , m_toastTimer(time.createTimer())
    , m_snackBarTimer(time.createTimer())
    , m_popoverTimer(time.createTimer()) {
    const std::pair<AbstractTimer*, void (OverlayFeedback::*)()> timers[] = {
        {m_toastTimer.get(), &OverlayFeedback::hideToast},
        {m_snackBarTimer.get(), &OverlayFeedback::hideSnackBar},
        {m_popoverTimer.get(), &OverlayFeedback::hidePopover}};
    // Single-shot, so one start leads to one timeout and a hidden card is not hidden again
    // periodically.
    for (const auto& [timer, expire] : timers) {
        timer->setSingleShot(true);
        connect(timer, &AbstractTimer::timeout, this, expire);
    }
}

OverlayFeedback::~OverlayFeedback() = default;

Feedback* OverlayFeedback::install(TimeSource& time) {
    return Registry::instance().findOrCreate<Feedback>([&] { return new OverlayFeedback(time); },
                                                       {}, true);
}

OverlayFeedback* OverlayFeedback::create(QQmlEngine*, QJSEngine*) {
    if (auto* overlay = qobject_cast<OverlayFeedback*>(install())) {
        // The registry goes on handing this object out, so the engine must not delete it when it
        // shuts down.
        QJSEngine::setObjectOwnership(overlay, QJSEngine::CppOwnership);
        return overlay;
    }
    return new OverlayFeedback(TimeSource::system());  // owned by the engine
}

void OverlayFeedback::dToast(const QString& title, const std::optional<QString>& subtitle,
                             ToastTypes kind) {
    // One toast at a time: the new card takes the place of the one on screen, with a full life.
    m_toastTitle = title;
    m_toastSubtitle = subtitle;
    m_toastKind = kind;
    m_toastVisible = true;
    // Raised even when the new card has the same text and kind, so QML can still tell that a new
    // one came.
    ++m_toastSerial;
    // 256 ms of sliding plus 2000 ms of staying: the card counts as visible for 2256 ms.
    m_toastTimer->start(toastSlideMs + toastStayMs);
    qCDebug(lcFeedback).noquote() << "toast" << title << subtitle.value_or(QString());
    emit toastChanged();
}

void OverlayFeedback::snackBar(const QString& title, const QString& message) {
    m_snackBarTitle = title;
    m_snackBarMessage = message;
    m_snackBarVisible = true;
    m_snackBarTimer->start(snackBarMs);
    emit snackBarChanged();
}

void OverlayFeedback::showPopover(const QString& text, const QPointF& position) {
    m_popoverText = text;
    m_popoverPosition = position;
    m_popoverVisible = true;
    ++m_popoverSerial;
    m_popoverTimer->start(popoverMs);
    emit popoverChanged();
}

LoaderHandle OverlayFeedback::screenLoader() {
    // The first id is 1 and the counter only goes up, so closing one loader leaves the others
    // open.
    const quint64 id = ++m_nextLoader;
    m_openLoaders.insert(id);
    emit loadersChanged();
    // The handle may outlive this object; the QPointer is then null and closing does nothing.
    return LoaderHandle([self = QPointer<OverlayFeedback>(this), id] {
        if (self)
            self->closeLoader(id);
    });
}

void OverlayFeedback::dismissToast() {
    m_toastTimer->stop();
    hideToast();
}

void OverlayFeedback::hideToast() {
    // A toast that is already hidden stays so without a second signal.
    if (!m_toastVisible)
        return;
    m_toastVisible = false;
    emit toastChanged();
}

void OverlayFeedback::hideSnackBar() {
    m_snackBarVisible = false;
    emit snackBarChanged();
}

void OverlayFeedback::hidePopover() {
    m_popoverVisible = false;
    emit popoverChanged();
}

void OverlayFeedback::closeLoader(quint64 id) {
    if (m_openLoaders.remove(id))
        emit loadersChanged();
}
