#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core/Export.h"
#include "core/registry/RegistryHooks.h"
#include "domains/fast_message/models/FastMessage.h"
#include "domains/fast_message/resources/FastMessageRepository.h"
#include "screens_desktop/chat/show/fast_message/FastMessageListModel.h"

class ApiProvider;
class AppHotkeys;
class AppSession;
#include "screens_desktop/chat/show/DChatShowController.h"
class DbService;
class Feedback;

// What the quick-replies panel works with; null members mean the application's own (the store
// under "db", AppController, the registered feedback and REST client, the host's hotkey
// plug-in). `siteOfWidget` names the site of a chat widget; by default the client set-up of
// the signed-in operator answers.
struct FastMessageDependencies {
    DbService* store = nullptr;
    AppSession* session = nullptr;
    Feedback* feedback = nullptr;
    ApiProvider* api = nullptr;
    AppHotkeys* hotkeys = nullptr;
    std::function<QString(qint64 widgetId)> siteOfWidget;
};

// The quick-replies panel of one open chat: the chat's replies filtered by the composer's text,
// the highlighted row moved by the application's Up and Down keys, Escape to leave the editor
// or close the panel, and creating, editing and deleting replies through the REST API.
//
// It lives while the panel is shown and is registered under the chat's key, so that the
// composer's Enter finds the panel of its own chat and never another chat's. The list shown
// changes only by the operator's own edits here; the live store learns of them through the
// realtime source and the next opening of the panel shows them.
class PARLORA_APP_EXPORT FastMessageController : public QObject, public RegistryHooks {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the quick-replies panel")

    Q_PROPERTY(FastMessageListModel* fastMessages READ fastMessages CONSTANT)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredIndexChanged)
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY editChanged)
    Q_PROPERTY(bool editsExisting READ editsExisting NOTIFY editChanged)
    Q_PROPERTY(QString editText READ editText WRITE setEditText NOTIFY editTextChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString selectedFastMessageType READ selectedFastMessageType NOTIFY
                   selectedFastMessageTypeChanged)
    Q_PROPERTY(QString selectedTypeName READ selectedTypeName NOTIFY selectedFastMessageTypeChanged)
    Q_PROPERTY(QStringList typeNames READ typeNames CONSTANT)
    Q_PROPERTY(bool scopeMenuOpen READ scopeMenuOpen NOTIFY scopeMenuOpenChanged)
    Q_PROPERTY(bool hasReplies READ hasReplies CONSTANT)

public:
    // Rows are 37 high with a 1-high separator.
    static constexpr int kRowHeight = 37;
    static constexpr int kRowStride = 38;

    struct ScopeOption {
        QString hash;  // "all", "site" or "me"
        qint64 type = 0;
        QString name;
        std::optional<qint64> siteId;
    };

    FastMessageController(DChatShowController* chatShowController,
                          const FastMessageDependencies& dependencies = {},
                          QObject* parent = nullptr);
    ~FastMessageController() override;

    // The panel of the pane's chat: the one registered under the chat's key, else a new one
    // registered there and started.
    static FastMessageController* forChat(DChatShowController* chatShowController,
                                          const FastMessageDependencies& dependencies = {});
    // The panel of a chat, or null while it has none.
    static FastMessageController* find(const QString& chatKey);
    // The panel left the screen: its controller is removed from the registry and closed.
    static void release(const QString& chatKey);

    // Takes the chat's replies, follows the composer's text and registers the hotkeys.
    void onInit() override;
    // Removes this panel's hotkeys and stops following the composer.
    void onClose() override;

    FastMessageListModel* fastMessages() const { return m_fastMessages; }
    const QList<fire::FireFastMessage>& allFastMessages() const { return m_allFastMessages; }
    int hoveredIndex() const { return m_hoveredIndex; }
    bool isEdit() const { return m_isEdit; }
    bool editsExisting() const { return m_editFastMessage && m_editFastMessage->id(); }
    const std::optional<api::FastMessage>& editFastMessage() const { return m_editFastMessage; }
    const QString& editText() const { return m_editText; }
    void setEditText(const QString& text);
    bool saving() const { return m_saving; }
    const QString& selectedFastMessageType() const { return m_selectedFastMessageType; }
    QString selectedTypeName() const;
    QStringList typeNames() const;
    QList<ScopeOption> scopeOptions() const;
    bool scopeMenuOpen() const { return m_scopeMenuOpen; }
    bool hasReplies() const { return !m_allFastMessages.isEmpty(); }
    const QList<QUuid>& hotkeyIds() const { return m_hotkeyIds; }

    // Where the list's scroll offset goes so that row `index` is in view (the offset itself
    // when it already is).
    static qreal scrollOffsetFor(int index, qreal offset, qreal viewportHeight);
    Q_INVOKABLE qreal scrollOffset(int index, qreal offset, qreal viewportHeight) const {
        return scrollOffsetFor(index, offset, viewportHeight);
    }

    // The composer's text changed.
    void filter(const QString& inputText);

    Q_INVOKABLE void hover(int row);
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void moveDown();
    Q_INVOKABLE void escape();
    // Puts the highlighted reply into the input and closes the panel; false when no row is
    // highlighted (nothing happens then).
    Q_INVOKABLE bool pickHovered();
    // A click on a row.
    Q_INVOKABLE void select(int row);

    Q_INVOKABLE void clickCreate();
    Q_INVOKABLE void clickEdit(int row);
    Q_INVOKABLE void openScopeMenu();
    Q_INVOKABLE void closeScopeMenu();
    // The scope chosen by its position in typeNames(); ignored while nothing is being created.
    Q_INVOKABLE void updatedType(int option);
    Q_INVOKABLE void clickSave();
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void remove(int row);

    QCoro::Task<> createMessage();
    QCoro::Task<> updateMessage();
    QCoro::Task<> deleteMessage(qint64 key);

signals:
    void hoveredIndexChanged();
    void editChanged();
    void editTextChanged();
    void savingChanged();
    void selectedFastMessageTypeChanged();
    void scopeMenuOpenChanged();
    // The arrows moved the highlight: the list brings that row into view.
    void scrollToHovered();
    // The editor takes the keyboard focus.
    void focusEditor();

private:
    void setHoveredIndex(int index);
    void clampHovered();
    void setEdit(std::optional<api::FastMessage> reply);
    void setSaving(bool saving);
    void setScopeMenuOpen(bool open);
    Feedback* feedback() const;
    QString chatKey() const;

    QPointer<DChatShowController> m_chatShowController;
    QPointer<DbService> m_store;
    AppSession* m_session;
    QPointer<Feedback> m_feedback;
    QPointer<AppHotkeys> m_hotkeys;
    std::function<QString(qint64)> m_siteOfWidget;
    FastMessageRepository m_repository;
    FastMessageListModel* m_fastMessages;
    QList<fire::FireFastMessage> m_allFastMessages;
    QList<QUuid> m_hotkeyIds;
    QMetaObject::Connection m_inputConnection;
    int m_hoveredIndex = 0;
    bool m_isEdit = false;
    bool m_saving = false;
    bool m_scopeMenuOpen = false;
    bool m_closed = false;
    QString m_selectedFastMessageType = QStringLiteral("all");
    std::optional<api::FastMessage> m_editFastMessage;
    QString m_editText;
};

// The quick-replies panels as QML reaches them (singleton `FastMessageControllers`, no state).
class PARLORA_APP_EXPORT FastMessageControllers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The panel over a conversation, on the conversation's store and signed-in state.
    Q_INVOKABLE static FastMessageController* open(DChatShowController* chatShowController);
    Q_INVOKABLE static void release(const QString& chatKey) {
        FastMessageController::release(chatKey);
    }
    // The composer's Enter while the panel is open; nothing happens without a panel or a row.
    Q_INVOKABLE static bool pick(const QString& chatKey) {
        FastMessageController* panel = FastMessageController::find(chatKey);
        return panel && panel->pickHovered();
    }
};
