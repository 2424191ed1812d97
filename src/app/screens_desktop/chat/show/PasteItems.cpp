/*
 * Turns clipboard or drop data into attachments in three steps: fromMimeData lists the items,
 * decide judges each one without touching the disk, and toAttachment checks the file or writes the
 * picture. The caller passes the decision from one step to the next. Nothing is kept between
 * calls.
 */
#include "screens_desktop/chat/show/PasteItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeData>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPaste, "parlora.paste")

namespace paste_items {

namespace {

struct ImageFormat {
    const char* mime;
    const char* extension;
};
constexpr ImageFormat kImageFormats[] = {
    {"image/png", "png"}, {"image/jpeg", "jpeg"}, {"image/bmp", "bmp"}, {"image/gif", "gif"}};

const QStringList& imageExtensions() {
    static const QStringList list{"png", "jpg", "jpeg", "bmp", "gif"};
    return list;
}
const QStringList& documentExtensions() {
    static const QStringList list{"txt", "pdf",  "xls", "xlsx", "csv",
                                  "doc", "docx", "zip", "rar",  "mp4"};
    return list;
}

}  // namespace

QList<Item> fromMimeData(const QMimeData& mime) {
    QList<Item> items;
    if (mime.hasUrls()) {
        for (const QUrl& url : mime.urls()) {
            if (!url.isLocalFile())
                continue;
            Item item;
            item.kind = Item::FileReference;
            item.path = url.toLocalFile();
            item.name = QFileInfo(item.path).fileName();
            items.append(item);
        }
        // Data with only web links gives no items here, so a picture or text offered beside them
        // still gets its turn.
        if (!items.isEmpty())
            return items;
    }
    for (const auto& format : kImageFormats) {
        if (mime.hasFormat(QString::fromLatin1(format.mime))) {
            Item item;
            item.kind = Item::ImageData;
            item.extension = QString::fromLatin1(format.extension);
            item.data = mime.data(QString::fromLatin1(format.mime));
            items.append(item);
            // One picture is often offered in several formats; stopping at the first match keeps
            // it from being attached twice.
            return items;
        }
    }
    if (mime.hasText()) {
        Item item;
        item.kind = Item::Text;
        item.text = mime.text();
        items.append(item);
    }
    return items;
}

Decision decide(const Item& item, bool paste, bool editing) {
    switch (item.kind) {
        case Item::Text:
            return paste && !item.text.isEmpty() ? Decision::InsertText : Decision::Skip;
        case Item::ImageData:
            return editing || item.data.isEmpty() ? Decision::Skip : Decision::ImageFile;
        case Item::FileReference: {
            if (editing)
                return Decision::Skip;
            // Only the part after the last dot counts: "scan.old.PDF" gives "pdf". A name without
            // a dot gives an empty extension, which is in neither list, so the file is skipped.
            const qsizetype dot = item.name.lastIndexOf(u'.');
            const QString extension = dot < 0 ? QString() : item.name.mid(dot + 1).toLower();
            if (imageExtensions().contains(extension))
                return Decision::ImageFile;
            if (documentExtensions().contains(extension))
                return Decision::DocumentFile;
            return Decision::Skip;
        }
    }
    return Decision::Skip;
}

std::optional<QString> writeNewFile(const QString& folder, const QString& extension,
                                    const QByteArray& data, qint64 microseconds) {
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString stem = QStringLiteral("file_") + QString::number(microseconds);
    // Tries up to 100 names. With the number 5 and "png" they are file_5.png, file_5_1.png and so
    // on up to file_5_99.png.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            (attempt == 0 ? stem : stem + u'_' + QString::number(attempt)) + u'.' + extension;
        QFile file(QDir(folder).filePath(name));
        // NewOnly makes opening fail when the file exists, so checking the name and taking it are
        // one step.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A taken name is worth another try; any other failure, such as a folder without write
            // access, would repeat for each name.
            if (file.exists())
                continue;
            return std::nullopt;
        }
        // Small writes may sit in QFile's buffer, so flush is needed to learn of a full disk. The
        // incomplete file is removed.
        if (file.write(data) != data.size() || !file.flush()) {
            file.remove();
            return std::nullopt;
        }
        return file.fileName();
    }
    return std::nullopt;
}

std::optional<Attachment> toAttachment(const Item& item, Decision decision, const QString& folder,
                                       qint64 microseconds) {
    if (decision != Decision::ImageFile && decision != Decision::DocumentFile)
        return std::nullopt;
    const AttachmentType type =
        decision == Decision::ImageFile ? AttachmentType::image : AttachmentType::doc;
    if (item.kind == Item::FileReference) {
        const QFileInfo info(item.path);
        // decide saw only the name, so a folder called "old.zip" gets this far and is stopped
        // here.
        if (!info.isFile() || !info.isReadable()) {
            qCWarning(lcPaste) << "a dropped or pasted file cannot be read; skipped";
            return std::nullopt;
        }
        // A referenced file is attached from where it lies and not copied into the folder.
        return Attachment(item.name, info.absoluteFilePath(), type);
    }
    const auto path = writeNewFile(folder, item.extension, item.data, microseconds);
    if (!path) {
        qCWarning(lcPaste) << "a pasted picture could not be written to the temporary folder";
        return std::nullopt;
    }
    return Attachment(QFileInfo(*path).fileName(), *path, type);
}

}  // namespace paste_items
