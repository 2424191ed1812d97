#pragma once

#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "core/time/TimeSource.h"
#include "core/util/date/Date.h"
#include "domains/chat/controllers/ChatBaseInfoController.h"
#include "screens_desktop/chat/info/SendCrmModalController.h"
#include "screens_desktop/chat/show/DChatShowController.h"

class ChatController;

// What the chat info panel works with: the base controller's dependencies and the clock of
// its date lines (null: the system's).
struct ChatInfoPanelDependencies {
    ChatInfoDependencies info;
    const TimeSource* time = nullptr;
};

// The chat info panel beside a conversation (and in the archived-chat view, in history mode):
// every line it shows, decided here as text, the title buttons with their enablement, the CRM
// and block buttons, the invite menu, and the send-to-CRM dialog's controller. One per chat,
// registered under the chat's key while the panel is on screen.
class PARLORA_APP_EXPORT DChatInfoController : public ChatBaseInfoController, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat info panel")

    Q_PROPERTY(bool historyMode READ historyMode CONSTANT)
    Q_PROPERTY(bool hasVisitor READ hasVisitor NOTIFY infoChanged)
    Q_PROPERTY(QString title READ title NOTIFY infoChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY infoChanged)
    Q_PROPERTY(QString visitorName READ visitorName NOTIFY infoChanged)
    Q_PROPERTY(QString visitorPhoto READ visitorPhoto NOTIFY infoChanged)
    Q_PROPERTY(bool visitorOnline READ visitorOnline NOTIFY infoChanged)
    Q_PROPERTY(QString integrationType READ integrationType NOTIFY infoChanged)
    Q_PROPERTY(QString visitQuantLine READ visitQuantLine NOTIFY infoChanged)
    Q_PROPERTY(QString activityLine READ activityLine NOTIFY infoChanged)
    Q_PROPERTY(bool activityBlocked READ activityBlocked NOTIFY infoChanged)
    Q_PROPERTY(QString channelLine READ channelLine NOTIFY infoChanged)
    Q_PROPERTY(QString phoneLine READ phoneLine NOTIFY infoChanged)
    Q_PROPERTY(QString emailLine READ emailLine NOTIFY infoChanged)
    Q_PROPERTY(bool showPlace READ showPlace NOTIFY infoChanged)
    Q_PROPERTY(QString ipPlace READ ipPlace NOTIFY infoChanged)
    Q_PROPERTY(QString visitIp READ visitIp NOTIFY infoChanged)
    Q_PROPERTY(QString pageUrl READ pageUrl NOTIFY infoChanged)
    Q_PROPERTY(QString socialUrl READ socialUrl NOTIFY infoChanged)
    Q_PROPERTY(QString socialName READ socialName NOTIFY infoChanged)
    Q_PROPERTY(QVariantList timing READ timing NOTIFY infoChanged)
    Q_PROPERTY(QString chatLink READ chatLink NOTIFY infoChanged)
    Q_PROPERTY(QString sourceHost READ sourceHost NOTIFY infoChanged)
    Q_PROPERTY(QString sourceUrl READ sourceUrl NOTIFY infoChanged)
    Q_PROPERTY(QVariantList visitParams READ visitParams NOTIFY infoChanged)
    Q_PROPERTY(bool showOperators READ showOperators NOTIFY infoChanged)
    Q_PROPERTY(QVariantList operators READ operators NOTIFY infoChanged)
    Q_PROPERTY(QStringList inviteNames READ inviteNames NOTIFY infoChanged)
    Q_PROPERTY(bool leaveEnabled READ leaveEnabled NOTIFY infoChanged)
    Q_PROPERTY(bool closeEnabled READ closeEnabled NOTIFY infoChanged)
    Q_PROPERTY(bool doneEnabled READ doneEnabled NOTIFY infoChanged)
    Q_PROPERTY(bool showCrm READ showCrm NOTIFY infoChanged)
    Q_PROPERTY(bool visitorBlocked READ visitorBlocked NOTIFY infoChanged)
    Q_PROPERTY(SendCrmModalController* crmController READ crmController NOTIFY crmControllerChanged)

public:
    using Dependencies = ChatInfoPanelDependencies;

    DChatInfoController(QString chatKey, bool historyMode, const Dependencies& dependencies = {},
                        std::optional<api::Chat> chatInfo = std::nullopt,
                        std::optional<api::Visit> visit = std::nullopt, QObject* parent = nullptr);
    ~DChatInfoController() override;

    // The panel of a chat: the one registered under the chat's key, else this new one,
    // registered there and started.
    static DChatInfoController* forChat(const QString& chatKey, bool historyMode,
                                        const Dependencies& dependencies = {},
                                        std::optional<api::Chat> chatInfo = std::nullopt,
                                        std::optional<api::Visit> visit = std::nullopt);
    static void release(const QString& chatKey);

    // Pages showing this panel: a page that goes while another page of the same chat is being
    // built (the old page is deleted after the new one took the registered panel) must not take
    // the panel from the new one. Returns the uses left.
    void addPageUse() { ++m_pageUses; }
    int dropPageUse() { return --m_pageUses; }

    void onInit() override;
    void onClose() override;

    ChatController* chatController() const { return m_chatController; }

    // The channel line of the visitor card for the chat information: label, ": " and value,
    // or the label alone.
    static QString channelLineOf(const api::Chat& chatInfo);

    bool hasVisitor() const { return visitorUser().has_value(); }
    QString title() const;
    QString subtitle() const;
    QString visitorName() const;
    QString visitorPhoto() const;
    bool visitorOnline() const;
    QString integrationType() const;
    QString visitQuantLine() const;
    QString activityLine() const;
    bool activityBlocked() const;
    QString channelLine() const;
    QString phoneLine() const;
    QString emailLine() const;
    bool showPlace() const;
    QString ipPlace() const;
    QString visitIp() const;
    QString pageUrl() const;
    QString socialUrl() const;
    QString socialName() const;
    // Rows of {"label", "value"}.
    QVariantList timing() const;
    QString chatLink() const;
    QString sourceHost() const;
    QString sourceUrl() const;
    // Rows of {"param", "value"}.
    QVariantList visitParams() const;
    bool showOperators() const;
    // Rows of {"key", "photo", "online"}.
    QVariantList operators() const;
    // Colleagues who may be invited; empty hides the invite button.
    QStringList inviteNames() const;
    bool leaveEnabled() const;
    bool closeEnabled() const;
    bool doneEnabled() const;
    bool showCrm() const;
    bool visitorBlocked() const;
    SendCrmModalController* crmController() const { return m_crmController; }

    Q_INVOKABLE void doneChat();
    Q_INVOKABLE void closeChat();
    Q_INVOKABLE void leaveFromChat();
    // Blocks the visitor, or unblocks a blocked one.
    Q_INVOKABLE void toggleBlock();
    QCoro::Task<> blockVisitorByIp();
    QCoro::Task<> unblockVisitorByIp();
    Q_INVOKABLE void inviteUser(int index);
    // Copies the chat link and says so beside the pointer; an empty link is not offered.
    Q_INVOKABLE void copyChatLink(const QPointF& position);

    // A new dialog's controller (a previous dialog's goes), prefilling at once.
    Q_INVOKABLE SendCrmModalController* openCrm();
    // The dialog closed, whichever way: its controller goes with it.
    Q_INVOKABLE void closeCrm();

signals:
    void infoChanged();
    void crmControllerChanged();

private:
    QCoro::Task<> blockAction(bool block);
    DateContext dateContext() const;

    const TimeSource& m_time;
    ChatController* m_chatController;
    QPointer<SendCrmModalController> m_crmController;
    int m_pageUses = 0;
};

// The chat info panels as the conversation pane reaches them (singleton
// `DChatInfoControllers`, no state): the live panel of a chat, on the store and signed-in
// state of the conversation beside it.
class PARLORA_APP_EXPORT DChatInfoControllers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The panel beside a conversation: registered under the chat's key, made and started when
    // there is none; one more page uses it.
    Q_INVOKABLE static DChatInfoController* forConversation(DChatShowController* conversation);
    Q_INVOKABLE static void release(const QString& chatKey) {
        DChatInfoController::release(chatKey);
    }
    // A page showing a panel went: the registered controller goes with the last page using it.
    // A controller that is not the registered one (the archived-chat view's, or one whose chat
    // was closed and opened again meanwhile) leaves the registered panel of its key alone.
    Q_INVOKABLE static void releasePanel(DChatInfoController* panel);
};
