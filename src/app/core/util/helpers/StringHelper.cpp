#include "core/util/helpers/StringHelper.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

bool isAsciiAlnum(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isCyrillicLetter(QChar c) {
    return (c >= u'А' && c <= u'я') || c == u'ё' || c == u'Ё';
}

// A character of a domain label: Latin and Cyrillic letters, digits, "-" and "_".
bool isDomainChar(QChar c) {
    return isAsciiAlnum(c) || isCyrillicLetter(c) || c == u'-' || c == u'_';
}

// A character of the part before "@" and of the tail after the first dot: also ".".
bool isAddressChar(QChar c) {
    return isDomainChar(c) || c == u'.';
}

// Where an address whose "@" stands at `at` ends, or -1 when none follows it: one or more
// domain characters, a dot, then address characters up to the last domain character of that
// run, at least two characters after the dot.
qsizetype addressEnd(const QString& text, qsizetype at) {
    const qsizetype n = text.size();
    qsizetype i = at + 1;
    while (i < n && isDomainChar(text.at(i))) ++i;
    if (i == at + 1 || i >= n || text.at(i) != u'.')
        return -1;
    const qsizetype dot = i;
    qsizetype lastDomainChar = -1;
    for (i = dot + 1; i < n && isAddressChar(text.at(i)); ++i) {
        if (text.at(i) != u'.')
            lastDomainChar = i;
    }
    if (lastDomainChar < dot + 2)
        return -1;
    return lastDomainChar + 1;
}

}  // namespace

QString plural(int count, const QStringList& forms) {
    static constexpr std::array<int, 6> indices{2, 0, 1, 1, 1, 2};
    const int r100 = std::abs(count % 100);
    const int r10 = r100 % 10;
    if (r100 >= 5 && r100 <= 19)
        return forms.value(2);
    return forms.value(indices[std::min(r10, 5)]);
}

QString formatNumberToStringWithZero(int n) {
    const QString digits = QString::number(n);
    return digits.size() > 1 ? digits : QStringLiteral("0") + digits;
}

// The same matches as the pattern
//   ([a-zA-ZА-Яа-яёЁ\-_\.0-9]+@[a-zA-ZА-Яа-яёЁ\-_0-9]+\.[a-zA-ZА-Яа-яёЁ\-_\.0-9]+[a-zA-ZА-Яа-яёЁ\-_0-9]+)
// found left to right without overlap, but in one pass: a backtracking engine takes time
// quadratic in the length of a long run of address characters that ends in "@".
QStringList getEmailsFromText(const QString& text) {
    QStringList found;
    qsizetype searchFrom = 0;  // where the previous address ended
    // The part before each "@" is scanned back to the previous "@" at most, and the part after
    // it forward to the next one at most, so every character is looked at a bounded number of
    // times.
    for (qsizetype at = text.indexOf(u'@'); at >= 0; at = text.indexOf(u'@', at + 1)) {
        qsizetype start = at;
        while (start > searchFrom && isAddressChar(text.at(start - 1))) --start;
        if (start == at)
            continue;
        const qsizetype end = addressEnd(text, at);
        if (end < 0)
            continue;
        found.append(text.mid(start, end - start));
        searchFrom = end;
    }
    return found;
}

QStringList getPhonesFromText(const QString& text) {
    // Matches exactly what "\+?\d+((\d+|-+|\(+|\)+){6,})\d+" matches (six runs of digits,
    // dashes or parentheses are any six such characters), without its nested repetition,
    // which backtracks exponentially on a long run of dashes or digits.
    static const QRegularExpression phone(QStringLiteral(R"(\+?\d[\d()\-]{6,}\d)"));
    QStringList found;
    for (auto it = phone.globalMatch(text); it.hasNext();) {
        const QString match = it.next().captured(0);
        if (!match.isEmpty())
            found.append(match);
    }
    return found;
}
