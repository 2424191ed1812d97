/*
 * Scans text for e-mail addresses, web addresses and phone numbers without a regular expression
 * engine. LinkScanner first fills tables that tell for each position where a run of some character
 * class ends, so email() and web() need only a few lookups, while phone() tries a short list of
 * tokens directly. matchAt() asks them in that order and the first to match wins, even if a later
 * one would reach further. The scanner only views the text, which must stay alive and unchanged
 * while it is in use.
 */
#include "core/util/libs/special_text/LinkPattern.h"

#include <algorithm>
#include <vector>

namespace {

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isWord(char16_t c) {
    return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
// A character of the name or the domain of an e-mail address, which end at the '@' and at
// spaces.
bool isEmailPartChar(char16_t c) {
    return c != u'@' && !isSpace(c);
}
// [\wа-яА-Я-]: a letter of a host name
bool isLabelChar(char16_t c) {
    // The two Cyrillic ranges do not hold "ё" and "Ё", which therefore end a label.
    return isWord(c) || (c >= u'а' && c <= u'я') || (c >= u'А' && c <= u'Я') || c == u'-';
}
// [\wа-яА-Я-./?%&@\$=~#+]: a character of a path
bool isPathChar(char16_t c) {
    static constexpr std::u16string_view extra = u"./?%&@$=~#+";
    return isLabelChar(c) || extra.find(c) != std::u16string_view::npos;
}
bool isPhoneSeparator(char16_t c) {
    return c == u'-' || c == u'.' || isSpace(c);
}

// The phone alternative as a sequence of greedy character counts; it is at most 18 characters
// long, so trying its few ways at one position costs a bounded time.
struct PhoneToken {
    bool (*accepts)(char16_t);
    int min;
    int max;
};
bool isPlus(char16_t c) {
    return c == u'+';
}
bool isOpen(char16_t c) {
    return c == u'(';
}
bool isClose(char16_t c) {
    return c == u')';
}
// The digit tokens add up to at least 3 + 3 + 2 + 1 = 9 digits and at most 3 + 3 + 6 + 1 = 13.
constexpr PhoneToken kPhone[] = {
    {isPlus, 0, 1},           {isOpen, 0, 1},           {isDigit, 3, 3},
    {isClose, 0, 1},          {isPhoneSeparator, 0, 1}, {isDigit, 3, 3},
    {isPhoneSeparator, 0, 1}, {isDigit, 2, 6},          {isDigit, 1, 1},
};
constexpr int kPhoneTokens = int(std::size(kPhone));

// Matches the tokens from `token` on at `pos` and returns the end of the match, or -1. Each call
// handles one token and leaves the rest to the next call.
qsizetype matchPhone(QStringView s, qsizetype pos, int token) {
    if (token == kPhoneTokens)
        return pos;
    const PhoneToken& t = kPhone[token];
    int available = 0;
    while (available < t.max && pos + available < s.size() &&
           t.accepts(s[pos + available].unicode()))
        ++available;
    // The largest count is tried first, as a greedy quantifier does. In "(123) 456-789" the token
    // for 2 to 6 digits first takes "789", which leaves nothing for the last token, so it gives
    // the 9 back.
    for (int count = available; count >= t.min; --count) {
        const qsizetype end = matchPhone(s, pos + count, token + 1);
        if (end >= 0)
            return end;
    }
    return -1;
}

// Per-position tables, each filled right to left in one pass.
class LinkScanner {
public:
    explicit LinkScanner(QStringView text)
        : s_(text)
        , n_(text.size())
        , addressEnd_(n_ + 1, 0)
        , wordEnd_(n_ + 1, 0)
        , labelEnd_(n_ + 1, 0)
        , pathEnd_(n_ + 1, 0)
        , hostEnd_(n_ + 1, -1)
        , hostLabels_(n_ + 1, 0)
        , lastGoodDot_(n_ + 1, -1) {
        // The tables have one slot past the text, so the entry at i + 1 exists for the last
        // character too, and a run that reaches the end of the text ends at n_.
        addressEnd_[n_] = wordEnd_[n_] = labelEnd_[n_] = pathEnd_[n_] = n_;
        for (qsizetype i = n_ - 1; i >= 0; --i) {
            const char16_t c = at(i);
            addressEnd_[i] = isEmailPartChar(c) ? addressEnd_[i + 1] : i;
            wordEnd_[i] = isWord(c) ? wordEnd_[i + 1] : i;
            labelEnd_[i] = isLabelChar(c) ? labelEnd_[i + 1] : i;
            pathEnd_[i] = isPathChar(c) ? pathEnd_[i + 1] : i;
            if (isLabelChar(c)) {
                // Host labels joined by single dots, from here on: (label.)+label needs two.
                const qsizetype b = labelEnd_[i];
                // The entries of the label after the dot are already filled, as the pass runs
                // right to left. In "a.b.c" the label c counts 1, b counts 2 and a stays at the
                // cap of 2; all three have the host end 5.
                if (b + 1 < n_ && at(b) == u'.' && isLabelChar(at(b + 1))) {
                    hostLabels_[i] = std::min(2, 1 + hostLabels_[b + 1]);
                    hostEnd_[i] = hostEnd_[b + 1];
                } else {
                    hostLabels_[i] = 1;
                    hostEnd_[i] = b;
                }
            }
        }
        qsizetype lastDot = -1;
        // This pass runs left to right because each entry looks back: it holds the nearest dot at
        // or before i with a word character after it, or -1.
        for (qsizetype i = 0; i < n_; ++i) {
            if (at(i) == u'.' && i + 1 < n_ && isWord(at(i + 1)))
                lastDot = i;
            lastGoodDot_[i] = lastDot;
        }
    }

    // [^@\s]+@[^@\s]+\.[^@\W]+ at `p`: the first run must end at "@"; after it, greedy
    // backtracking settles on the last "." of the run that has a word character after it.
    qsizetype email(qsizetype p) const {
        if (!isEmailPartChar(at(p)))
            return -1;
        const qsizetype at_ = addressEnd_[p];
        if (at_ >= n_ || at(at_) != u'@')
            return -1;
        const qsizetype r0 = at_ + 1;
        if (r0 >= n_ || !isEmailPartChar(at(r0)))
            return -1;
        const qsizetype dot = lastGoodDot_[addressEnd_[r0] - 1];
        // At least one character must stand between the "@" and the dot. The test also refuses -1
        // and a dot that lies before this run.
        if (dot < r0 + 1)
            return -1;
        return wordEnd_[dot + 1];
    }

    // (https?://)?(L+\.)+L+(/P*)? at `p`.
    qsizetype web(qsizetype p) const {
        const QStringView rest = s_.sliced(p);
        if (rest.startsWith(u"https://")) {
            if (const qsizetype end = host(p + 8); end >= 0)
                return end;
        } else if (rest.startsWith(u"http://")) {
            if (const qsizetype end = host(p + 7); end >= 0)
                return end;
        }
        // This is also reached after a scheme with no host behind it. The ":" ends the label
        // "https" there, so only one label is counted and the result is -1.
        return host(p);
    }

    qsizetype phone(qsizetype p) const { return matchPhone(s_, p, 0); }

private:
    char16_t at(qsizetype i) const { return s_[i].unicode(); }

    qsizetype host(qsizetype h) const {
        if (h >= n_ || hostLabels_[h] < 2)
            return -1;
        const qsizetype end = hostEnd_[h];
        // A "/" as the last character is part of the match: "a.b/" reads the extra slot at 4 and
        // ends there.
        return end < n_ && at(end) == u'/' ? pathEnd_[end + 1] : end;
    }

    QStringView s_;
    qsizetype n_;
    std::vector<qsizetype> addressEnd_, wordEnd_, labelEnd_, pathEnd_, hostEnd_;
    std::vector<int> hostLabels_;
    std::vector<qsizetype> lastGoodDot_;
};

std::optional<TextMatch> matchAt(const LinkScanner& scanner, qsizetype p, bool phoneLinks) {
    if (const qsizetype end = scanner.email(p); end >= 0)
        return TextMatch{p, end - p, LinkPattern::Email};
    if (const qsizetype end = scanner.web(p); end >= 0)
        return TextMatch{p, end - p, LinkPattern::Web};
    if (phoneLinks) {
        if (const qsizetype end = scanner.phone(p); end >= 0)
            return TextMatch{p, end - p, LinkPattern::Phone};
    }
    return std::nullopt;
}

}  // namespace

QList<TextMatch> LinkPattern::findAll(QStringView text) const {
    QList<TextMatch> matches;
    const LinkScanner scanner(text);
    for (qsizetype p = 0; p < text.size();) {
        if (const auto match = matchAt(scanner, p, phoneLinks_)) {
            matches.append(*match);
            // No alternative matches an empty stretch, so the loop moves forward with each match.
            p = match->end();
        } else {
            ++p;
        }
    }
    return matches;
}

std::optional<TextMatch> LinkPattern::matchAtStart(QStringView text) const {
    if (text.isEmpty())
        return std::nullopt;
    return matchAt(LinkScanner(text), 0, phoneLinks_);
}

// Tries the phone alternative alone at each position, so it also finds digits that findAll() would
// give to an e-mail or web match. It needs no tables and therefore builds no scanner.
bool LinkPattern::containsPhone(QStringView text) {
    for (qsizetype p = 0; p < text.size(); ++p)
        if (matchPhone(text, p, 0) >= 0)
            return true;
    return false;
}

bool LinkPattern::containsEmail(QStringView text) {
    const LinkScanner scanner(text);
    for (qsizetype p = 0; p < text.size(); ++p)
        if (scanner.email(p) >= 0)
            return true;
    return false;
}
