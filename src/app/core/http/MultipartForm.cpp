/*
 * Turns a form description into the multipart body that Qt sends. buildMultipart opens the file
 * before it creates any part, then passes ownership along: the multipart owns the file, and the
 * caller owns the multipart. Field and file names go into the part headers through
 * quoteHeaderParameter, and the media type follows from the file name that is sent, not from the
 * path on disk.
 */
#include "core/http/MultipartForm.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

#include <memory>

UnreadableFileError::UnreadableFileError(const QString& path, const QString& reason)
    : std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, reason).toStdString()) {}

QByteArray quoteHeaderParameter(const QString& value) {
    QByteArray quoted;
    const QByteArray utf8 = value.toUtf8();
    quoted.reserve(utf8.size() + 2);
    quoted += '"';
    // Works byte by byte on UTF-8, where bytes of multi-byte characters never equal an ASCII one,
    // so they pass unchanged. The value a"b becomes "a\"b" with its outer quotes.
    for (const char c : utf8) {
        switch (c) {
            case '"':
            case '\\':
                quoted += '\\';
                quoted += c;
                break;
            case '\r':
                quoted += "%0D";
                break;
            case '\n':
                quoted += "%0A";
                break;
            default:
                quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

QString mediaTypeOfFileName(const QString& fileName) {
    static const QMimeDatabase database;
    // Matching by extension looks at the name alone, so the file need not exist and its content is
    // not read.
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name() : QStringLiteral("application/octet-stream");
}

QHttpMultiPart* buildMultipart(const MultipartForm& form) {
    auto file = std::unique_ptr<QFile>();
    if (form.file) {
        file = std::make_unique<QFile>(form.file->path);
        if (QFileInfo(form.file->path).isDir())
            throw UnreadableFileError(form.file->path, QStringLiteral("is a folder"));
        if (!file->open(QIODevice::ReadOnly))
            throw UnreadableFileError(form.file->path, file->errorString());
    }

    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : form.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quoteHeaderParameter(name));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    if (form.file) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition",
                          "form-data; name=" + quoteHeaderParameter(form.file->fieldName) +
                              "; filename=" + quoteHeaderParameter(form.file->fileName));
        part.setRawHeader("Content-Type", mediaTypeOfFileName(form.file->fileName).toUtf8());
        part.setBodyDevice(file.get());
        // The part merely points to the device, which must stay open until the body is sent. As a
        // child of the multipart, the file is closed and deleted with it.
        file.release()->setParent(multipart.get());
        multipart->append(part);
    }
    return multipart.release();
}
