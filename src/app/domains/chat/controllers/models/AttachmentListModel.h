#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

#include "core/Export.h"
#include "screens_desktop/chat/show/models/Attachment.h"

// The files waiting in the composer until they are sent. Each entry keeps an id of its own
// for as long as it is listed, how far its upload has gone while it goes up, and an error
// text once its upload failed, so that a failed file stays where the operator sees it until
// it is sent or removed.
class PARLORA_APP_EXPORT AttachmentListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the conversation controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PathRole,
        TypeRole,      // "image" or "doc"
        ErrorRole,     // "" while the file has not failed
        ProgressRole,  // the share uploaded, 0 to 1, while it goes up; -1 otherwise
        IconRole,      // a document's icon address by its extension; "" for an image
    };
    Q_ENUM(Role)

    struct Entry {
        quint64 id = 0;
        Attachment attachment;
        std::optional<QString> error;
        std::optional<double> progress;
    };

    explicit AttachmentListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry>& entries() const { return m_entries; }
    QList<Attachment> attachments() const;

    // Returns the new entry's id.
    quint64 append(const Attachment& attachment);
    Q_INVOKABLE void removeAt(int row);
    // By id; an id no longer listed does nothing.
    void removeId(quint64 id);
    void setError(quint64 id, const std::optional<QString>& error);
    // From 0 to 1 while the upload goes out; none when it is not going out.
    void setProgress(quint64 id, std::optional<double> progress);
    void clear();

signals:
    void countChanged();

private:
    int rowOfId(quint64 id) const;

    QList<Entry> m_entries;
    quint64 m_nextId = 1;
};
