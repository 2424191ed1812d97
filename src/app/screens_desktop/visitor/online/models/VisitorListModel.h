#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>

#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/LastMessage.h"
#include "core/infrastructure/firebase/models/Visitor.h"

class DbService;

// The rows of the visitors table, one per shown visitor, keyed by the visitor's store key (its
// api visitor id in decimal), with the texts each row shows worked out here.
//
// A new list is merged into the rows by key: rows that went are removed, new ones inserted,
// changed ones updated; nothing ever resets the model, so a live change touches its own row.
class PARLORA_APP_EXPORT VisitorListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Visitor rows come from their controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Row {
        QString key;
        fire::Visitor visitor;
        // The newest message of the visitor's chat, when the store holds one.
        std::optional<fire::LastMessage> lastMessage;
    };

    enum Role {
        VisitorKeyRole = Qt::UserRole + 1,
        ApiVisitorIdRole,
        NameRole,
        PhotoRole,
        EmailRole,
        PhoneRole,
        LocationRole,
        IpRole,
        ParamsRole,
        CurrentUrlRole,
        CurrentUrlOpenableRole,
        CreatedAtRole,
        AutoInviteTextRole,
        HitsTextRole,
        SaidRole,
        TalkTextRole,
        HasLastMessageRole,
        LastSenderRole,
        LastTextRole,
        LastReadRole,
    };
    Q_ENUM(Role)

    explicit VisitorListModel(DbService* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    QStringList keys() const;

    // Makes the rows equal to `rows`, touching only the rows that differ.
    void sync(const QList<Row>& rows);
    // The row of `row.key` takes `row` (a change only when it differs); a key not held is
    // added at the end.
    void setRow(const Row& row);
    // Removes the row of `key`, when held.
    void removeKey(const QString& key);
    // The visitor rows of chat `chatKey` that show a last message take `message`.
    void setLastMessage(const QString& chatKey, const fire::LastMessage& message);

    // Whether the visitor's page is an address the table opens: http or https with a host.
    static bool isOpenablePage(const QString& address);

signals:
    void countChanged();

private:
    QString senderLine(const Row& row) const;
    static QString messageLine(const fire::LastMessage& message);

    QPointer<DbService> m_store;
    QList<Row> m_rows;
};
