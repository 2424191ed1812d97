/*
 * Keeps the current route and republishes it on each successful navigation. offAllNamed() resolves
 * the name, stores the match and arguments, asks the pattern's provider for page properties and
 * only then emits the signal, so listeners see the complete new state. A refused name returns
 * before any of that state is touched.
 */
#include "core/app_routes/Navigator.h"

#include <QDebug>
#include <QLoggingCategory>

#include "core/registry/Registry.h"

// Every route entered, at debug level (off unless enabled, e.g. by the end-to-end test with
// QT_LOGGING_RULES="parlora.navigation.debug=true").
Q_LOGGING_CATEGORY(lcNavigation, "parlora.navigation", QtInfoMsg)

Navigator::Navigator(QObject* parent) : QObject(parent) {}

Navigator& Navigator::to() {
    return *Registry::instance().findOrCreate<Navigator>([] { return new Navigator(nullptr); }, {},
                                                         true);
}

Navigator* Navigator::create(QQmlEngine*, QJSEngine*) {
    Navigator* navigator = &to();
    // Without this the QML engine could delete an object that the registry still hands to C++
    // callers.
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

bool Navigator::offAllNamed(const QString& routeName, const QVariant& arguments) {
    auto match = AppRoutes::match(routeName);
    if (!match) {
        qWarning().noquote() << "Navigator: no route named" << routeName;
        return false;
    }
    m_current = routeName;
    m_match = std::move(*match);
    m_arguments = arguments;
    const auto provider = m_providers.find(m_match.route.name);
    // No provider means an empty map, so the previous page's properties do not carry over.
    m_pageProperties =
        provider == m_providers.end() ? QVariantMap{} : provider->second(m_match, m_arguments);
    qCDebug(lcNavigation).noquote() << "route" << routeName;
    emit routeChanged();
    return true;
}

bool Navigator::offAllNamedUnlessCurrent(const QString& routeName, const QVariant& arguments) {
    // Only names are compared, so new arguments for the current route are not taken up.
    if (routeName == m_current)
        return false;
    return offAllNamed(routeName, arguments);
}

void Navigator::setPagePropertiesProvider(const QString& routePattern,
                                          PagePropertiesProvider provider) {
    m_providers[routePattern] = std::move(provider);
}

QUrl Navigator::page() const {
    if (m_match.route.page.isEmpty())
        return {};
    return QUrl(QStringLiteral("qrc:/Parlora/%1.qml").arg(m_match.route.page));
}
