#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/Counts.h"
#include "core/infrastructure/firebase/service/UnreadCounts.h"
#include "core/registry/RegistryHooks.h"
#include "core/util/event_storage/EventStorage.h"
#include "screens_desktop/chat/list/models/ChatListModel.h"
#include "screens_desktop/chat/list/models/OpenedChatsModel.h"

class AbstractTimer;
class AppSession;
class DbService;
class TimeSource;
struct ChatCountsUpdatedEvent;
struct ChatCreatedEvent;
struct ChatDeletedEvent;
struct ChatUpdatedEvent;
struct ChatUserUpdatedEvent;

// The state of the live chat list: the active tab (my, other or lost chats) with its chats in
// the tab's order, the tab counters, the unread count of each chat, and the chats the operator
// has opened, one of which may be shown in place of the table.
//
// Every live change touches only the rows it concerns: a chat change updates or moves its own
// row, a user change refreshes the rows that show that user and re-checks only that visitor's
// chats, and counters change no row at all.
class PARLORA_APP_EXPORT DChatListController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DChatListController is created by the home shell")
    Q_PROPERTY(int activeTabIndex READ activeTabIndex NOTIFY activeTabIndexChanged)
    Q_PROPERTY(QString chatType READ chatType NOTIFY activeTabIndexChanged)
    Q_PROPERTY(ChatListModel* chats READ chatsModel CONSTANT)
    Q_PROPERTY(OpenedChatsModel* openedChats READ openedChatsModel CONSTANT)
    Q_PROPERTY(int myCount READ myCount NOTIFY countsChanged)
    Q_PROPERTY(int othersCount READ othersCount NOTIFY countsChanged)
    Q_PROPERTY(int lostCount READ lostCount NOTIFY countsChanged)
    Q_PROPERTY(QString openedChatKey READ openedChatKey NOTIFY openedChatKeyChanged)
    Q_PROPERTY(QString connectOperatorKey READ connectOperatorKey NOTIFY openedChatKeyChanged)
    Q_PROPERTY(bool openedChatLoaded READ openedChatLoaded NOTIFY openedChatChanged)
    Q_PROPERTY(QString openedChatTitle READ openedChatTitle NOTIFY openedChatChanged)

public:
    // Closes for good whatever was opened for a chat (its conversation controllers).
    using ChatCloser = std::function<void(const QString& chatKey)>;

    static constexpr int kWaitingTickMs = 60'000;

    DChatListController(DbService* store, AppSession& session, TimeSource& time,
                        ChatCloser closeChatControllers, QObject* parent = nullptr);
    ~DChatListController() override;

    // Takes the counters, subscribes to the store's events, loads the tab, starts the tick.
    void onInit() override;
    // Cancels the subscriptions and closes every opened chat's controllers for good.
    void onClose() override;

    int activeTabIndex() const { return m_activeTabIndex; }
    QString chatType() const;
    ChatListModel* chatsModel() const { return m_chats.get(); }
    OpenedChatsModel* openedChatsModel() const { return m_opened.get(); }
    QList<fire::FireChat> chats() const { return m_chats->chats(); }
    const fire::Counts& counts() const { return m_counts; }
    int myCount() const { return static_cast<int>(m_counts.my()); }
    int othersCount() const { return static_cast<int>(m_counts.others()); }
    int lostCount() const { return static_cast<int>(m_counts.lost()); }
    const UnreadCounts& chatUnreadCounts() const { return m_unreadCounts; }
    // The chat shown in place of the table; "" when the table shows.
    QString openedChatKey() const { return m_openedChatKey; }
    const QStringList& openedChats() const { return m_opened->keys(); }
    // The chat last opened with the connect-operator flag; "" when the last opening had none.
    QString connectOperatorKey() const { return m_connectOperatorKey; }
    bool openedChatLoaded() const;
    QString openedChatTitle() const;

    // The chat the operator can see right now: the open chat while the chat section is on
    // screen, else "". Conversations mark messages read only for this chat.
    QString chatOnScreen() const { return m_sectionShown ? m_openedChatKey : QString(); }
    bool sectionShown() const { return m_sectionShown; }
    // What the open chats' conversations work with.
    DbService* store() const;
    AppSession& session() const { return m_session; }
    // The home shell tells whether the chat section is the one shown.
    void setSectionShown(bool shown);

    Q_INVOKABLE void openChat(const QString& key, bool connectOperator = false);
    // "" puts the open chat aside (it stays in the selector); a key closes that chat for good.
    Q_INVOKABLE void closeChat(const QString& key = {});
    Q_INVOKABLE void setActiveTabIndex(int index);

signals:
    void activeTabIndexChanged();
    void countsChanged();
    void openedChatKeyChanged();
    // The open chat's record arrived, changed or went.
    void openedChatChanged();

private:
    void loadChats();
    // Puts the chat where the tab's order wants it, adding, replacing or removing its row.
    void placeChat(const fire::FireChat& chat);
    int sortedRowFor(const fire::FireChat& chat, int skipRow) const;

    void onCounts(const ChatCountsUpdatedEvent& event);
    void onChatCreated(const ChatCreatedEvent& event);
    void onChatUpdated(const ChatUpdatedEvent& event);
    void onChatDeleted(const ChatDeletedEvent& event);
    void onUserUpdated(const ChatUserUpdatedEvent& event);

    QPointer<DbService> m_store;
    AppSession& m_session;
    TimeSource& m_time;
    ChatCloser m_closeChatControllers;
    EventStorage m_events;
    std::unique_ptr<ChatListModel> m_chats;
    std::unique_ptr<OpenedChatsModel> m_opened;
    std::unique_ptr<AbstractTimer> m_waitingTick;

    int m_activeTabIndex = 0;
    fire::Counts m_counts;
    UnreadCounts m_unreadCounts;
    QString m_openedChatKey;
    QString m_connectOperatorKey;
    bool m_sectionShown = true;
};
