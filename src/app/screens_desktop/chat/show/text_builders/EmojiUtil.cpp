/*
 * Turns emoji text into hyphen-joined hex codes and a code into a picture path, looking codes up
 * in a table of supported ones.
 */
#include "screens_desktop/chat/show/text_builders/EmojiUtil.h"

#include <algorithm>
#include <cstring>

#include "core/crash/CrashGuard.h"
#include "core/util/libs/special_text/EmojiData.h"

QList<char32_t> EmojiUtil::ucs2decode(QStringView text) {
    QList<char32_t> points;
    points.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The bounds check comes before the look at the next unit, so a high surrogate at the end
        // of the text is kept alone. The pair D83D DE0A becomes the one point 1f60a.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            points.append(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            points.append(c.unicode());
        }
    }
    return points;
}

QString EmojiUtil::smileToCode(QStringView text) {
    QStringList parts;
    for (const char32_t cp : ucs2decode(text)) parts.append(QString::number(uint(cp), 16));
    return parts.join(u'-');
}

bool EmojiUtil::checkEmoji(const QString& code) {
    const QByteArray key = code.toLatin1();
    const auto* begin = emoji_data::kSupportedCodes;
    const auto* end = begin + emoji_data::kSupportedCodesCount;
    // The binary search relies on the table being sorted in strcmp order. It stops at the first
    // code not less than the key, hence the equality test afterwards.
    const auto* it =
        std::lower_bound(begin, end, key.constData(),
                         [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    return it != end && key == *it;
}

QString EmojiUtil::getEmojiPath(const QString& code) {
    QString shown = code;
    if (!checkEmoji(code)) {
        CrashGuard::report(QStringLiteral("Нет смайла ") + code, "EmojiUtil");
        shown = QString::fromLatin1(fallbackCode);
    }
    return QStringLiteral("assets/images/smiles/") + shown + QStringLiteral(".png");
}
