#pragma once

#include <QString>

#include <optional>

#include "core/Export.h"
#include "screens_desktop/chat/show/models/Attachment.h"

// The composer's small decisions, kept apart from the controls so that tests reach them.
namespace composer_rules {

// What the send button and Enter do.
enum class SendAction { Nothing, AskEmail, Send };

struct SendState {
    bool editing = false;       // an own message is being edited
    bool visitorKnown = false;  // the chat's visitor is in the store
    bool visitorOnline = false;
    bool visitorHasEmail = false;
    QString text;  // the input as typed
    bool hasAttachments = false;
};

// Nothing for an empty input without attachments; the e-mail question for text to an offline
// visitor with an e-mail (not while editing); otherwise a plain send.
PARLORA_APP_EXPORT SendAction sendAction(const SendState& state);
// The send button shows the mail icon for an offline visitor with an e-mail.
PARLORA_APP_EXPORT bool showsMailIcon(bool visitorKnown, bool visitorOnline, bool visitorHasEmail);

// The quick-replies panel after the input's text changed: open when the text starts with "/",
// closed otherwise; nullopt leaves it as it is.
PARLORA_APP_EXPORT std::optional<bool> fastMessagesAfterTextChange(const QString& text, bool shown);

// The file-open dialog's filter, in this order.
PARLORA_APP_EXPORT const QStringList& pickerExtensions();
// An attachment for a picked file: none when its extension (lower-cased) is not in the filter;
// an image when the extension is exactly "png", "jpg" or "gif", else a document.
PARLORA_APP_EXPORT std::optional<Attachment> attachmentForPickedFile(const QString& path);

}  // namespace composer_rules
