#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

#include "core/Export.h"

class QHttpMultiPart;

// A file part of a form, streamed from disk while the request goes out.
struct MultipartFile {
    QString fieldName;
    QString path;
    // Sent as the part's file name.
    QString fileName;
};

// A multipart/form-data body: the text fields in order, then the file.
struct MultipartForm {
    QList<std::pair<QString, QString>> fields;
    std::optional<MultipartFile> file;
};

// The file of a form cannot be read; nothing has been sent.
class PARLORA_APP_EXPORT UnreadableFileError : public std::runtime_error {
public:
    explicit UnreadableFileError(const QString& path, const QString& reason);
};

// Escapes a value for a quoted header parameter: backslash and quote get a backslash, CR and
// LF become %0D and %0A, so a local file name cannot end the part's headers early.
PARLORA_APP_EXPORT QByteArray quoteHeaderParameter(const QString& value);

// The media type of a file name's extension; "application/octet-stream" when none is known.
PARLORA_APP_EXPORT QString mediaTypeOfFileName(const QString& fileName);

// Opens the file first and throws UnreadableFileError when it cannot be read.
PARLORA_APP_EXPORT QHttpMultiPart* buildMultipart(const MultipartForm& form);
