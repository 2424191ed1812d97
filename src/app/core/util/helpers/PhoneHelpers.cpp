/*
 * Formats a phone number in two steps: numberMask() reduces the text to digits and picks a mask by
 * their count, then mask() fills it from the right. maskPhone() joins the two and returns the
 * original text, punctuation included, when the mask is empty.
 */
#include "core/util/helpers/PhoneHelpers.h"

namespace {

QString digitsOf(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        // Only ASCII digits count; QChar::isDigit() would also take those of other scripts.
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

}  // namespace

QString maskPhone(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return {};
    const NumberMask chosen = numberMask(*text);
    if (chosen.phoneMask.isEmpty())
        return *text;
    return mask(chosen.digits, chosen.phoneMask);
}

NumberMask numberMask(const QString& text) {
    const QString digits = digitsOf(text);
    switch (digits.size()) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            return {digits, {}};
        case 5:
            return {digits, QStringLiteral("_-__-__")};
        case 6:
            return {digits, QStringLiteral("__-__-__")};
        case 7:
            return {digits, QStringLiteral("___-__-__")};
        case 8:
            return {digits, QStringLiteral("___-__-___")};
        case 9:
            return {digits, QStringLiteral("___-___-___")};
        case 10:
            // The added "38" makes twelve digits for twelve blanks: 0501234567 is shown as
            // +38(050)123-45-67.
            if (digits.startsWith(u'0'))
                return {QStringLiteral("38") + digits, QStringLiteral("+__(___)___-__-__")};
            if (digits.startsWith(u"372"))
                return {digits, QStringLiteral("+___-___-__-__")};
            if (digits.startsWith(u'9'))
                return {QStringLiteral("7") + digits, QStringLiteral("+_(___)___-__-__")};
            return {digits, QStringLiteral("(___)___-__-__")};
        case 11:
            // The leading 8 is replaced, not kept, so there are still eleven digits for eleven
            // blanks.
            if (digits.startsWith(u'8'))
                return {QStringLiteral("7") + digits.mid(1), QStringLiteral("+_(___)___-__-__")};
            return {digits, QStringLiteral("+_(___)___-__-__")};
        case 12:
            if (digits.startsWith(u"375"))
                return {digits, QStringLiteral("+___(__)___-__-__")};
            return {digits, QStringLiteral("+__(___)___-__-__")};
        // Thirteen digits or more overflow the ten blanks, and mask() puts the rest in front:
        // 1234567890123 becomes +123(456)789-01-23.
        default:
            return {digits, QStringLiteral("(___)___-__-__")};
    }
}

QString mask(const QString& digits, const QString& phoneMask) {
    if (digits.isEmpty() || phoneMask.isEmpty())
        return digits;
    QString out(phoneMask.size(), u' ');
    qsizetype next = digits.size() - 1;
    // Going from the right leaves unfilled blanks on the left: "123" in "_-__-__" gives "_-_1-23".
    for (qsizetype i = phoneMask.size() - 1; i >= 0; --i) {
        const QChar c = phoneMask.at(i);
        if (c == u'_')
            out[i] = next >= 0 ? digits.at(next--) : u'_';
        else
            out[i] = c;
    }
    // `next` is the index of the last unused digit, so next + 1 digits are left over.
    if (next >= 0)
        out.prepend(QStringLiteral("+") + digits.left(next + 1));
    return out;
}
