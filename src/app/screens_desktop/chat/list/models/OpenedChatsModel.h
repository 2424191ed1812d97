#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/Export.h"
#include "core/infrastructure/firebase/service/UnreadCounts.h"

class DbService;

// The chats opened in the chat list, in the order in which each was first opened, for the
// selector of opened chats. A row whose chat or visitor the store does not hold (yet) is kept
// but not `shown`, so it appears as soon as the chat arrives.
class PARLORA_APP_EXPORT OpenedChatsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened chats come from the chat list controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        ChatKeyRole = Qt::UserRole + 1,
        SelectedRole,
        ShownRole,
        VisitorNameRole,
        VisitorPhotoRole,
        VisitorOnlineRole,
        VisitorChannelRole,
        UnreadBadgeRole,
    };
    Q_ENUM(Role)

    explicit OpenedChatsModel(QObject* parent = nullptr);

    void setStore(DbService* store);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList& keys() const { return m_keys; }
    bool contains(const QString& chatKey) const { return m_keys.contains(chatKey); }

    void append(const QString& chatKey);
    void remove(const QString& chatKey);
    // Marks the open chat; "" for none.
    void setSelected(const QString& chatKey);
    // New unread counts: refreshes the badges whose number changed.
    void setUnreadCounts(const UnreadCounts& counts);
    // The stored chat or one of the users changed: refreshes that row.
    void chatChanged(const QString& chatKey);
    // Refreshes the rows whose visitor is `userKey`.
    void userChanged(const QString& userKey);

signals:
    void countChanged();

private:
    void refresh(int row, const QList<int>& roles = {});

    QPointer<DbService> m_store;
    QStringList m_keys;
    QString m_selected;
    UnreadCounts m_unread;
};
