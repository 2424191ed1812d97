/*
 * Decides what the composer does from plain values passed in, keeping no state between calls.
 */
#include "screens_desktop/chat/show/ComposerRules.h"

#include <QFileInfo>

namespace composer_rules {

SendAction sendAction(const SendState& state) {
    if (state.text.isEmpty() && !state.hasAttachments)
        return SendAction::Nothing;
    const bool emailCase = !state.editing && showsMailIcon(state.visitorKnown, state.visitorOnline,
                                                           state.visitorHasEmail);
    // Only text raises the e-mail question: attachments alone go out as a plain send, even to an
    // offline visitor with an e-mail.
    return emailCase && !state.text.isEmpty() ? SendAction::AskEmail : SendAction::Send;
}

bool showsMailIcon(bool visitorKnown, bool visitorOnline, bool visitorHasEmail) {
    return visitorKnown && !visitorOnline && visitorHasEmail;
}

std::optional<bool> fastMessagesAfterTextChange(const QString& text, bool shown) {
    if (text.startsWith(u'/'))
        return true;
    // A panel already closed falls through to nullopt, so ordinary typing asks for no change.
    if (shown)
        return false;
    return std::nullopt;
}

const QStringList& pickerExtensions() {
    static const QStringList extensions{"txt", "pdf", "xls", "xlsx", "csv", "doc", "docx",
                                        "zip", "rar", "mp4", "png",  "jpg", "gif"};
    return extensions;
}

std::optional<Attachment> attachmentForPickedFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    // Only the part after the last dot counts: "a.tar.gz" gives "gz" and is refused, and a name
    // ending in a dot gives an empty extension, refused too.
    const QString extension = name.mid(dot + 1);
    if (!pickerExtensions().contains(extension.toLower()))
        return std::nullopt;
    const bool image = extension == u"png" || extension == u"jpg" || extension == u"gif";
    return Attachment(name, QFileInfo(path).absoluteFilePath(),
                      image ? AttachmentType::image : AttachmentType::doc);
}

}  // namespace composer_rules
