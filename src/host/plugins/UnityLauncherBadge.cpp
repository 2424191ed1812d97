/*
 * Publishes the application's badge over D-Bus, by broadcasting each change and by answering
 * queries. Both read the same property map, so they tell the same state.
 */
#include "plugins/UnityLauncherBadge.h"

#include <QDBusMessage>

namespace {

const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

}  // namespace

UnityLauncherBadge::UnityLauncherBadge(QDBusConnection bus, QObject* parent)
    : LauncherBadge(parent), m_bus(std::move(bus)) {
    // Starts as a hidden zero, so a query before the first update already finds both properties.
    m_properties = {{QStringLiteral("count"), qint64(0)}, {QStringLiteral("count-visible"), false}};
    m_bus.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots);
}

void UnityLauncherBadge::updateBadgeCount(int count) {
    m_properties = {{QStringLiteral("count"), qint64(count)},
                    {QStringLiteral("count-visible"), true}};
    send();
}

void UnityLauncherBadge::removeBadge() {
    m_properties = {{QStringLiteral("count"), qint64(0)}, {QStringLiteral("count-visible"), false}};
    send();
}

// Qt D-Bus treats the non-const reference as an output argument: the reply holds the returned URI,
// then the map.
QString UnityLauncherBadge::Query(QVariantMap& properties) const {
    properties = m_properties;
    return kAppUri;
}

void UnityLauncherBadge::send() {
    auto signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Update"));
    signal << kAppUri << m_properties;
    m_bus.send(signal);
}
