/*
 * Turns route names into section pages, and menu indexes into routes. The match method walks a
 * chain of name tests and fills in a route, reading the arguments just for chats and the archived
 * chat. The two index methods mirror each other for the four menu sections, so a section that is
 * added or moved must be changed in both.
 */
#include "screens_desktop/home/SectionRoutes.h"

#include <QVariantMap>

SectionRoutes::Route SectionRoutes::match(const QString& routeName, const QVariant& arguments) {
    Route route;
    if (routeName == QLatin1String("/offline/list")) {
        route.section = Section::Leads;
        route.page = QStringLiteral("DLeadListPage");
    } else if (routeName.contains(QLatin1String("/chats/"))) {
        // This is a contains test, so a name that holds /chats/ anywhere lands here, such as
        // /chats/my from routeOfIndex, and it wins over the tests below.
        route.section = Section::Chats;
        route.page = QStringLiteral("DChatListPage");
        // Arguments count only as a map; what follows "/chats/" is not read.
        if (arguments.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = arguments.toMap();
            const QVariant key = map.value(QStringLiteral("chat_key"));
            // A value of another type, such as a number, is ignored rather than converted, and the
            // key stays empty.
            if (key.typeId() == QMetaType::QString)
                route.chatKey = key.toString();
            route.connectOperator = map.value(QStringLiteral("connectOperator")).toBool();
        }
    } else if (routeName == QLatin1String("/history/list")) {
        route.section = Section::History;
        route.page = QStringLiteral("DHistoryListPage");
    } else if (routeName == QLatin1String("/visitor/online")) {
        route.section = Section::Visitors;
        route.page = QStringLiteral("DVisitorListPage");
    } else if (routeName.contains(QLatin1String("/history/show"))) {
        route.section = Section::ArchivedChat;
        route.page = QStringLiteral("DHistoryShowPage");
        // Arguments without a chatId, or with one that can't be read as a number, give 0.
        route.chatId = arguments.toMap().value(QStringLiteral("chatId")).toLongLong();
    } else {
        // An unknown name keeps the default section NotFound, and this page alone fades in.
        route.page = QStringLiteral("SectionNotFoundPage");
        route.fadeIn = true;
    }
    return route;
}

QString SectionRoutes::routeOfIndex(int index) {
    switch (index) {
        case 0:
            return QStringLiteral("/chats/my");
        case 1:
            return QStringLiteral("/visitor/online");
        case 2:
            return QStringLiteral("/history/list");
        case 3:
            return QStringLiteral("/offline/list");
        default:
            return {};
    }
}

int SectionRoutes::indexOf(Section section) {
    switch (section) {
        case Section::Chats:
            return 0;
        case Section::Visitors:
            return 1;
        case Section::History:
            return 2;
        case Section::Leads:
            return 3;
        default:
            return -1;
    }
}
