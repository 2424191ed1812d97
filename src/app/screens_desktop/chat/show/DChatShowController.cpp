/*
 * Connects the input, the clipboard and the file dialog to the conversation logic of the base
 * class. The choices are made in free functions (key_rules, composer_rules, paste_items,
 * message_texts); the methods here gather the current state, ask one of them and carry out the
 * answer. Sending runs from sendEvent straight to sendFromScreen, or out through the askEmail
 * signal and back in by answerEmail. The edit message key is a shared switch: while it is not
 * empty, files are refused and a send counts as an edit.
 */
#include "screens_desktop/chat/show/DChatShowController.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>

#include "core/async/Detach.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "core/platform/FileSystemPaths.h"
#include "core/platform/PluginRegistry.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/time/TimeSource.h"
#include "core/util/date/Date.h"
#include "core/util/date/DatePattern.h"
#include "core/util/feedback/Feedback.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/models/AppData.h"
#include "screens_desktop/chat/show/ComposerRules.h"
#include "screens_desktop/chat/show/KeyRules.h"
#include "screens_desktop/chat/show/PasteItems.h"
#include "screens_desktop/chat/show/models/MessageTexts.h"

namespace {

// Falls back to the application's session when none is given. The result is empty when the
// session, its data or the user's key is absent, so callers need no null check.
QString operatorKeyOf(AppSession* session) {
    if (!session)
        session = AppController::to();
    const AppData* appData = session ? session->appData() : nullptr;
    return appData ? appData->user().key().value_or(QString()) : QString();
}

// Return and the keypad's Enter are one key for the rules, so the send mode holds for both.
key_rules::Key composerKeyOf(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return key_rules::Key::Enter;
        case Qt::Key_Up:
            return key_rules::Key::Up;
        case Qt::Key_Down:
            return key_rules::Key::Down;
        case Qt::Key_V:
            return key_rules::Key::V;
        default:
            return key_rules::Key::Other;
    }
}

}  // namespace

DChatShowController::DChatShowController(QString chatKey, bool autoJoin, Hooks hooks,
                                         const ChatShowDependencies& dependencies,
                                         KeyValueStore* store, QObject* parent)
    : ChatBaseShowController(std::move(chatKey), dependencies, parent)
    , m_hooks(std::move(hooks))
    , m_autoJoin(autoJoin)
    , m_time(dependencies.time ? *dependencies.time : TimeSource::system())
    , m_store(store ? store : Registry::instance().find<KeyValueStore>())
    , m_messageList(new ConversationMessagesModel(this)) {
    auto* source = messages();
    m_messageList->setStore(db(), operatorKeyOf(dependencies.session));
    m_messageList->setChat(chat());
    m_messageList->setDayLabel([this](const QString& day) { return dayLabel(day); });
    m_messageList->setSource(source, [source](const QString& key) { return source->message(key); });
    // setChat is called once above and again on each change, so the list follows the base
    // controller's chat.
    connect(this, &ChatBaseShowController::chatChanged, this,
            [this] { m_messageList->setChat(chat()); });
    connect(this, &ChatBaseShowController::commentTextChanged, this,
            &DChatShowController::applySlashRule);
}

DChatShowController::~DChatShowController() = default;

DChatShowController* DChatShowController::forChat(const QString& chatKey, bool autoJoin,
                                                  Hooks hooks,
                                                  const ChatShowDependencies& dependencies,
                                                  KeyValueStore* store) {
    // The lambda runs only when nothing is registered under this key. For a chat that already has
    // a controller, the autoJoin, hooks, dependencies and store of this call are ignored.
    return Registry::instance().findOrCreate<DChatShowController>(
        [&] {
            return new DChatShowController(chatKey, autoJoin, std::move(hooks), dependencies,
                                           store);
        },
        chatKey);
}

void DChatShowController::onInit() {
    if (m_store) {
        const QString stored = m_store->value(QString::fromLatin1(sendTypeKey)).toString();
        // Anything but the two known modes is ignored, so the default "enter" stays when nothing
        // usable is stored.
        if (stored == u"enter" || stored == u"ctrl_enter")
            m_sendType = stored;
    }
    detach(start(), "DChatShowController::start");
}

void DChatShowController::onClose() {
    close();
}

bool DChatShowController::joined() const {
    return chatController() && chatController()->checkUserIsJoined();
}

// An e-mail state that is not known counts as no e-mail, and without a visitor both flags are
// false.
bool DChatShowController::mailIcon() const {
    const auto& visitor = visitorUser();
    return composer_rules::showsMailIcon(visitor.has_value(), visitor && visitor->online(),
                                         visitor && visitor->hasEmail().value_or(false));
}

QStringList DChatShowController::typingLines() const {
    if (!chat())
        return {};
    message_texts::TypingInput input;
    input.userActivity = chat()->userActivity();
    input.userText = chat()->userText();
    input.ownKey = operatorKeyOf(nullptr);
    const qint64 widget = chat()->widgetId();
    // The guarded pointer makes a name lookup give an empty string once the service is gone.
    QPointer<DbService> store = db();
    input.nameOf = [store, widget](const QString& key) {
        return store ? store->getUserName(key, widget) : QString();
    };
    // There is no failure case: a key other than "typing" and "sending_file" gets the picture
    // text.
    input.translate = [](const QString& key) {
        if (key == u"typing")
            return LocaleKeys::typing();
        if (key == u"sending_file")
            return LocaleKeys::sendingFile();
        return LocaleKeys::sendingImage();
    };
    return message_texts::typingLines(input);
}

// The mode is written to the store even when it equals the current one, while sendTypeChanged goes
// out only on a real change.
void DChatShowController::saveSendType(const QString& mode) {
    if (mode != u"enter" && mode != u"ctrl_enter")
        return;
    if (m_sendType != mode) {
        m_sendType = mode;
        emit sendTypeChanged();
    }
    if (m_store)
        m_store->setValue(QString::fromLatin1(sendTypeKey), mode);
}

void DChatShowController::firstFrameDrawn() {
    if (!m_autoJoin || m_autoJoinDone)
        return;
    // Set before the join starts, so a second call while it runs does nothing.
    m_autoJoinDone = true;
    connectChatFromScreen();
}

// Splits Qt's modifier bits into single flags for the rules. A pressed Ctrl+V, for example, goes
// in as Key::V with control set and comes back as the number of Outcome::Paste.
int DChatShowController::keyOutcome(int key, int modifiers, bool pressed) const {
    key_rules::KeyInput input;
    input.key = composerKeyOf(key);
    input.down = pressed;
    input.shift = modifiers & Qt::ShiftModifier;
    input.control = modifiers & Qt::ControlModifier;
    input.alt = modifiers & Qt::AltModifier;
    input.meta = modifiers & Qt::MetaModifier;
    return int(key_rules::decide(input, m_sendType, showFastMessages()));
}

// Takes a snapshot of the edit state, visitor, text and attachments and lets composer_rules
// choose. AskEmail sends nothing yet; the send then waits for answerEmail.
void DChatShowController::sendEvent() {
    const auto& visitor = visitorUser();
    composer_rules::SendState state;
    state.editing = !editMessageKey().isEmpty();
    state.visitorKnown = visitor.has_value();
    state.visitorOnline = visitor && visitor->online();
    state.visitorHasEmail = visitor && visitor->hasEmail().value_or(false);
    state.text = commentText();
    state.hasAttachments = attachments()->count() > 0;
    switch (composer_rules::sendAction(state)) {
        case composer_rules::SendAction::Nothing:
            return;
        case composer_rules::SendAction::AskEmail:
            emit askEmail();
            return;
        case composer_rules::SendAction::Send:
            sendFromScreen();
            // The edit key is dropped only after the send, so it is still set when sendFromScreen
            // is called.
            if (state.editing)
                clearEditingMessage();
            return;
    }
}

void DChatShowController::answerEmail(bool mail) {
    if (!mail) {
        sendFromScreen();
        return;
    }
    QPointer<DChatShowController> self(this);
    // self is a parameter and not a capture: a coroutine keeps its parameters in its own frame,
    // while captures live in the lambda object, which is gone after this statement.
    detach(
        [](QPointer<DChatShowController> self) -> QCoro::Task<> {
            QPointer<Feedback> feedback = self->feedback();
            std::optional<LoaderHandle> loader;
            if (feedback)
                loader.emplace(feedback->screenLoader());
            auto mailing = self->sendEmail();
            const bool mailed = co_await mailing;
            // The loader is let go before the check, so it also ends when the controller was
            // closed or destroyed during the wait.
            loader.reset();
            if (!self || self->isClosed())
                co_return;
            // The answer still goes to the chat; a failed e-mail is said so.
            if (!mailed && feedback)
                feedback->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
            self->sendFromScreen();
        }(self),
        "DChatShowController::answerEmail");
}

// Only names the folder; paste_items::writeNewFile creates it when a picture is written.
QString DChatShowController::temporaryFolder() const {
    auto* plugins = Registry::instance().find<PluginRegistry>();
    auto* paths = plugins ? plugins->get<FileSystemPaths>() : nullptr;
    const QString base = paths ? paths->temporaryDirectory()
                               : QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return QDir(base).filePath(QStringLiteral("parlora_temp"));
}

void DChatShowController::checkPaste() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr)
        checkItemsFromPasteAndDrop(*data, true);
}

// Wraps the addresses as MIME data so that drops take the same path as pastes. A local object is
// enough, because the items are handled before the call returns.
void DChatShowController::dropUrls(const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    checkItemsFromPasteAndDrop(data, false);
}

void DChatShowController::checkItemsFromPasteAndDrop(const QMimeData& data, bool paste) {
    if (isClosed())
        return;
    const bool editing = !editMessageKey().isEmpty();
    const QString folder = temporaryFolder();
    for (const paste_items::Item& item : paste_items::fromMimeData(data)) {
        const auto decision = paste_items::decide(item, paste, editing);
        if (decision == paste_items::Decision::InsertText) {
            emit insertText(item.text);
            continue;
        }
        // Milliseconds scaled up, so the last three digits are 0: 1700000000123 becomes
        // 1700000000123000. Pictures pasted within one millisecond share the number, and the
        // suffix from writeNewFile keeps their names apart.
        const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
        if (const auto attachment = paste_items::toAttachment(item, decision, folder, micros))
            attachments()->append(*attachment);
    }
}

void DChatShowController::pickFiles(const QList<QUrl>& files) {
    if (!editMessageKey().isEmpty())
        return;
    for (const QUrl& url : files)
        if (const auto attachment = composer_rules::attachmentForPickedFile(url.toLocalFile()))
            attachments()->append(*attachment);
}

// Starts an edit with the message's text and no attachments. When the message is not found, both
// edit fields become empty, which means no edit, and the input is emptied too.
void DChatShowController::clickEditMessage(const QString& key) {
    const auto message = messages()->message(key);
    setEditMessageKey(message ? message->key().value_or(key) : QString());
    setEditMessageText(message ? message->text().value_or(QString()) : QString());
    attachments()->clear();
    setToEditText(editMessageText());
}

void DChatShowController::setToEditText(const QString& text) {
    setCommentText(text);
    emit editTextSet(text);
}

// Ends the edit but leaves the input's text alone; cancelEditMessage empties that as well.
void DChatShowController::clearEditingMessage() {
    setEditMessageKey(QString());
    setEditMessageText(QString());
}

void DChatShowController::cancelEditMessage() {
    clearEditingMessage();
    setToEditText(QString());
}

void DChatShowController::fastMessageSelect(const QString& text) {
    // A text change can run applySlashRule, which may change the panel's state, so the panel is
    // closed last.
    setToEditText(text);
    closeFastMessages();
}

QString DChatShowController::dayLabel(const QString& dayKey) const {
    return message_texts::dayPill(dayKey, DateContext::current(m_time));
}

QString DChatShowController::openedChatKey() const {
    return m_hooks.openedChatKey ? m_hooks.openedChatKey() : QString();
}

void DChatShowController::backToList() {
    // Calling an empty std::function throws, so a hook that was not given is skipped.
    if (m_hooks.onBack)
        m_hooks.onBack();
}

// The input is emptied whether or not an edit was under way.
void DChatShowController::onLeaved() {
    cancelEditMessage();
    closeFastMessages();
}

// No value from the rule leaves the panel as it is; false closes it.
void DChatShowController::applySlashRule() {
    if (const auto open =
            composer_rules::fastMessagesAfterTextChange(commentText(), showFastMessages()))
        setShowFastMessages(*open);
}
