#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A freedesktop notification server that records what it is asked to show.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        qint32 timeout;
    };

    QList<Call> calls() const {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Call this before the client asks for the capabilities; the default list includes
    // body-markup.
    void setCapabilities(const QStringList& capabilities) {
        QMutexLocker lock(&m_mutex);
        m_capabilities = capabilities;
    }

public slots:
    QStringList GetCapabilities() const {
        QMutexLocker lock(&m_mutex);
        return m_capabilities;
    }
    // The second argument is ignored, so a call always adds a new entry and never replaces one.
    quint32 Notify(const QString& appName, quint32, const QString& icon, const QString& summary,
                   const QString& body, const QStringList& actions, const QVariantMap& hints,
                   qint32 timeout) {
        QMutexLocker lock(&m_mutex);
        m_calls << Call{appName, icon, summary, body, actions, hints, timeout};
        // The size is taken after the append, so a fresh server hands out 101, then 102.
        return 100 + quint32(m_calls.size());
    }
    void CloseNotification(quint32 id) { emit NotificationClosed(id, 3); }
    // What the desktop does when the operator clicks the notification: invoke, then close.
    void click(quint32 id, const QString& action) {
        // The id is not checked against the recorded calls, so a test can click a notification
        // that was never shown.
        emit ActionInvoked(id, action);
        emit NotificationClosed(id, 2);
    }

signals:
    void ActionInvoked(quint32 id, const QString& action);
    void NotificationClosed(quint32 id, quint32 reason);

private:
    // Mutable, so that the const getters can lock it.
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QStringList m_capabilities{QStringLiteral("actions"), QStringLiteral("body"),
                               QStringLiteral("body-markup")};
};

// A screen saver that records its inhibitions.
class FakeScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList log() const {
        QMutexLocker lock(&m_mutex);
        return m_log;
    }

public slots:
    quint32 Inhibit(const QString& appName, const QString&) {
        QMutexLocker lock(&m_mutex);
        // Counting starts from 40: the first cookie is 41, the next 42, and none comes twice from
        // one instance.
        const quint32 cookie = ++m_next;
        m_log << QStringLiteral("inhibit %1 %2").arg(appName).arg(cookie);
        return cookie;
    }
    void UnInhibit(quint32 cookie) {
        QMutexLocker lock(&m_mutex);
        // Any cookie is logged, known or not, so a wrong one shows up in the log.
        m_log << QStringLiteral("uninhibit %1").arg(cookie);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_log;
    quint32 m_next = 40;
};

// The panel's StatusNotifierWatcher with a host registered: tray icons register with it.
class FakeStatusNotifierWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    QStringList registeredItems() const {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        {
            // The inner block releases the lock before the signal goes out. The mutex is not
            // recursive, so a directly connected slot that read registeredItems() would otherwise
            // deadlock.
            QMutexLocker lock(&m_mutex);
            m_items << service;
        }
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};
