#pragma once

#include <QString>
#include <QVariant>

#include "core/Export.h"

// The routes of the home shell's section navigator: which section a route name shows, tested
// in a fixed order where the first test that holds decides, and the route of each section
// index of the sidebar menu.
class PARLORA_APP_EXPORT SectionRoutes final {
public:
    enum class Section { Leads, Chats, History, Visitors, ArchivedChat, NotFound };

    struct Route {
        Section section = Section::NotFound;
        // The QML page, served from the module root.
        QString page;
        bool fadeIn = false;
        // Read from a "/chats/" route's arguments: "chat_key" ("" when absent or null) and
        // "connectOperator" (false when absent).
        QString chatKey;
        bool connectOperator = false;
        // Read from a "/history/show" route's arguments: "chatId".
        qint64 chatId = 0;
    };

    static constexpr int kSectionCount = 4;

    static Route match(const QString& routeName, const QVariant& arguments = {});
    // The route of section index 0 chats, 1 visitors, 2 history, 3 leads; "" for any other.
    static QString routeOfIndex(int index);
    // The section index of a section, -1 for the archived chat and "404".
    static int indexOf(Section section);
};
