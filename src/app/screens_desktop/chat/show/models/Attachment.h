#pragma once

#include <QString>

#include "core/Export.h"

enum class AttachmentType { image, doc };

// "AttachmentType." followed by the value's name.
PARLORA_APP_EXPORT QString toString(AttachmentType type);

// One local file waiting in the composer until the operator sends: shown as a thumbnail or a
// document icon, uploaded with `name` as its file name, and sent as an image or a file message.
class PARLORA_APP_EXPORT Attachment {
public:
    Attachment(QString name, QString path, AttachmentType type)
        : m_name(std::move(name)), m_path(std::move(path)), m_type(type) {}

    const QString& name() const { return m_name; }
    // Absolute path of the local file.
    const QString& path() const { return m_path; }
    AttachmentType type() const { return m_type; }

    // The text after the last "." of the name (the whole name without one), lower-cased.
    QString extension() const;

private:
    QString m_name;
    QString m_path;
    AttachmentType m_type;
};
