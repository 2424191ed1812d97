#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "core/Export.h"
#include "screens_desktop/chat/show/models/Attachment.h"

class QMimeData;

// Pasted and dropped content as a list of items, each turned into an attachment, inserted
// text or nothing. Files come from their local file references ("text/uri-list"), so a file
// from the file manager keeps its own name; pictures from the clipboard (a screenshot) are
// written to the temporary folder.
namespace paste_items {

struct Item {
    enum Kind { FileReference, ImageData, Text };
    Kind kind = Text;
    QString path;       // FileReference: the local file
    QString name;       // FileReference: its file name
    QString extension;  // ImageData: "png", "jpeg", "bmp" or "gif"
    QByteArray data;    // ImageData: the picture's bytes as offered
    QString text;       // Text
};

// The items of clipboard or drop data: every local file reference; else the first picture
// format offered (png, jpeg, bmp, gif); else plain text.
PARLORA_APP_EXPORT QList<Item> fromMimeData(const QMimeData& mime);

enum class Decision { ImageFile, DocumentFile, InsertText, Skip };

// A file reference is judged by its extension, in any case: a picture (png, jpg, jpeg, bmp,
// gif) or an allowed document (txt, pdf, xls, xlsx, csv, doc, docx, zip, rar, mp4). Files are
// refused while a message is edited (an edit carries no attachments); text is inserted only
// from a paste, never from a drop.
PARLORA_APP_EXPORT Decision decide(const Item& item, bool paste, bool editing);

// Writes `data` to a new file "file_<microseconds>.<extension>" in `folder`, never over an
// existing file (a taken name gets a "_1", "_2", ... suffix). The path written, or nullopt.
PARLORA_APP_EXPORT std::optional<QString> writeNewFile(const QString& folder,
                                                       const QString& extension,
                                                       const QByteArray& data, qint64 microseconds);

// The attachment for one item, writing pictures from the clipboard into `folder`; nullopt
// when the item is no file or cannot be read or written (the other items go on).
PARLORA_APP_EXPORT std::optional<Attachment> toAttachment(const Item& item, Decision decision,
                                                          const QString& folder,
                                                          qint64 microseconds);

}  // namespace paste_items
