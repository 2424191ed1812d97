#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "core/Export.h"

// How a page comes in when its route is entered.
enum class PageTransition { FadeIn, None };

// One named route: its pattern ("/chats/:type"), the QML page it shows and its transition.
struct PARLORA_APP_EXPORT AppRoute {
    QString name;
    QString page;  // QML type name, served from the module root: "qrc:/Parlora/<page>.qml"
    PageTransition transition = PageTransition::FadeIn;
};

// A concrete route name matched against the table: "/chats/my" gives the pattern
// "/chats/:type" with the parameter type = "my".
struct PARLORA_APP_EXPORT RouteMatch {
    AppRoute route;
    QVariantMap parameters;
};

// The application's root routes, in their fixed order.
class PARLORA_APP_EXPORT AppRoutes final {
public:
    static const QList<AppRoute>& routes();
    static QString initialRoute() { return QStringLiteral("/splash"); }

    // The first route whose pattern matches `routeName` segment by segment (":name" segments
    // match any one non-empty segment), or none.
    static std::optional<RouteMatch> match(const QString& routeName);
};
