/*
 * Words file sizes, typing activity and day pills for the chat view, taking names, translations
 * and the date context from the caller and keeping no state.
 */
#include "screens_desktop/chat/show/models/MessageTexts.h"

#include "core/util/date/Date.h"
#include "core/util/date/DatePattern.h"

namespace message_texts {

QString fileSize(qint64 bytes) {
    if (bytes < 0)
        return {};
    const double kilobytes = double(bytes) / 1024;
    // The comparison is strict: 1536 bytes give "1.5 Kb" and 1572864 give "1.5 Mb", but exactly
    // 1024 kilobytes still read "1024.0 Kb".
    if (kilobytes > 1024)
        return QString::number(kilobytes / 1024, 'f', 1) + QStringLiteral(" Mb");
    return QString::number(kilobytes, 'f', 1) + QStringLiteral(" Kb");
}

QStringList typingLines(const TypingInput& input) {
    QStringList lines;
    if (!input.userActivity)
        return lines;
    for (const auto& [user, activity] : *input.userActivity) {
        if (user == input.ownKey)
            continue;
        // An empty activity still adds an empty line, so the result has one entry for each user in
        // the map except the operator.
        if (activity.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QString words;
        if (activity == u"text")
            words = input.translate(QStringLiteral("typing"));
        else if (activity == u"file")
            words = input.translate(QStringLiteral("sending_file"));
        else if (activity == u"image")
            words = input.translate(QStringLiteral("sending_image"));
        QString line = input.nameOf(user) + u' ' + words;
        // Typed text joins only the "text" activity: a user Ann who typed "hel" ends in ": hel
        // ...". Without an entry in the map the line stops after the colon.
        if (activity == u"text" && input.userText) {
            line += QStringLiteral(": ");
            if (const QString* typed = input.userText->find(user))
                line += *typed + QStringLiteral(" ...");
        }
        lines.append(line);
    }
    return lines;
}

QString dayPill(const QString& dayKey, const DateContext& context) {
    // The same pattern in every language: an earlier year ends with the year mark "г".
    try {
        return humanizeDate(dayKey, QStringLiteral("d MMMM"), QStringLiteral("d MMMM yyyyг"),
                            context);
    } catch (const DateParseError&) {
        return dayKey;
    }
}

}  // namespace message_texts
