/*
 * Turns text into HTML for display and serves the links and emoji in it. toHtml has a builder cut
 * the text into plain, link and emoji spans, and escapes the text of each as it writes it into the
 * markup. Emoji become images from the application's resources, at the address emojiSource gives.
 * The cursor search and the opening and copying of links work on their own and share no state with
 * it.
 */
#include "screens/common/rich_text/RichText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include "core/util/helpers/LinkHelper.h"
#include "core/util/libs/special_text/EmojiPattern.h"
#include "core/util/libs/special_text/MyRegExpSpecialTextSpanBuilder.h"
#include "screens_desktop/chat/show/text_builders/EmojiUtil.h"

namespace {

// Each builder is made once, at the first call, and then shared. emojiOnly wins over phoneLinks,
// which then has no effect.
const MyRegExpSpecialTextSpanBuilder& builder(bool emojiOnly, bool phoneLinks) {
    static const MyRegExpSpecialTextSpanBuilder emoji(true);
    static const MyRegExpSpecialTextSpanBuilder links(false, false);
    static const MyRegExpSpecialTextSpanBuilder linksAndPhones(false, true);
    return emojiOnly ? emoji : phoneLinks ? linksAndPhones : links;
}

// Double quotes are escaped too, which the quoted attributes below rely on.
QString attribute(const QString& value) {
    return value.toHtmlEscaped();
}

}  // namespace

QString RichText::toHtml(const QString& text, bool emojiOnly, bool phoneLinks, const QColor& color,
                         int linkPixelSize, int emojiSize) {
    // HTML would otherwise collapse line breaks and runs of spaces.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const TextSpan& span : builder(emojiOnly, phoneLinks).build(text)) {
        switch (span.kind) {
            case TextSpan::Plain:
                html += span.text.toHtmlEscaped();
                break;
            case TextSpan::Link:
                // One arg call with all the values fills the markers in a single pass. Chained
                // calls would take a "%20" inside an address for another marker.
                html += QStringLiteral(
                            "<a href=\"%1\" style=\"color: %2; text-decoration: underline; "
                            "font-size: %3px\">%4</a>")
                            .arg(attribute(link_helper::transformLink(span.text, span.linkKind)),
                                 color.name(), QString::number(linkPixelSize),
                                 span.text.toHtmlEscaped());
                break;
            case TextSpan::Emoji:
                html += QStringLiteral(
                            "<img src=\"%1\" width=\"%2\" height=\"%2\" align=\"middle\" "
                            "alt=\"%3\">")
                            .arg(attribute(emojiSource(span.text)), QString::number(emojiSize),
                                 attribute(span.text));
                break;
        }
    }
    return html + QStringLiteral("</span>");
}

QString RichText::emojiSource(const QString& emoji) {
    return QStringLiteral("qrc:/") + EmojiUtil::getEmojiPath(EmojiUtil::smileToCode(emoji));
}

// Gives the start of the emoji that ends exactly at the cursor, or -1. Positions count UTF-16
// units, so an emoji of two units before cursor 5 gives 3.
int RichText::emojiStartBefore(const QString& text, int cursor) {
    if (cursor <= 0 || cursor > text.size())
        return -1;
    // Only the text before the cursor is searched, so no match can reach past it.
    for (const TextMatch& match : EmojiPattern::findAll(QStringView(text).first(cursor)))
        if (match.end() == cursor)
            return int(match.start);
    return -1;
}

bool RichText::openLink(const QString& address) {
    return link_helper::openAddress(address);
}

QString RichText::copyLink(const QString& address) {
    QString text = address;
    // Mail and phone links are copied without their scheme: "tel:123" gives "123".
    for (const auto& prefix : {QStringLiteral("mailto:"), QStringLiteral("tel:")})
        if (address.startsWith(prefix))
            text = address.mid(prefix.size());
    // No scheme was cut, so this is another kind of address, copied in its readable form: "%C3%A9"
    // becomes "é".
    if (text == address)
        text = QUrl::fromEncoded(address.toUtf8()).toString();
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return text;
}
