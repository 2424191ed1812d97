/*
 * Holds off the screen saver with an asynchronous D-Bus call whose reply carries a cookie, and
 * lets go by sending that cookie back. Enabling and disabling record at once what is wanted, while
 * a request may still be under way. When the reply comes, the wanted flag decides whether the
 * cookie is kept or returned straight away.
 */
#include "plugins/ScreenSaverKeepAwake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcKeepAwake, "parlora.host.keepawake", QtInfoMsg)

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

}  // namespace

ScreenSaverKeepAwake::ScreenSaverKeepAwake(QDBusConnection bus, QObject* parent)
    : KeepAwake(parent), m_bus(std::move(bus)) {}

ScreenSaverKeepAwake::~ScreenSaverKeepAwake() {
    if (m_cookie)
        release(*m_cookie);
}

void ScreenSaverKeepAwake::enable() {
    m_wanted = true;
    // Asks only when no cookie is held and no request is under way, so repeated calls take one
    // lock. With enable, disable, enable before the reply, the first request serves and its cookie
    // is kept.
    if (!m_cookie && !m_pending)
        inhibit();
}

void ScreenSaverKeepAwake::disable() {
    m_wanted = false;
    if (m_cookie) {
        release(*m_cookie);
        m_cookie.reset();
    }
    // A request still under way is released when its answer comes.
}

void ScreenSaverKeepAwake::inhibit() {
    m_pending = true;
    auto message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    message << QStringLiteral("Parlora") << QStringLiteral("Operator is online");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // Cleared before the error check, so that after a failed request the next enable()
                // can ask again.
                m_pending = false;
                const QDBusPendingReply<quint32> reply = *call;
                if (reply.isError()) {
                    qCWarning(lcKeepAwake).noquote()
                        << "The screen saver cannot be held off:" << reply.error().message();
                    return;
                }
                if (m_wanted) {
                    m_cookie = reply.value();
                    qCInfo(lcKeepAwake) << "Screen saver held off";
                } else {
                    release(reply.value());
                }
            });
}

void ScreenSaverKeepAwake::release(quint32 cookie) {
    auto message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    message << cookie;
    // Sent without waiting for a reply, so the destructor can use it as well.
    m_bus.asyncCall(message);
    qCInfo(lcKeepAwake) << "Screen saver released";
}
