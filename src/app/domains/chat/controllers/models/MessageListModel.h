#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>

#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/util/OrderedMap.h"

// The messages of one open chat, one row per message key in the order the keys first arrived.
// A live change never resets it: a new key inserts a row, a known key changes its row in
// place, a removed key removes its row.
class PARLORA_APP_EXPORT MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the conversation controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        IdRole,
        TypeRole,     // wire name: "text", "image", "system", ...
        SubTypeRole,  // wire name, "" when none
        SenderRole,
        SentAtRole,  // milliseconds, 0 when unknown
        StatusRole,  // wire name: "sent", "delivered", "read"
        TextRole,
        PreviewRole,
        UrlRole,
        TargetRole,
        FilenameRole,
        IconRole,
        SizeRole,  // bytes, -1 when unknown
    };
    Q_ENUM(Role)

    explicit MessageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_messages.size()); }
    const OrderedMap<QString, fire::Message>& messages() const { return m_messages; }
    std::optional<fire::Message> message(const QString& key) const;
    // The row of `key`, or -1.
    Q_INVOKABLE int rowOf(const QString& key) const { return int(m_messages.indexOf(key)); }

    // Stores the message under `key`: a new row at the end, or the held row changed.
    void put(const QString& key, const fire::Message& message);
    // Stores every entry as put() does; new keys arrive as one inserted block.
    void putAll(const OrderedMap<QString, fire::Message>& messages);
    // Returns whether the key was held.
    bool remove(const QString& key);

signals:
    void countChanged();

private:
    OrderedMap<QString, fire::Message> m_messages;
};
