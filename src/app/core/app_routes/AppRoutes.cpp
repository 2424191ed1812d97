/*
 * Holds the fixed route table and turns a concrete route name into its table entry plus the
 * parameters cut from the name. Matching walks the table in order and stops at the first pattern
 * that fits, so an earlier row wins over a later one that would fit too. The table is built once,
 * on first use.
 */
#include "core/app_routes/AppRoutes.h"

const QList<AppRoute>& AppRoutes::routes() {
    static const QList<AppRoute> table = {
        {QStringLiteral("/splash"), QStringLiteral("SplashPage"), PageTransition::FadeIn},
        {QStringLiteral("/login"), QStringLiteral("DLoginPage"), PageTransition::FadeIn},
        {QStringLiteral("/home"), QStringLiteral("DHomePage"), PageTransition::FadeIn},
        {QStringLiteral("/chats/:type"), QStringLiteral("DHomePage"), PageTransition::FadeIn},
        {QStringLiteral("/chat/show/:key"), QStringLiteral("DHomePage"), PageTransition::None},
        {QStringLiteral("/history/list"), QStringLiteral("DHomePage"), PageTransition::FadeIn},
        {QStringLiteral("/history/show/:id"), QStringLiteral("DHomePage"), PageTransition::None},
        {QStringLiteral("/offline/list"), QStringLiteral("DHomePage"), PageTransition::FadeIn},
        {QStringLiteral("/visitor/online"), QStringLiteral("DHomePage"), PageTransition::FadeIn},
    };
    return table;
}

std::optional<RouteMatch> AppRoutes::match(const QString& routeName) {
    const QStringList segments = routeName.split(QLatin1Char('/'));
    for (const AppRoute& route : routes()) {
        const QStringList pattern = route.name.split(QLatin1Char('/'));
        // The leading slash yields an empty first segment on both sides, so "/chats/my" has three
        // segments and can only fit three-segment patterns.
        if (pattern.size() != segments.size())
            continue;
        QVariantMap parameters;
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            // An empty segment never fills a parameter: "/chats/" splits into three segments but
            // is refused.
            if (pattern[i].startsWith(QLatin1Char(':')))
                matches = !segments[i].isEmpty();
            else
                matches = pattern[i] == segments[i];
            if (matches && pattern[i].startsWith(QLatin1Char(':')))
                parameters.insert(pattern[i].mid(1), segments[i]);
        }
        if (matches)
            return RouteMatch{route, parameters};
    }
    return std::nullopt;
}
