#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/util/event_storage/EventStorage.h"
#include "domains/chat/models/Chat.h"
#include "domains/chat/models/Visit.h"
#include "domains/chat/models/VisitCustomParam.h"
#include "domains/chat/resources/ChatRepository.h"

class ApiProvider;
class AppSession;
class DbService;
class Feedback;
struct ChatUpdatedEvent;

// What an info controller works with. `store` is the live store or an archived chat's history
// store; null means the store under "db". The other null members mean the application's own
// (registered AppController, Feedback and REST client). `integrationIsEnabled` tells whether
// a widget has a CRM integration; by default the registered AppService answers.
struct ChatInfoDependencies {
    DbService* store = nullptr;
    AppSession* session = nullptr;
    Feedback* feedback = nullptr;
    ApiProvider* api = nullptr;
    std::function<bool(qint64 widgetId)> integrationIsEnabled;
};

// The screen-independent half of the chat info panel: the chat and its visitor from a store,
// kept current; the chat's REST-side information and visit, loaded from the API or, for an
// archived chat, given by the history screen; the visit's marketing fields as one parameter
// list; and whether the CRM button may be shown. The panel's controller extends it.
//
// A live controller follows the live store's chat events; in history mode it follows the
// history store's, and ignores the live ones.
class PARLORA_APP_EXPORT ChatBaseInfoController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat info panel")

    Q_PROPERTY(QString chatKey READ chatKey CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasChat READ hasChat NOTIFY chatChanged)
    Q_PROPERTY(bool hasVisit READ hasVisit NOTIFY chatInfoChanged)

public:
    ~ChatBaseInfoController() override;

    const QString& chatKey() const { return m_chatKey; }
    DbService* store() const;
    bool historyMode() const { return m_historyMode; }
    bool loading() const { return m_loading; }
    const std::optional<fire::FireChat>& chat() const { return m_chat; }
    bool hasChat() const { return m_chat.has_value(); }
    const std::optional<fire::User>& visitorUser() const { return m_visitorUser; }
    const std::optional<api::Chat>& chatInfo() const { return m_chatInfo; }
    const std::optional<api::Visit>& visit() const { return m_visit; }
    bool hasVisit() const { return m_visit.has_value(); }

    void setLoading(bool loading);
    void setChat(const std::optional<fire::FireChat>& chat);
    void setVisitorUser(const std::optional<fire::User>& user);

    // Takes the chat and visitor from the store, subscribes and loads (unless the history
    // screen gave the information already).
    void start();
    void close();

    // Loads the chat's information and visit; the loading ends on every path.
    QCoro::Task<> loadChatData();
    // The visit's marketing parameters, then its custom ones; empty without a visit.
    QList<api::VisitCustomParam> getVisitParams() const;
    Q_INVOKABLE bool checkShowSendCrmBtn(qint64 widgetId) const;

signals:
    void loadingChanged();
    void chatChanged();
    void visitorUserChanged();
    void chatInfoChanged();

protected:
    ChatBaseInfoController(QString chatKey, const ChatInfoDependencies& dependencies,
                           QObject* parent = nullptr);

    // For the archived-chat view, before start().
    void setHistoryMode(bool historyMode) { m_historyMode = historyMode; }
    void setChatInfo(const std::optional<api::Chat>& chatInfo,
                     const std::optional<api::Visit>& visit);
    Feedback* feedback() const;

private:
    void _chatUpdatedEvent(const ChatUpdatedEvent& event);

    QString m_chatKey;
    QPointer<DbService> m_store;
    AppSession* m_session;
    QPointer<Feedback> m_feedback;
    ChatRepository m_chatRepository;
    std::function<bool(qint64)> m_integrationIsEnabled;
    EventStorage m_eventStorage;

    bool m_historyMode = false;
    bool m_loading = true;
    bool m_started = false;
    bool m_closed = false;
    bool m_loadWhenChatArrives = false;
    std::optional<api::Chat> m_chatInfo;
    std::optional<api::Visit> m_visit;
    std::optional<fire::FireChat> m_chat;
    std::optional<fire::User> m_visitorUser;
};
