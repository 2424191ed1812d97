#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>

// Hosts a fake D-Bus service on its own thread, so that the application's blocking calls on
// the main thread find it answering. The object is registered on the bus before it is moved
// to the thread: QtDBus then delivers its calls on that thread.
template <class Service>
class FakeDBusService {
public:
    FakeDBusService(const QString& serviceName, const QString& path,
                    QDBusConnection bus = QDBusConnection::sessionBus())
        : m_bus(bus), m_serviceName(serviceName), m_path(path), m_service(new Service) {
        m_registered = m_bus.registerObject(path, m_service,
                                            QDBusConnection::ExportAllSlots |
                                                QDBusConnection::ExportAllSignals |
                                                QDBusConnection::ExportAllProperties) &&
                       m_bus.registerService(serviceName);
        m_service->moveToThread(&m_thread);
        m_thread.start();
        // QtDBus enables the dispatch of a connection's incoming calls from the main event
        // loop; a blocking call made before that loop ran would wait for ever.
        QCoreApplication::processEvents();
    }

    ~FakeDBusService() { stop(); }

    // Takes the service off the bus (as when its process ends).
    void stop() {
        if (!m_service)
            return;
        m_bus.unregisterService(m_serviceName);
        m_bus.unregisterObject(m_path);
        // Deleted on its own thread, where QtDBus expects its signals (destroyed() among them).
        Service* service = m_service;
        QMetaObject::invokeMethod(
            service, [service] { delete service; }, Qt::BlockingQueuedConnection);
        m_service = nullptr;
        m_thread.quit();
        m_thread.wait();
    }

    bool isRegistered() const { return m_registered; }
    Service* operator->() const { return m_service; }
    Service* get() const { return m_service; }

private:
    QDBusConnection m_bus;
    QString m_serviceName;
    QString m_path;
    QThread m_thread;
    Service* m_service;
    bool m_registered = false;
};
