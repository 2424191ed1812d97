#pragma once

#include <QList>
#include <QStringView>

#include "core/Export.h"
#include "core/util/libs/special_text/TextMatch.h"

// Finds links in message text: e-mail addresses, web addresses and (when asked) phone numbers.
// The matches are exactly those of the regular expression
//   ([^@\s]+@[^@\s]+\.[^@\W]+|(https?:\/\/)?([\wа-яА-Я-]+\.)+[\wа-яА-Я-]+(/[\wа-яА-Я-./?%&@\$=~#+]*)?
//    |[\+]?[(]?[0-9]{3}[)]?[-\s\.]?[0-9]{3}[-\s\.]?[0-9]{2,6}\d)
// (ASCII \w, \s and \d; the phone alternative only with phone links), found left to right. A
// backtracking engine needs quadratic time for that on long runs without a match (an address
// without a dot, a word of 100,000 letters), so the search is a scanner over tables computed in
// one pass: linear in the text whatever it holds.
class PARLORA_APP_EXPORT LinkPattern final {
public:
    // The alternative a match was found by (TextMatch::alternative).
    enum Kind { Email = 1, Web = 2, Phone = 3 };

    explicit LinkPattern(bool phoneLinks) : phoneLinks_(phoneLinks) {}

    QList<TextMatch> findAll(QStringView text) const;
    // The match at the very start of `text`, if one starts there.
    std::optional<TextMatch> matchAtStart(QStringView text) const;

    // Whether the phone alternative finds a match anywhere in `text`.
    static bool containsPhone(QStringView text);
    // Whether the e-mail alternative finds a match anywhere in `text`.
    static bool containsEmail(QStringView text);

private:
    bool phoneLinks_;
};
