/*
 * Names attachment types and derives a file's extension from its name.
 */
#include "screens_desktop/chat/show/models/Attachment.h"

QString toString(AttachmentType type) {
    return type == AttachmentType::image ? QStringLiteral("AttachmentType.image")
                                         : QStringLiteral("AttachmentType.doc");
}

QString Attachment::extension() const {
    // Without a dot lastIndexOf gives -1, so mid(0) keeps everything; "a.tar.GZ" gives "gz".
    return m_name.mid(m_name.lastIndexOf(u'.') + 1).toLower();
}
