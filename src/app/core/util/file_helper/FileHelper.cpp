/*
 * Holds one ordered table of content formats and builds the drop, image and document lists from
 * it. The drop list is the whole table, while the other two pick rows by their 1-based place. The
 * order of the rows is therefore part of the contract: inserting or moving one shifts what those
 * numbers select.
 */
#include "core/util/file_helper/FileHelper.h"

namespace {

const QList<DataFormat>& formats() {
    // Built once, on first use. A new row is best added at the end, where it leaves places 1 to 15
    // unchanged.
    static const QList<DataFormat> all{
        {"fileUri", {"public.file-url"}, "text/uri-list", "NativeShell_CF_15"},
        {"png", {"public.png"}, "image/png", "PNG"},
        {"jpeg", {"public.jpeg"}, "image/jpeg", "JFIF"},
        {"bmp", {"com.microsoft.bmp"}, "image/bmp", {}},
        {"gif", {"com.compuserve.gif", "public.gif"}, "image/gif", "GIF"},
        {"plainTextFile", {"public.utf8-plain-text", "public.plain-text"}, "text/plain", {}},
        {"pdf", {"com.adobe.pdf"}, "application/pdf", {}},
        {"xls", {"com.microsoft.excel.xls"}, "application/vnd.ms-excel", {}},
        {"xlsx",
         {"org.openxmlformats.spreadsheetml.sheet"},
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
         {}},
        {"csv", {"public.comma-separated-values-text"}, "text/csv", {}},
        {"doc", {"com.microsoft.word.doc"}, "application/msword", {}},
        {"docx",
         {"org.openxmlformats.wordprocessingml.document"},
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         {}},
        {"zip", {"public.zip-archive"}, "application/zip", {}},
        {"rar", {"com.rarlab.rar"}, "application/x-rar-compressed", {}},
        {"mp4", {"public.mpeg-4"}, "video/mp4", {}},
    };
    return all;
}

// The format at its 1-based place in the table above.
const DataFormat& format(int place) {
    // Place 2 reads index 1, the png row; a place must lie between 1 and the number of rows.
    return formats().at(place - 1);
}

}  // namespace

QList<DataFormat> getDropFormats() {
    return formats();
}

QList<UploadFileType> getImageAllowTypes() {
    // Place 1, the file reference, is in neither this list nor the document one.
    return {{"png", format(2)}, {"jpeg", format(3)}, {"bmp", format(4)}, {"gif", format(5)}};
}

OrderedMap<QString, UploadFileType> getFileAllowTypes() {
    OrderedMap<QString, UploadFileType> types;
    // The extension is given separately because it can differ from the format's name: "txt" takes
    // place 6, which is named "plainTextFile".
    const QList<std::pair<QString, int>> table{{"txt", 6},  {"pdf", 7},  {"xls", 8},   {"xlsx", 9},
                                               {"csv", 10}, {"doc", 11}, {"docx", 12}, {"zip", 13},
                                               {"rar", 14}, {"mp4", 15}};
    for (const auto& [extension, place] : table)
        types.insert(extension, UploadFileType{extension, format(place)});
    return types;
}
