/*
 * Turns link text into an address and opens addresses on the desktop. The one-argument
 * transformLink() settles the kind and leaves the prefix to the two-argument one. openAddress()
 * does not transform anything, so it needs a finished address, whose scheme it checks before the
 * desktop sees it.
 */
#include "core/util/helpers/LinkHelper.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

#include "core/crash/CrashGuard.h"
#include "core/util/libs/special_text/LinkPattern.h"

Q_LOGGING_CATEGORY(lcLinks, "parlora.links")

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Keeps every character that may stand in an address (and an escape already made), encodes
// the rest as UTF-8 escapes.
QString encodeFull(const QString& address) {
    // "%" is missing here because it is kept only before two hex digits: "%20" stays as it is,
    // while the sign in "100%" becomes "%25".
    static constexpr std::string_view kept =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'();/?:@&=+$,#[]";
    // The loop works on bytes, not characters, so one Cyrillic "я" becomes two escapes, "%D1%8F".
    const QByteArray utf8 = address.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const bool escape =
            c == '%' && i + 2 < utf8.size() && isHex(utf8[i + 1]) && isHex(utf8[i + 2]);
        if (escape || kept.find(c) != std::string_view::npos) {
            out.append(c);
        } else {
            out.append('%');
            // The cast keeps bytes above 0x7F from counting as negative, and the padding gives a
            // tab two digits, "%09".
            out.append(QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper());
        }
    }
    return QString::fromLatin1(out);
}

bool hasScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:\\/\\/"));
    return scheme.match(text).hasMatch();
}

}  // namespace

namespace link_helper {

QString transformLink(const QString& text, int linkKind) {
    switch (linkKind) {
        case LinkPattern::Phone:
            return QStringLiteral("tel:") + text;
        case LinkPattern::Email:
            return QStringLiteral("mailto:") + text;
        default:
            return encodeFull(hasScheme(text) ? text : QStringLiteral("https://") + text);
    }
}

QString transformLink(const QString& text) {
    if (const auto match = LinkPattern(true).matchAtStart(text))
        return transformLink(text, match->alternative);
    // Not a link the pattern found: a phone anywhere makes it a phone, then an e-mail.
    if (LinkPattern::containsPhone(text))
        return transformLink(text, LinkPattern::Phone);
    if (LinkPattern::containsEmail(text))
        return transformLink(text, LinkPattern::Email);
    return transformLink(text, LinkPattern::Web);
}

bool isAllowed(const QString& address) {
    const QString scheme = QUrl(address, QUrl::TolerantMode).scheme().toLower();
    // Text without a scheme gives an empty one and is refused, so a bare "example.com" does not
    // pass.
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"tel";
}

bool openAddress(const QString& address) {
    if (!isAllowed(address)) {
        qCWarning(lcLinks) << "refused to open an address outside the allow-list";
        return false;
    }
    // Parsed in the same mode as in isAllowed(), so the scheme that was checked is the one that is
    // opened.
    if (!QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode))) {
        CrashGuard::report(QStringLiteral("Could not launch ") + address, "openAddress");
        return false;
    }
    return true;
}

}  // namespace link_helper
