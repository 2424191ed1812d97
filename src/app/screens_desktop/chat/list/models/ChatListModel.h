#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/util/date/Date.h"

class DbService;

// The rows of a chat table, one per chat, identified by the chat key, with every text a row
// shows already worked out. Shared by the chat list and the history list (`historyMode`).
//
// Live changes touch only their own rows: insert, remove, move and dataChanged; only a whole
// new list (another tab, another page) resets the model. The model also knows which rows
// mention each user (as visitor, operator, sender, invitee or typist), so a user change
// refreshes exactly those rows.
class PARLORA_APP_EXPORT ChatListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Chat rows come from their controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        ChatKeyRole = Qt::UserRole + 1,
        VisitorNameRole,
        VisitorPhotoRole,
        VisitorOnlineRole,
        VisitorChannelRole,
        CreatedTextRole,
        OperatorsRole,
        HighlightedRole,
        ActivityShownRole,
        ActivityTextRole,
        LastKindRole,
        LastTextRole,
        SenderPhotoRole,
        UnreadByVisitorRole,
        UnreadBadgeRole,
        MessagesBadgeRole,
        WaitingTextRole,
        StatusTextRole,
        StatusLostRole,
    };
    Q_ENUM(Role)

    // `ownKey` gives the signed-in operator's key (never shown as typing); `nowMs` the clock.
    ChatListModel(bool historyMode, std::function<QString()> ownKey, std::function<qint64()> nowMs,
                  QObject* parent = nullptr);

    void setStore(DbService* store);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The chats in row order (a copy).
    QList<fire::FireChat> chats() const;
    // The row of the chat, or -1.
    int indexOf(const QString& chatKey) const;
    const fire::FireChat& at(int row) const { return m_rows.at(row)->chat; }

    // A whole new list (another tab or page, or a full reload).
    void setChats(const QList<fire::FireChat>& chats);
    void insertChat(int row, const fire::FireChat& chat);
    void removeChat(int row);
    // Puts `chat` in place of the row's chat, moving it to `toRow` (an index of the list
    // after the move) when that differs.
    void replaceChat(int row, const fire::FireChat& chat, int toRow);
    // Refreshes the rows that show `userKey`; returns how many.
    int userChanged(const QString& userKey);
    // Refreshes the waiting and creation times of every row (the list view redraws only rows
    // on screen).
    void refreshWaitingTimes();

signals:
    void countChanged();

private:
    // A chat and where it stands. Rows are shared pointers, so moving a row costs a pointer
    // per row passed, never a copy of a chat; the key index points at the row itself, so a
    // move renumbers the rows between its ends without touching the index.
    struct Row {
        fire::FireChat chat;
        int index = 0;
    };

    static QString keyOf(const fire::FireChat& chat);
    static QSet<QString> usersOf(const fire::FireChat& chat);
    void indexUsers(const fire::FireChat& chat);
    void unindexUsers(const fire::FireChat& chat);
    void reindexFrom(int row);
    // The language and locale of the interface, with "now" from the model's clock.
    DateContext dateContext() const;

    bool m_historyMode;
    std::function<QString()> m_ownKey;
    std::function<qint64()> m_nowMs;
    QPointer<DbService> m_store;
    QList<std::shared_ptr<Row>> m_rows;
    QHash<QString, Row*> m_rowOfKey;
    // user key -> keys of the chats whose rows show that user. One multi-map for all of them:
    // most users show in one chat, and a set per user took a kilobyte for that one key.
    QMultiHash<QString, QString> m_chatsOfUser;
};
