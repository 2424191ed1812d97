#pragma once

#include <QDBusConnection>
#include <QVariantMap>

#include "core/platform/LauncherBadge.h"

// The launcher badge over the Unity LauncherEntry interface, which docks and task bars of
// several desktops (KDE, Ubuntu's dock, Plank) follow: an Update signal for the application's
// desktop entry, and a Query method for a dock that starts later.
class UnityLauncherBadge final : public LauncherBadge {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.Unity.LauncherEntry")

public:
    static inline const QString kAppUri = QStringLiteral("application://parlora.desktop");
    static inline const QString kPath =
        QStringLiteral("/com/canonical/unity/launcherentry/parlora");

    explicit UnityLauncherBadge(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);

    void updateBadgeCount(int count) override;
    void removeBadge() override;

public slots:
    // The D-Bus method Query: the application's URI and its present properties.
    Q_SCRIPTABLE QString Query(QVariantMap& properties) const;

private:
    void send();

    QDBusConnection m_bus;
    QVariantMap m_properties;
};
