/*
 * Builds display text for system messages by escaping the input first and then adding back only
 * the markup or character references that are wanted. Both functions work on their arguments alone
 * and keep no state.
 */
#include "screens_desktop/chat/show/SystemMessageText.h"

#include <QTextDocumentFragment>

#include "core/language/LocaleKeys.h"
#include "core/util/helpers/LinkHelper.h"
#include "core/util/helpers/PhoneHelpers.h"

QString SystemMessageText::decodeEntities(const QString& text) {
    // Only the references are decoded: the text is escaped first, so no markup is read.
    QString escaped = text.toHtmlEscaped();
    // Undoes the escaping of the ampersand only: "&#39;" became "&amp;#39;" and is a reference
    // again, while a typed "<b>" stays "&lt;b&gt;" and comes out as plain characters.
    escaped.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // HTML folds a line break into a space, so it has to become a tag to survive.
    escaped.replace(u'\n', QStringLiteral("<br>"));
    return QTextDocumentFragment::fromHtml(escaped).toPlainText();
}

QString SystemMessageText::introductionHtml(const QVariantMap& attributes) {
    const auto value = [&](const char* key) {
        return attributes.value(QString::fromLatin1(key)).toString();
    };
    const auto link = [](const QString& address, const QString& shown) {
        if (!link_helper::isAllowed(address))
            return shown.toHtmlEscaped();
        // Both values go in with one arg call, so a "%2" inside the address is not taken for a
        // placeholder.
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), shown);
    };
    QString html = LocaleKeys::visitorIntroduced().toHtmlEscaped() + QStringLiteral(": <b>") +
                   value("name").toHtmlEscaped() + QStringLiteral("</b>");
    if (const QString email = value("email"); !email.isEmpty())
        html += QStringLiteral("<br>Email: ") +
                link(QStringLiteral("mailto:") + email,
                     QStringLiteral("<b>") + email.toHtmlEscaped() + QStringLiteral("</b>"));
    if (const QString phone = value("phone"); !phone.isEmpty())
        html +=
            QStringLiteral("<br>") + LocaleKeys::phone().toHtmlEscaped() + QStringLiteral(": ") +
            link(QStringLiteral("tel:") + phone,
                 QStringLiteral("<b>") + maskPhone(phone).toHtmlEscaped() + QStringLiteral("</b>"));
    if (const QString url = value("url"); !url.isEmpty())
        html += QStringLiteral("<br>") + link(url, url.toHtmlEscaped());
    return html;
}
