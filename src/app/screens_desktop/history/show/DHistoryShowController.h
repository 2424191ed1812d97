#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "domains/chat/controllers/models/MessageListModel.h"
#include "domains/chat/models/Chat.h"
#include "domains/chat/models/Visit.h"
#include "domains/chat/models/responses/HistoryShowResponse.h"
#include "screens_desktop/chat/info/DChatInfoController.h"
#include "screens_desktop/chat/show/models/ConversationMessagesModel.h"

class ApiProvider;
class AppSession;
class Feedback;
class LocalDbService;
class TimeSource;

// One finished chat of the history, read-only: loaded once from the REST API into a store of
// its own (never registered, so nothing live sees it), its messages drawn by the same list
// model as a live conversation but without editing, and the continuing of a messenger chat as
// a live one.
//
// A load that fails, gets no answer or cannot be read leaves no chat (`loadFailed`): the page
// then shows the error with its back button and a retry. Once the page has gone (`onClose`),
// a late answer changes nothing and shows nothing.
//
// The chat info panel beside the messages runs in history mode on this view's store, with the
// chat information and visit of the load. The view owns that panel's controller and never
// registers it: a live panel of a chat under the same key (the operator has it open, or the
// continued chat opens in the chat list) neither finds it nor removes it, and closing either
// leaves the other alone.
class PARLORA_APP_EXPORT DHistoryShowController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home shell for the archived-chat page")
    Q_PROPERTY(qint64 chatId READ chatId CONSTANT)
    // The archived chat's key in this view's store: its REST id in decimal.
    Q_PROPERTY(QString chatKey READ chatKey CONSTANT)
    Q_PROPERTY(bool firstLoad READ firstLoad NOTIFY loadChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadChanged)
    Q_PROPERTY(bool showContinue READ showContinue NOTIFY loadChanged)
    Q_PROPERTY(ConversationMessagesModel* messageList READ messageList CONSTANT)
    // Null until the chat has loaded, after a failed load, and once the page has gone.
    Q_PROPERTY(DChatInfoController* infoController READ infoController NOTIFY loadChanged)

public:
    // `api` and `feedback` null: the registered ones.
    DHistoryShowController(qint64 chatId, AppSession& session, TimeSource& time,
                           ApiProvider* api = nullptr, Feedback* feedback = nullptr,
                           QObject* parent = nullptr);
    ~DHistoryShowController() override;

    // Starts the load.
    void onInit() override;
    // The page has gone: answers still on their way are dropped.
    void onClose() override;

    qint64 chatId() const { return m_chatId; }
    QString chatKey() const { return QString::number(m_chatId); }
    bool firstLoad() const { return m_firstLoad; }
    bool loaded() const { return m_chat.has_value(); }
    bool loadFailed() const { return m_loadFailed; }
    bool closed() const { return m_closed; }
    // A chat that came in through a messenger other than the two CRMs may be continued.
    bool showContinue() const;
    ConversationMessagesModel* messageList() const { return m_messageList; }
    DChatInfoController* infoController() const { return m_closed ? nullptr : m_info.get(); }
    MessageListModel* messages() const { return m_messages; }
    LocalDbService* store() const { return m_store.get(); }
    const std::optional<fire::FireChat>& chat() const { return m_chat; }
    const std::optional<api::Chat>& chatInfo() const { return m_chatInfo; }
    const std::optional<api::Visit>& visit() const { return m_visit; }

    // After a failed load: loads the chat again.
    Q_INVOKABLE void reload();
    // Opens the chat again as a live one, behind the modal loader; the chat list then shows it
    // and the operator joins it. Not awaited; a second press while one runs does nothing.
    Q_INVOKABLE void createIntegrationChat();

    // The messages of an answer as the view keeps them: a message without a time takes the
    // chat's creation time (or, without one, the earliest time among the messages), once here
    // rather than whenever a row is drawn.
    static QList<fire::Message> datedMessages(const QList<fire::Message>& messages,
                                              std::optional<qint64> chatCreatedAt);
    // The answer's chat as the view shows it: blocked exactly when the visit's IP is.
    static fire::FireChat archivedChat(const api::HistoryShowResponse& answer);

signals:
    void loadChanged();

private:
    void load();
    QCoro::Task<> loadTask(quint64 generation);
    QCoro::Task<> continueTask();
    void apply(const api::HistoryShowResponse& answer);
    void makeInfoPanel();
    Feedback* feedback() const;

    qint64 m_chatId;
    AppSession& m_session;
    TimeSource& m_time;
    ApiProvider* m_api;
    Feedback* m_feedback;
    std::unique_ptr<LocalDbService> m_store;
    MessageListModel* m_messages;
    ConversationMessagesModel* m_messageList;
    std::optional<fire::FireChat> m_chat;
    std::optional<api::Chat> m_chatInfo;
    std::optional<api::Visit> m_visit;
    // Declared after the store: it reads the store until it goes, so it goes first.
    std::unique_ptr<DChatInfoController> m_info;
    bool m_firstLoad = true;
    bool m_loadFailed = false;
    bool m_closed = false;
    bool m_continuing = false;
    quint64 m_generation = 0;
};
