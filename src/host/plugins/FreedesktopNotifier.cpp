/*
 * Shows notifications through the desktop's notification service on D-Bus and passes its signals
 * on as activated and closed. The calls are coroutines, so the event loop runs on while a reply is
 * pending. m_bodyMarkup links them: it stays empty until a server has answered, and show calls
 * initialize first while it is empty. The id that show returns is the one the later signals carry.
 */
#include "plugins/FreedesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroDBusPendingReply>

namespace {

Q_LOGGING_CATEGORY(lcNotifier, "parlora.host.notifications", QtInfoMsg)

const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
// Desktop notifications time out as the server likes.
constexpr qint32 kServerTimeout = -1;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent)
    : LocalNotifier(parent), m_bus(std::move(bus)) {}

QCoro::Task<> FreedesktopNotifier::initialize() {
    // Connects once although show may call this repeatedly; a second connection would deliver each
    // signal twice. The slot parameters must fit the arguments of the D-Bus signals.
    if (!m_signalsConnected) {
        m_signalsConnected =
            m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                          SLOT(onActionInvoked(quint32, QString))) &&
            m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                          SLOT(onNotificationClosed(quint32, quint32)));
    }
    auto capabilities = readCapabilities();
    co_await capabilities;
}

QCoro::Task<> FreedesktopNotifier::readCapabilities() {
    // The notifier may be destroyed while the reply is pending, so this guard is tested before a
    // member is touched again.
    QPointer<FreedesktopNotifier> self(this);
    const auto message = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                        QStringLiteral("GetCapabilities"));
    QDBusPendingReply<QStringList> reply = m_bus.asyncCall(message);
    co_await reply;
    if (!self)
        co_return;
    if (reply.isError()) {
        // A desktop without a notification server is a setting, not a fault.
        qCInfo(lcNotifier).noquote() << "No notification server:" << reply.error().message();
        co_return;
    }
    // Either answer fills the optional, which also records that a server exists.
    m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
}

QCoro::Task<std::optional<quint32>> FreedesktopNotifier::show(Notification notification) {
    QPointer<FreedesktopNotifier> self(this);
    // Asked again on each call until a server answers, so one started later is still found.
    if (!m_bodyMarkup) {
        auto init = initialize();
        co_await init;
        // The guard comes first, so m_bodyMarkup is not read from a destroyed object.
        if (!self || !m_bodyMarkup)
            co_return std::nullopt;  // no server to show it
    }

    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("parlora")}};
    if (notification.sound)
        hints.insert(QStringLiteral("sound-name"), kSoundName);
    else
        hints.insert(QStringLiteral("suppress-sound"), true);

    auto message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // D-Bus checks argument types, hence the explicit quint32; the zero asks for a new
    // notification instead of replacing one. The body is escaped only for a server that parses
    // markup, as a plain one would show the escapes literally.
    message << QStringLiteral("Parlora") << quint32(0) << QStringLiteral("parlora")
            << notification.title
            << (*m_bodyMarkup ? notification.body.toHtmlEscaped() : notification.body)
            << QStringList{kDefaultAction, QString()} << hints << kServerTimeout;
    QDBusPendingReply<quint32> reply = m_bus.asyncCall(message);
    co_await reply;
    // No member is used from here on, so the guard needs no second test.
    if (reply.isError()) {
        qCWarning(lcNotifier).noquote()
            << "A notification was not shown:" << reply.error().message();
        co_return std::nullopt;
    }
    co_return reply.value();
}

void FreedesktopNotifier::onActionInvoked(quint32 id, const QString& action) {
    // The default action stands for a click on the notification itself; other action keys are
    // ignored.
    if (action == kDefaultAction)
        emit activated(id);
}

// The reason is dropped, so expiry and dismissal look alike to listeners.
void FreedesktopNotifier::onNotificationClosed(quint32 id, quint32) {
    emit closed(id);
}
