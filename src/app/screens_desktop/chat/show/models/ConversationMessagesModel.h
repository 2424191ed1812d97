#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <optional>
#include <vector>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/Message.h"

class DbService;

// The message list as the operator reads it: a chat's messages oldest first, grouped by local
// day (`dayKey`, `dayLabel` for the sticky pill), with the sender runs (`showTitle`,
// `showInfo`), the side, the names and the preformatted texts of every message kind. It
// follows a source list of messages (the conversation's own, or the archived chat's) row by
// row: a live message inserts one row and refreshes only the neighbours whose runs changed.
class PARLORA_APP_EXPORT ConversationMessagesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the conversation controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TypeRole,  // wire name
        SubTypeRole,
        SenderRole,
        TextRole,
        DayKeyRole,
        DayLabelRole,
        ShowTitleRole,
        ShowInfoRole,
        IsMineRole,
        OperatorSideRole,
        SenderNameRole,
        SenderPhotoRole,
        PositionRole,
        TimeTextRole,
        ReadMarkRole,  // "read", "sent" (sent or delivered), "" when not the operator's own
        CanEditRole,
        AutoInvitationRole,
        PreviewRole,
        UrlRole,
        FilenameRole,
        IconUrlRole,
        FileSizeTextRole,
        TargetNameRole,
        AttributesRole,  // QVariantMap of the message's attributes
    };
    Q_ENUM(Role)

    using Lookup = std::function<std::optional<fire::Message>(const QString& key)>;
    using DayLabel = std::function<QString(const QString& dayKey)>;

    explicit ConversationMessagesModel(QObject* parent = nullptr);

    // The source list: a model with a "key" role, and how to read a message by its key.
    void setSource(QAbstractItemModel* source, Lookup lookup);
    void setStore(DbService* db, const QString& operatorKey);
    // The chat: its creation time orders messages without a time, its widget picks names and
    // its operators decide whether own messages may be edited.
    void setChat(const std::optional<fire::FireChat>& chat);
    void setDayLabel(DayLabel label);
    // Whether editing is offered at all (not in the archived view).
    void setEditable(bool editable);
    // Names and photos come from the store: redraw every row after users changed.
    Q_INVOKABLE void refreshNames();

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Row of a message key, or -1.
    Q_INVOKABLE int rowOf(const QString& key) const;

signals:
    void countChanged();

private:
    struct Row {
        QString key;
        fire::Message message;
        qint64 order = 0;
        quint64 arrival = 0;
        QString dayKey;
        bool showTitle = false;
        bool showInfo = false;
    };

    qint64 orderOf(const fire::Message& message) const;
    std::size_t insertPosition(qint64 order, quint64 arrival) const;
    void insertKey(const QString& key);
    void updateKey(const QString& key);
    void removeKey(const QString& key);
    void resetFromSource();
    // Recomputes the runs of the days touching rows [first, last] and reports the rows whose
    // flags changed.
    void refreshRuns(int first, int last);
    bool canEdit(const Row& row) const;
    QString keyAt(int sourceRow) const;

    QPointer<QAbstractItemModel> m_source;
    Lookup m_lookup;
    int m_keyRole = -1;
    QPointer<DbService> m_db;
    QString m_operatorKey;
    std::optional<fire::FireChat> m_chat;
    DayLabel m_dayLabel;
    bool m_editable = true;
    std::vector<Row> m_rows;
    quint64 m_nextArrival = 0;
    QList<QMetaObject::Connection> m_connections;
};
