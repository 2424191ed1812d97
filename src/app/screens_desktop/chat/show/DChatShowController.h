#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "domains/chat/controllers/ChatBaseShowController.h"
#include "screens_desktop/chat/show/models/ConversationMessagesModel.h"

class KeyValueStore;
class TimeSource;
class QMimeData;

// The controller of one open chat's pane (one per chat key, kept by the registry under that
// key until the chat list closes the chat): the send mode and the keys of the input, paste and
// drop of files, editing an own message, the quick-replies panel's open state, and the hooks
// of the base conversation controller. The composer's text, attachments, edit state and the
// loaded messages live here, so they survive switching to another chat and back.
class PARLORA_APP_EXPORT DChatShowController : public ChatBaseShowController, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat list")

    Q_PROPERTY(QString sendType READ sendType NOTIFY sendTypeChanged)
    Q_PROPERTY(ConversationMessagesModel* messageList READ messageList CONSTANT)
    Q_PROPERTY(bool joined READ joined NOTIFY chatChanged)
    Q_PROPERTY(bool mailIcon READ mailIcon NOTIFY visitorUserChanged)
    Q_PROPERTY(QStringList typingLines READ typingLines NOTIFY chatChanged)

public:
    static constexpr auto sendTypeKey = "chat_send_type";

    // What the pane needs from the chat list.
    struct Hooks {
        std::function<QString()> openedChatKey;  // the chat on screen
        std::function<void()> onBack;            // back to the chat list's table
    };

    DChatShowController(QString chatKey, bool autoJoin, Hooks hooks,
                        const ChatShowDependencies& dependencies = {},
                        KeyValueStore* store = nullptr, QObject* parent = nullptr);
    ~DChatShowController() override;

    // The controller of a chat: the one the registry holds under the chat's key, else a new
    // one registered there and started. The chat list force-removes it when it closes the chat.
    static DChatShowController* forChat(const QString& chatKey, bool autoJoin, Hooks hooks,
                                        const ChatShowDependencies& dependencies = {},
                                        KeyValueStore* store = nullptr);

    // Started by the registry once: the send mode, then the base start (events and messages).
    void onInit() override;
    // Ends it: the base close.
    void onClose() override;

    const QString& sendType() const { return m_sendType; }
    ConversationMessagesModel* messageList() const { return m_messageList; }
    bool joined() const;
    bool mailIcon() const;
    QStringList typingLines() const;

    Q_INVOKABLE void saveSendType(const QString& mode);
    // The pane has drawn its first frame: a chat opened to be joined is joined now, once.
    Q_INVOKABLE void firstFrameDrawn();
    // The input's key handler: a key_rules::Outcome for the key (a Qt::Key) with its modifiers.
    Q_INVOKABLE int keyOutcome(int key, int modifiers, bool pressed) const;

    // The send button and Enter: asks about the e-mail (askEmail) or sends.
    Q_INVOKABLE void sendEvent();
    // The answer to the e-mail question; dismissing it sends nothing.
    Q_INVOKABLE void answerEmail(bool mail);

    Q_INVOKABLE void checkPaste();
    Q_INVOKABLE void dropUrls(const QList<QUrl>& urls);
    // Items of pasted or dropped data (files, pictures, text), in their order.
    void checkItemsFromPasteAndDrop(const QMimeData& data, bool paste);
    // Files chosen in the file dialog.
    Q_INVOKABLE void pickFiles(const QList<QUrl>& files);

    Q_INVOKABLE void clickEditMessage(const QString& key);
    Q_INVOKABLE void setToEditText(const QString& text);
    Q_INVOKABLE void clearEditingMessage();
    Q_INVOKABLE void cancelEditMessage();

    Q_INVOKABLE void openFastMessages() { setShowFastMessages(true); }
    Q_INVOKABLE void closeFastMessages() { setShowFastMessages(false); }
    Q_INVOKABLE void toggleFastMessageWidget() { setShowFastMessages(!showFastMessages()); }
    Q_INVOKABLE void fastMessageSelect(const QString& text);

    Q_INVOKABLE QString dayLabel(const QString& dayKey) const;

signals:
    void sendTypeChanged();
    // The e-mail question is to be shown.
    void askEmail();
    // Text to put into the input at the cursor, replacing its selection (a paste).
    void insertText(const QString& text);
    // The input's whole text was set: the cursor goes after its end and the input takes focus.
    void editTextSet(const QString& text);

protected:
    QString openedChatKey() const override;
    void backToList() override;
    void onLeaved() override;

private:
    QString temporaryFolder() const;
    void applySlashRule();

    Hooks m_hooks;
    bool m_autoJoin;
    bool m_autoJoinDone = false;
    TimeSource& m_time;
    QPointer<KeyValueStore> m_store;
    QString m_sendType = QStringLiteral("enter");
    ConversationMessagesModel* m_messageList;
};
