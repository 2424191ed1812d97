#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <map>

#include "core/Export.h"
#include "core/app_routes/AppRoutes.h"

// The root navigator. Top-level navigation replaces the whole stack with one named route;
// the root view (Main.qml) shows `page` with `transition` whenever `routeChanged` fires.
// Reached from C++ through the registry and from QML as the singleton `Navigator`.
class PARLORA_APP_EXPORT Navigator final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY routeChanged)
    Q_PROPERTY(QString routePattern READ routePattern NOTIFY routeChanged)
    Q_PROPERTY(QVariantMap parameters READ parameters NOTIFY routeChanged)
    Q_PROPERTY(QVariant arguments READ arguments NOTIFY routeChanged)
    Q_PROPERTY(QUrl page READ page NOTIFY routeChanged)
    Q_PROPERTY(QVariantMap pageProperties READ pageProperties NOTIFY routeChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY routeChanged)

public:
    // Builds the properties a route's page is created with (its controller, for one).
    using PagePropertiesProvider = std::function<QVariantMap(const RouteMatch&, const QVariant&)>;

    // No default argument: Qt 6.4 builds a default-constructible singleton itself instead of
    // asking create(), which would give QML a second navigator.
    explicit Navigator(QObject* parent);

    // The registry's navigator, registered permanently on first use.
    static Navigator& to();
    static Navigator* create(QQmlEngine*, QJSEngine*);

    // Replaces everything shown by `routeName` ("/chats/my", "/history/show/42"), handing
    // `arguments` to the page. A name that matches no route is refused with a warning and
    // changes nothing. Returns whether the route was entered.
    Q_INVOKABLE bool offAllNamed(const QString& routeName, const QVariant& arguments = {});
    // offAllNamed() unless `routeName` is already the current route.
    Q_INVOKABLE bool offAllNamedUnlessCurrent(const QString& routeName,
                                              const QVariant& arguments = {});

    // Lets the owner of a page supply its properties; keyed by route pattern ("/chats/:type").
    void setPagePropertiesProvider(const QString& routePattern, PagePropertiesProvider provider);

    QString currentRoute() const { return m_current; }
    QString routePattern() const { return m_match.route.name; }
    QVariantMap parameters() const { return m_match.parameters; }
    QVariant arguments() const { return m_arguments; }
    QUrl page() const;
    QVariantMap pageProperties() const { return m_pageProperties; }
    bool animated() const { return m_match.route.transition == PageTransition::FadeIn; }

signals:
    void routeChanged();

private:
    QString m_current;
    RouteMatch m_match;
    QVariant m_arguments;
    QVariantMap m_pageProperties;
    std::map<QString, PagePropertiesProvider> m_providers;
};
