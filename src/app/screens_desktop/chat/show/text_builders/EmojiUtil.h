#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "core/Export.h"

// Emoji codes and their pictures under "assets/images/smiles/".
class PARLORA_APP_EXPORT EmojiUtil final {
public:
    static constexpr auto fallbackCode = "1f60a";

    // The code points of a text; a surrogate pair is one code point, any other code unit
    // (an unpaired surrogate too) stands for itself.
    static QList<char32_t> ucs2decode(QStringView text);
    // The code points in lower-case hex without leading zeros, joined with "-".
    static QString smileToCode(QStringView text);
    // Whether a picture exists for the code.
    static bool checkEmoji(const QString& code);
    // "assets/images/smiles/<code>.png"; a code without a picture reports "Нет смайла <code>"
    // and gets the picture of the fallback code.
    static QString getEmojiPath(const QString& code);
};
