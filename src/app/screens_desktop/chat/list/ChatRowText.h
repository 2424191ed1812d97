#pragma once

#include <QString>

#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/util/date/Date.h"

class DbService;

// The texts of one chat row, shared by the chat list and the history list (`historyMode`):
// how long the visitor has waited, the typing line, and what the last message says.
class PARLORA_APP_EXPORT ChatRowText final {
public:
    // What the last-message cell shows for the chat's last message.
    struct LastMessageInfo {
        // "text" (two lines of text), "file", "image", "audio" (an icon and a blue word), or
        // "none" (nothing: no last message, or a system message).
        QString kind = QStringLiteral("none");
        QString text;
        // The sender's photo on the chat's widget when an avatar stands before the text.
        QString senderPhoto;
        // An operator's message that the visitor has not read yet (never in history mode).
        bool unreadByVisitor = false;
    };

    // "12 min. ago", "2 h. ago" or "": the whole minutes since the visitor's last message, for a
    // chat whose visitor wrote last and that needs an answer; never in history mode.
    static QString waitingText(const fire::FireChat& chat, qint64 nowMs, bool historyMode);

    // The typing line that replaces the last message while someone other than `ownKey` types,
    // sends a file or an image: nothing when the last message shows instead; "" when the
    // activity is known but says nothing.
    static std::optional<QString> activityText(const fire::FireChat& chat, const DbService& store,
                                               const QString& ownKey, bool historyMode);

    static LastMessageInfo lastMessage(const fire::FireChat& chat, const DbService& store,
                                       bool historyMode);

    // The chat's creation time for the row ("today 14:05", "5 March 14:05"), or "" without one.
    static QString createdText(const fire::FireChat& chat, const DateContext& context);
};
