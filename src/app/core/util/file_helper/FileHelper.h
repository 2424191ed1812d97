#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/Export.h"
#include "core/util/OrderedMap.h"

// One kind of clipboard or drag-and-drop content, by its names on the platforms: Apple's type
// identifiers, the MIME type (what Linux speaks) and, for a few pictures, the Windows
// clipboard name.
struct PARLORA_APP_EXPORT DataFormat {
    QString name;
    QStringList appleTypes;
    QString mimeType;
    QString windowsName;

    bool operator==(const DataFormat&) const = default;
};

// An attachment type the conversation takes: its extension (without the point) and format.
struct PARLORA_APP_EXPORT UploadFileType {
    QString extension;
    DataFormat format;

    bool operator==(const UploadFileType&) const = default;
};

// The data formats a drop target and a paste accept, in order; the first is a file reference
// (a file address, read as a local file), which is how a file dropped from a file manager
// arrives.
PARLORA_APP_EXPORT QList<DataFormat> getDropFormats();

// The picture types: png, jpeg, bmp, gif.
PARLORA_APP_EXPORT QList<UploadFileType> getImageAllowTypes();

// The document types by extension: txt, pdf, xls, xlsx, csv, doc, docx, zip, rar, mp4.
PARLORA_APP_EXPORT OrderedMap<QString, UploadFileType> getFileAllowTypes();
