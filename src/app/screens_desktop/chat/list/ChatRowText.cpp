/*
 * Turns a chat and the stored users into the display strings of one list row. The functions keep
 * no state and don't call each other: the current time, the own user key and the history flag come
 * from the caller. An empty result means there is nothing to show, while activityText() also uses
 * nullopt to hand the place back to the last message. History mode drops the waiting time, the
 * activity line and the unread mark, but leaves the message text and photo.
 */
#include "screens_desktop/chat/list/ChatRowText.h"

#include <QDateTime>

#include <cmath>

#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"

namespace {
constexpr qint64 kMinuteMs = 60'000;
}

// Counts from the last message, so a reply by anyone but the visitor ends the waiting text at
// once.
QString ChatRowText::waitingText(const fire::FireChat& chat, qint64 nowMs, bool historyMode) {
    const auto& last = chat.lastMessage();
    if (!last || historyMode || last->sender() != chat.visitor() || chat.noAnswerRequired())
        return {};
    const qint64 elapsed = nowMs - last->sentAt();
    // Whole minutes, rounded down also before the epoch's sign flips.
    const qint64 minutes =
        elapsed >= 0 ? elapsed / kMinuteMs : -((-elapsed + kMinuteMs - 1) / kMinuteMs);
    // 59,999 ms give 0 minutes, and a message stamped later than nowMs gives a negative count;
    // both show nothing.
    if (minutes <= 0)
        return {};
    QString amount;
    // 59 still reads as minutes, and 60 to 89 read as 1 hour. There is no larger unit: 1500
    // minutes read as 25 hours.
    if (minutes < 60) {
        amount = QString::number(minutes) + QLatin1Char(' ') + LocaleKeys::min();
    } else {
        // Hours rounded to the nearest whole, halves upwards: 90 minutes make 2.
        const auto hours =
            static_cast<qint64>(std::floor(static_cast<double>(minutes) / 60.0 + 0.5));
        amount = QString::number(hours) + QLatin1Char(' ') + LocaleKeys::hourChild();
    }
    return amount + QStringLiteral(". ") + LocaleKeys::back();
}

// Describes one user only, the first in the map's order who isn't ownKey, even when several are
// active.
std::optional<QString> ChatRowText::activityText(const fire::FireChat& chat, const DbService& store,
                                                 const QString& ownKey, bool historyMode) {
    const auto& activity = chat.userActivity();
    if (historyMode || !activity)
        return std::nullopt;
    for (const auto& [userKey, kind] : *activity) {
        if (userKey == ownKey)
            continue;
        // Ends the search as well: users after this one aren't looked at.
        if (kind.isNull())
            return QString();
        QString line = store.getUserName(userKey, chat.widgetId()) + QLatin1Char(' ');
        if (kind == QLatin1String("text")) {
            line += LocaleKeys::typing();
            const auto& typed = chat.userText();
            // The unfinished text follows the typing word when userText holds one for this user,
            // as in ": hello ...".
            if (typed && typed->contains(userKey))
                line += QStringLiteral(": ") + *typed->find(userKey) + QStringLiteral(" ...");
        } else if (kind == QLatin1String("file")) {
            line += LocaleKeys::sendingFile();
        } else if (kind == QLatin1String("image")) {
            line += LocaleKeys::sendingImage();
        }
        // A kind that matches none of the three leaves just the name and a space.
        return line;
    }
    return std::nullopt;
}

ChatRowText::LastMessageInfo ChatRowText::lastMessage(const fire::FireChat& chat,
                                                      const DbService& store, bool historyMode) {
    LastMessageInfo info;
    const auto& last = chat.lastMessage();
    if (!last)
        return info;
    // The sender may be absent from the store. The text then starts without a name, and the photo
    // and unread mark below stay off because no role is known.
    const fire::User* sender = store.users().find(last->sender());
    const QString senderName = sender ? sender->getUserName(chat.widgetId()) : QString();
    const QString namePrefix = sender ? senderName + QLatin1Char(' ') : QString();
    // Holds for text, joined, left, invitation and crm messages; the other cases replace it.
    info.kind = QStringLiteral("text");
    switch (last->type()) {
        case MessageType::text:
            info.text = last->text().value_or(QString());
            break;
        case MessageType::joined:
            info.text = namePrefix + LocaleKeys::joinedToChat().toLower();
            break;
        case MessageType::left:
            info.text = namePrefix + LocaleKeys::disconnectedFromChat().toLower();
            break;
        case MessageType::invitation: {
            const fire::User* target =
                last->target() ? store.users().find(*last->target()) : nullptr;
            info.text = (target ? target->getUserName() + QStringLiteral(", ") : QString()) +
                        LocaleKeys::pleaseConnectDialog();
            break;
        }
        case MessageType::file:
            info.kind = QStringLiteral("file");
            info.text = LocaleKeys::file();
            break;
        case MessageType::image:
            info.kind = QStringLiteral("image");
            info.text = LocaleKeys::image();
            break;
        case MessageType::audio:
            info.kind = QStringLiteral("audio");
            info.text = LocaleKeys::audio();
            break;
        case MessageType::system:
            info.kind = QStringLiteral("none");
            // Returns before the photo and unread steps, so a system message leaves both at their
            // defaults.
            return info;
        case MessageType::crm:
            info.text = LocaleKeys::chatSentToCrm();
            break;
    }
    const bool isOperator = sender && sender->role() == UserRole::operator_;
    // A robot's photo is shown for invitations alone, an operator's for every kind that gets this
    // far.
    const bool robotInvites =
        sender && sender->role() == UserRole::robot && last->type() == MessageType::invitation;
    if (isOperator || robotInvites)
        info.senderPhoto = store.getUserPhoto(last->sender(), chat.widgetId());
    // Any status other than read counts as unread.
    info.unreadByVisitor = !historyMode && isOperator && last->status() != MessageStatus::read;
    return info;
}

QString ChatRowText::createdText(const fire::FireChat& chat, const DateContext& context) {
    if (!chat.createdAt())
        return {};
    // The day shown is the user's local one: a chat created at 23:30 UTC falls on the next day at
    // UTC+2.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(*chat.createdAt()).toLocalTime();
    // A time beyond the calendar's range has no text to show (and no date to read back).
    if (!created.isValid() || created.date().year() < 1 || created.date().year() > 9999)
        return {};
    // A local date-time text without an offset, which humanizeDate reads back as local time.
    return humanizeDate(created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), {}, {}, context);
}
