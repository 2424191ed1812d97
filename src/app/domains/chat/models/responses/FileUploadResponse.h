/*
 * Describes one uploaded file as the server answers it: a flag, two names, a size, a type and two
 * paths. Every field goes through a required reader, so an answer that lacks one of them gives no
 * record at all.
 */
#pragma once

#include <QString>

#include "core/util/records/Record.h"

namespace api {

struct FileUploadResponseData {
    // The body's own flag, separate from the HTTP status. The other fields are required whatever
    // it holds, and the caller has to look at it.
    bool status = false;
    QString fileName;
    QString fileOriginalName;
    qint64 fileSize = 0;
    QString fullPath;
    QString fileType;
    QString miniPath;
};

// The stored file of an upload, from which the image or file message is made.
class PARLORA_APP_EXPORT FileUploadResponse
    : public Record<FileUploadResponse, FileUploadResponseData> {
public:
    using Data = FileUploadResponseData;
    static constexpr const char* kName = "FileUploadResponse";

    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        // Entries pair a member with its snake_case key. A new entry needs a matching member in
        // Data, and wrapping its reader in required makes answers without the key fail.
        return std::tuple{
            field("status", "status", &Data::status, required<asBool>),
            field("fileName", "file_name", &Data::fileName, required<asText>),
            field("fileOriginalName", "file_original_name", &Data::fileOriginalName,
                  required<asText>),
            field("fileSize", "file_size", &Data::fileSize, required<asTruncatedInt>),
            field("fullPath", "full_path", &Data::fullPath, required<asText>),
            field("fileType", "file_type", &Data::fileType, required<asText>),
            field("miniPath", "mini_path", &Data::miniPath, required<asText>),
        };
    }

    using Record::Record;

    bool status() const { return data().status; }
    const QString& fileName() const { return data().fileName; }
    const QString& fileOriginalName() const { return data().fileOriginalName; }
    qint64 fileSize() const { return data().fileSize; }
    const QString& fullPath() const { return data().fullPath; }
    const QString& fileType() const { return data().fileType; }
    const QString& miniPath() const { return data().miniPath; }
};

}  // namespace api
