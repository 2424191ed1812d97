// The linear link scanner against the regular expression it replaces, and the link tables.
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include "core/util/helpers/LinkHelper.h"
#include "core/util/libs/special_text/LinkPattern.h"

namespace {

// The alternatives as the message text's link pattern writes them; the e-mail one in both its
// original (backtracking) form and the linear form with the same matches.
const QString kEmailOriginal = QStringLiteral(R"([^@\s]+@([^@\s]+\.)+[^@\W]+)");
// The class before the last dot contains dots itself, so one greedy run covers what the original's
// repeated group covers. Without the nested repetition there are no longer many ways to split the
// same host, which is what made the original backtrack.
const QString kEmail = QStringLiteral(R"([^@\s]+@[^@\s]+\.[^@\W]+)");
// An optional scheme, at least one label with a dot, a last label and an optional path. Cyrillic
// is spelled out because \w covers ASCII only unless Unicode properties are switched on.
const QString kWeb =
    QStringLiteral(R"((https?:\/\/)?([\wа-яА-Я-]+\.)+[\wа-яА-Я-]+(/[\wа-яА-Я-./?%&@\$=~#+]*)?)");
// Three digits, three digits, then three to seven in an unbroken run, with optional separators
// between the groups. 89991234567 splits into 899, 912 and 34567.
const QString kPhone =
    QStringLiteral(R"([\+]?[(]?[0-9]{3}[)]?[-\s\.]?[0-9]{3}[-\s\.]?[0-9]{2,6}\d)");

QRegularExpression reference(const QString& email, bool phoneLinks) {
    QStringList alternatives{QStringLiteral("(?<email>") + email + u')',
                             QStringLiteral("(?<web>") + kWeb + u')'};
    if (phoneLinks)
        alternatives.append(QStringLiteral("(?<phone>") + kPhone + u')');
    return QRegularExpression(u'(' + alternatives.join(u'|') + u')');
}

QList<TextMatch> referenceMatches(const QRegularExpression& re, const QString& text) {
    QList<TextMatch> out;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The start of a named group that took no part is -1, which tells the alternatives apart.
        // Phone is what remains when neither e-mail nor web matched.
        const int kind = m.capturedStart(u"email") >= 0 ? LinkPattern::Email
                         : m.capturedStart(u"web") >= 0 ? LinkPattern::Web
                                                        : LinkPattern::Phone;
        out.append({m.capturedStart(), m.capturedLength(), kind});
    }
    return out;
}

// Writes each match as start+length#alternative, so a match at 4 with length 11 begins "4+11#" and
// a failed comparison shows where the lists differ.
QString describe(const QList<TextMatch>& matches) {
    QStringList parts;
    for (const auto& m : matches)
        parts.append(QStringLiteral("%1+%2#%3").arg(m.start).arg(m.length).arg(m.alternative));
    return parts.join(u' ');
}

}  // namespace

// Compares the scanner with the expression on random texts, then fixes by table what counts as a
// link, which address it opens and which schemes are allowed.
class TstLinkPattern : public QObject {
    Q_OBJECT

private slots:
    // Random texts over the characters the patterns care about: the scanner finds exactly what
    // the regular expression finds, with the same alternative, for both e-mail forms.
    void sameMatchesAsTheRegularExpression() {
        // Valid UTF-16 only: the regular expression matches nothing in broken text.
        static const QStringList alphabet = [] {
            // Strings and not single QChars, since the emoji added last takes two units that must
            // stay together.
            QStringList units;
            for (const QChar c : QStringLiteral("ab_Z19.@ /-+()hts:я\n\t#%?é"))
                units.append(QString(c));
            units.append(QString::fromUtf8("\xF0\x9F\x98\x8A"));
            return units;
        }();
        auto* random = QRandomGenerator::global();
        // Drawn separately so that it can be printed; the generator made from it repeats the same
        // texts for the same seed.
        const quint32 seed = random->generate();
        QRandomGenerator gen(seed);
        // The generator runs on from the first setting into the second, so a failure with phones
        // on is repeated only by running both loops from the printed seed.
        for (const bool phoneLinks : {false, true}) {
            const QRegularExpression original = reference(kEmailOriginal, phoneLinks);
            const QRegularExpression linear = reference(kEmail, phoneLinks);
            QVERIFY(original.isValid() && linear.isValid());
            const LinkPattern pattern(phoneLinks);
            for (int round = 0; round < 20000; ++round) {
                QString text;
                const int length = gen.bounded(40);
                for (int i = 0; i < length; ++i) {
                    // Digits and letters often, so that phones, hosts and addresses appear.
                    const int pick = gen.bounded(10);
                    // Three in ten pieces are digits, one in ten is a scheme, and the other six
                    // come from the alphabet.
                    if (pick < 3)
                        text += QChar(u'0' + gen.bounded(10));
                    else if (pick < 4)
                        text += QStringLiteral("http://");
                    else
                        text += alphabet[gen.bounded(alphabet.size())];
                }
                const auto expected = referenceMatches(original, text);
                // First shows that both e-mail forms agree on this text; the scanner is then
                // measured against the original form.
                QCOMPARE(describe(referenceMatches(linear, text)), describe(expected));
                const auto found = pattern.findAll(text);
                // Printed before the comparison below ends the test, as the seed and text are
                // needed to reproduce the difference.
                if (found != expected)
                    qWarning() << "seed" << seed << "text" << text;
                QCOMPARE(describe(found), describe(expected));
            }
        }
    }

    // Fixes what counts as a link, including results that may surprise: numbers and dates with
    // dots are web addresses, because digits are valid label characters.
    void links_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("phoneLinks");
        QTest::addColumn<QStringList>("links");

        QTest::newRow("address without a scheme")
            << "see example.com" << false << QStringList{"example.com"};
        QTest::newRow("e-mail") << "write to john.doe@mail.example.org now" << false
                                << QStringList{"john.doe@mail.example.org"};
        // The plus is part of the link. The digits split into 799, 912 and 34567.
        QTest::newRow("plus and eleven digits")
            << "call +79991234567" << true << QStringList{"+79991234567"};
        QTest::newRow("eleven digits") << "89991234567" << true << QStringList{"89991234567"};
        QTest::newRow("parentheses, blank and dash")
            << "(999) 123-4567" << true << QStringList{"(999) 123-4567"};
        // Without the phone alternative nothing is left to match, since a web address needs a dot.
        QTest::newRow("phones off") << "+79991234567 or (999) 123-4567" << false << QStringList{};
        // After 999 and 123 the pattern needs at least three digits in a row, but 45 is followed
        // by a blank.
        QTest::newRow("pairs at the end are no phone") << "999 123 45 67" << true << QStringList{};
        QTest::newRow("decimal number") << "pi is 3.14" << false << QStringList{"3.14"};
        QTest::newRow("dotted date") << "2024.01.05" << false << QStringList{"2024.01.05"};
        QTest::newRow("file name") << "report.txt" << false << QStringList{"report.txt"};
        QTest::newRow("scheme and path") << "https://example.com/a/b?c=1#d" << false
                                         << QStringList{"https://example.com/a/b?c=1#d"};
        QTest::newRow("cyrillic path") << "сайт.рф/путь" << false << QStringList{"сайт.рф/путь"};
        // The last label needs a character after its dot, so the match ends at a.b and the full
        // stop stays text.
        QTest::newRow("trailing dot stays out") << "go to a.b." << false << QStringList{"a.b"};
        QTest::newRow("address without dot") << "a@b" << false << QStringList{};
    }

    void links() {
        QFETCH(QString, text);
        QFETCH(bool, phoneLinks);
        QFETCH(QStringList, links);
        QStringList found;
        for (const auto& m : LinkPattern(phoneLinks).findAll(text))
            found.append(text.mid(m.start, m.length));
        QCOMPARE(found, links);
    }

    // The function gets the text alone, without the alternative that matched, so it has to tell
    // e-mail, phone and web apart by itself.
    void transformLink_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");

        QTest::newRow("no scheme") << "example.com"
                                   << "https://example.com";
        QTest::newRow("http kept") << "http://example.com/x"
                                   << "http://example.com/x";
        QTest::newRow("https kept") << "https://example.com"
                                    << "https://example.com";
        QTest::newRow("e-mail") << "a.b@example.com"
                                << "mailto:a.b@example.com";
        // The number goes into the address as written, with its blank, parentheses and dash.
        QTest::newRow("phone") << "+7 (999) 123-4567"
                               << "tel:+7 (999) 123-4567";
        QTest::newRow("digits") << "89991234567"
                                << "tel:89991234567";
        // A web address with a long number in its path opens as a web address.
        QTest::newRow("number in path") << "example.com/orders/123456789012"
                                        << "https://example.com/orders/123456789012";
        // "http" somewhere in the path is no scheme.
        QTest::newRow("http in path") << "example.com/http-guide"
                                      << "https://example.com/http-guide";
        // Each letter becomes its two UTF-8 bytes: п is D0 BF and ь is D1 8C.
        QTest::newRow("cyrillic path encoded") << "example.com/путь"
                                               << "https://example.com/%D0%BF%D1%83%D1%82%D1%8C";
        // %20 is already a valid escape and must not be encoded twice. %zz is none, so its percent
        // sign becomes %25.
        QTest::newRow("escape kept, bare percent encoded") << "example.com/a%20b%zz"
                                                           << "https://example.com/a%20b%25zz";
        // Follows from the table of links, where 3.14 is found as a web address.
        QTest::newRow("decimal number") << "3.14"
                                        << "https://3.14";
    }

    void transformLink() {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QCOMPARE(link_helper::transformLink(text), address);
    }

    // Allowed are http, https, mailto and tel, whatever their letter case. An address without a
    // scheme is refused, so a link's text has to go through transformLink() before this check.
    void allowList_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com" << true;
        QTest::newRow("http") << "HTTP://example.com" << true;
        QTest::newRow("mailto") << "mailto:a@b.c" << true;
        QTest::newRow("tel") << "tel:+79991234567" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom") << "smb://host/share" << false;
        QTest::newRow("no scheme") << "example.com" << false;
    }

    void allowList() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(link_helper::isAllowed(address), allowed);
    }
};

// The tests work on strings alone, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TstLinkPattern)
#include "tst_link_pattern.moc"
