/*
 * Drives the quick-replies panel of one chat: a list that narrows with the input's text, and an
 * editor for the replies. Text changes in the chat controller reach filter, which refills the list
 * model from m_allFastMessages, read in onInit; a pick goes back through fastMessageSelect. The
 * editor works on one draft, m_editFastMessage: clickCreate or clickEdit sets it, setEditText and
 * updatedType change it, clickSave sends it and cancelEdit drops it. The repository calls are
 * coroutines that can outlast the controller, so they check for it after waiting.
 */
#include "screens_desktop/chat/show/fast_message/FastMessageController.h"

#include <QLoggingCategory>

#include "core/async/Detach.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/language/LocaleKeys.h"
#include "core/platform/AppHotkeys.h"
#include "core/platform/PluginRegistry.h"
#include "core/registry/Registry.h"
#include "core/util/feedback/Feedback.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/models/AppData.h"
#include "screens_desktop/chat/show/DChatShowController.h"

Q_LOGGING_CATEGORY(lcFastMessage, "parlora.chat.fast_message")

namespace {

// Empty when the app, its client data or the widget is not there; the scope name then simply lacks
// the site.
QString siteOfClientWidget(qint64 widgetId) {
    const AppController* app = AppController::to();
    const api::ChatClientResponse* client = app ? app->client() : nullptr;
    if (!client)
        return {};
    const api::ChatWidget* widget = client->chatWidgets().find(widgetId);
    return widget ? widget->site() : QString();
}

AppHotkeys* hostHotkeys() {
    const auto* plugins = Registry::instance().find<PluginRegistry>();
    return plugins ? plugins->get<AppHotkeys>() : nullptr;
}

AppSession* givenOrAppSession(AppSession* given) {
    return given ? given : AppController::to();
}

// Rebuilds the reply from a changed copy of its data. A null pointer leaves that part as it was; a
// scope replaces type and site together, so choosing one without a site clears an earlier site id.
api::FastMessage withChanges(const api::FastMessage& reply, const QString* message,
                             const FastMessageController::ScopeOption* scope) {
    api::FastMessage::Data data = reply.data();
    if (message)
        data.message = *message;
    if (scope) {
        data.type = scope->type;
        data.siteId = scope->siteId;
    }
    return api::FastMessage(std::move(data));
}

}  // namespace

FastMessageController::FastMessageController(DChatShowController* chatShowController,
                                             const FastMessageDependencies& dependencies,
                                             QObject* parent)
    : QObject(parent)
    , m_chatShowController(chatShowController)
    , m_store(dependencies.store ? dependencies.store
                                 : Registry::instance().find<DbService>(DbService::kRegistryTag))
    , m_session(givenOrAppSession(dependencies.session))
    , m_feedback(dependencies.feedback)
    , m_hotkeys(dependencies.hotkeys ? dependencies.hotkeys : hostHotkeys())
    , m_siteOfWidget(dependencies.siteOfWidget
                         ? dependencies.siteOfWidget
                         : std::function<QString(qint64)>(&siteOfClientWidget))
    , m_repository(dependencies.api)
    , m_fastMessages(new FastMessageListModel(this)) {}

FastMessageController::~FastMessageController() {
    onClose();
}

// Registered under the chat's own key, so each chat has its own panel state, and find and release
// reach it by that key.
FastMessageController* FastMessageController::forChat(DChatShowController* chatShowController,
                                                      const FastMessageDependencies& dependencies) {
    if (!chatShowController)
        return nullptr;
    return Registry::instance().findOrCreate<FastMessageController>(
        [&] { return new FastMessageController(chatShowController, dependencies); },
        chatShowController->chatKey());
}

FastMessageController* FastMessageController::find(const QString& chatKey) {
    return Registry::instance().find<FastMessageController>(chatKey);
}

void FastMessageController::release(const QString& chatKey) {
    Registry::instance().remove<FastMessageController>(chatKey, true);
}

QString FastMessageController::chatKey() const {
    return m_chatShowController ? m_chatShowController->chatKey() : QString();
}

Feedback* FastMessageController::feedback() const {
    return m_feedback ? m_feedback.data() : Feedback::instance();
}

// Loads the replies, then ties the panel to the input and the hotkeys. onClose undoes both ties,
// and a closed controller is not started again.
void FastMessageController::onInit() {
    if (m_closed)
        return;
    if (m_store && m_chatShowController && m_chatShowController->chat()) {
        const QList<fire::FireFastMessage> replies =
            m_store->getFastMessages(*m_chatShowController->chat());
        // Turns the stored order round, so the last reply comes first; createMessage likewise puts
        // a new one at the top.
        m_allFastMessages = QList<fire::FireFastMessage>(replies.rbegin(), replies.rend());
    }
    m_fastMessages->setRows(m_allFastMessages);
    if (m_chatShowController)
        m_inputConnection =
            connect(m_chatShowController, &ChatBaseShowController::commentTextChanged, this,
                    [this] { filter(m_chatShowController->commentText()); });
    if (m_hotkeys) {
        // Enter is not among these keys; key_rules::decide answers it with PickFastMessage while
        // the panel is open.
        const std::pair<int, void (FastMessageController::*)()> keys[] = {
            {Qt::Key_Escape, &FastMessageController::escape},
            {Qt::Key_Up, &FastMessageController::moveUp},
            {Qt::Key_Down, &FastMessageController::moveDown},
        };
        for (const auto& [key, action] : keys) {
            const QUuid id = QUuid::createUuid();
            QPointer<FastMessageController> self(this);
            // The host may still hold the callback when the controller is gone, so it goes through
            // the guarded pointer. The action is captured by initializer because a plain capture
            // of a structured binding is not allowed before C++20.
            m_hotkeys->registerHotkey(id, key, [self, action = action] {
                if (self)
                    (self->*action)();
            });
            m_hotkeyIds << id;
        }
    } else {
        qCWarning(lcFastMessage) << "no hotkey plug-in: the panel's keys are not available";
    }
}

void FastMessageController::onClose() {
    if (m_closed)
        return;
    // Set first, so the destructor's call after an earlier onClose does nothing.
    m_closed = true;
    if (m_hotkeys)
        for (const QUuid& id : std::as_const(m_hotkeyIds)) m_hotkeys->unregisterHotkey(id);
    m_hotkeyIds.clear();
    disconnect(m_inputConnection);
    setScopeMenuOpen(false);
}

// Drops the first slash and keeps the replies that begin with the rest, case included: "/hel"
// finds "hello" but not "Hello". An empty rest, as after a lone "/", shows the full list. The
// highlight returns to the first row, since the old index may mean another reply.
void FastMessageController::filter(const QString& inputText) {
    QString query = inputText;
    const qsizetype slash = query.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        query.remove(slash, 1);
    setHoveredIndex(0);
    QList<fire::FireFastMessage> shown;
    if (query.isEmpty()) {
        shown = m_allFastMessages;
    } else {
        for (const auto& reply : std::as_const(m_allFastMessages))
            if (reply.text().startsWith(query))
                shown << reply;
    }
    m_fastMessages->setRows(shown);
    // Closes the panel when ordinary text matches nothing. Text that starts with a slash keeps it
    // open with an empty list, and so does having no replies at all, which leaves room to create
    // one.
    if (shown.isEmpty() && !m_allFastMessages.isEmpty() && !inputText.isEmpty() &&
        !inputText.startsWith(QLatin1Char('/')) && m_chatShowController)
        m_chatShowController->closeFastMessages();
}

void FastMessageController::setHoveredIndex(int index) {
    if (m_hoveredIndex == index)
        return;
    m_hoveredIndex = index;
    emit hoveredIndexChanged();
}

// Brings the highlight back into the list after a removal: with index 2 and two rows left it
// becomes 1. For an empty list the upper bound is held at 0, because std::clamp needs a range that
// is not reversed.
void FastMessageController::clampHovered() {
    setHoveredIndex(std::clamp(m_hoveredIndex, 0, std::max(0, m_fastMessages->count() - 1)));
}

void FastMessageController::hover(int row) {
    if (row >= 0 && row < m_fastMessages->count())
        setHoveredIndex(row);
}

// The keys do not move the highlight while a reply is being edited. Unlike hover, a move also asks
// the view to scroll, as the new row may be out of sight.
void FastMessageController::moveUp() {
    if (m_isEdit || m_hoveredIndex <= 0)
        return;
    setHoveredIndex(m_hoveredIndex - 1);
    emit scrollToHovered();
}

void FastMessageController::moveDown() {
    if (m_isEdit || m_hoveredIndex >= m_fastMessages->count() - 1)
        return;
    setHoveredIndex(m_hoveredIndex + 1);
    emit scrollToHovered();
}

// Closes one layer per press, the innermost first: the scope menu, then the editor, then the
// panel.
void FastMessageController::escape() {
    if (m_scopeMenuOpen)
        closeScopeMenu();
    else if (m_isEdit)
        cancelEdit();
    else if (m_chatShowController)
        m_chatShowController->closeFastMessages();
}

// False tells the caller that nothing was put into the input, because a reply is being edited or
// no row is highlighted.
bool FastMessageController::pickHovered() {
    if (m_isEdit)
        return false;
    const auto reply = m_fastMessages->at(m_hoveredIndex);
    if (!reply || !m_chatShowController)
        return false;
    m_chatShowController->fastMessageSelect(reply->text());
    return true;
}

void FastMessageController::select(int row) {
    const auto reply = m_fastMessages->at(row);
    if (reply && m_chatShowController)
        m_chatShowController->fastMessageSelect(reply->text());
}

// Gives the smallest scroll that shows the row. With a stride of 50 and a height of 40, row 5
// spans 250 to 290; in a 200 high view at offset 0 the answer is 90. A row already in full view
// leaves the offset unchanged.
qreal FastMessageController::scrollOffsetFor(int index, qreal offset, qreal viewportHeight) {
    const qreal top = qreal(kRowStride) * index;
    const qreal bottom = top + kRowHeight;
    if (bottom > offset + viewportHeight)
        return bottom - viewportHeight;
    if (top < offset)
        return top;
    return offset;
}

// Built anew on each call, so the names follow the current chat and user. The order matters, as
// updatedType takes an index into this list. The first two share type 0 and differ by the site id.
QList<FastMessageController::ScopeOption> FastMessageController::scopeOptions() const {
    const auto chat = m_chatShowController ? m_chatShowController->chat() : std::nullopt;
    const QString site = chat ? m_siteOfWidget(chat->widgetId()) : QString();
    const AppData* appData = m_session ? m_session->appData() : nullptr;
    const QString me = appData ? appData->user().nameFull() : QString();
    const QString saveFor = QStringLiteral("Сохранить для ");
    return {
        {QStringLiteral("all"), 0, QStringLiteral("Сохранить для всех сайтов"), std::nullopt},
        {QStringLiteral("site"), 0, saveFor + site,
         chat ? std::optional<qint64>(chat->siteId()) : std::nullopt},
        {QStringLiteral("me"), 1, saveFor + me, std::nullopt},
    };
}

QStringList FastMessageController::typeNames() const {
    QStringList names;
    for (const auto& option : scopeOptions()) names << option.name;
    return names;
}

QString FastMessageController::selectedTypeName() const {
    for (const auto& option : scopeOptions())
        if (option.hash == m_selectedFastMessageType)
            return option.name;
    return {};
}

// The draft and the flag are both set before the signal, so listeners see them agree.
void FastMessageController::setEdit(std::optional<api::FastMessage> reply) {
    const bool edit = reply.has_value();
    m_editFastMessage = std::move(reply);
    m_isEdit = edit;
    emit editChanged();
}

void FastMessageController::setEditText(const QString& text) {
    // Done before the comparison below: a fresh draft needs the text even when the editor already
    // shows the same one.
    if (m_editFastMessage)
        m_editFastMessage = withChanges(*m_editFastMessage, &text, nullptr);
    if (m_editText == text)
        return;
    m_editText = text;
    emit editTextChanged();
}

void FastMessageController::setSaving(bool saving) {
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void FastMessageController::setScopeMenuOpen(bool open) {
    if (m_scopeMenuOpen == open)
        return;
    m_scopeMenuOpen = open;
    emit scopeMenuOpenChanged();
}

void FastMessageController::clickCreate() {
    api::FastMessage::Data data;
    data.type = 0;
    // The draft has to exist before setEditText, which writes into it. No id is set, and that is
    // what makes clickSave create a reply.
    setEdit(api::FastMessage(std::move(data)));
    setEditText(QString());
    emit focusEditor();
}

void FastMessageController::clickEdit(int row) {
    const auto reply = m_fastMessages->at(row);
    if (!reply)
        return;
    setEdit(api::FastMessage::fromFireMessage(*reply));
    setEditText(reply->text());
    emit focusEditor();
}

// The scope can be chosen only for a new reply; updateMessage sends just the id and the text.
void FastMessageController::openScopeMenu() {
    if (m_isEdit && !editsExisting())
        setScopeMenuOpen(true);
}

void FastMessageController::closeScopeMenu() {
    setScopeMenuOpen(false);
}

// The menu closes even when the choice is refused. The options are held in a local list because
// chosen refers into it.
void FastMessageController::updatedType(int option) {
    setScopeMenuOpen(false);
    const QList<ScopeOption> options = scopeOptions();
    if (!m_isEdit || !m_editFastMessage || editsExisting() || option < 0 ||
        option >= options.size())
        return;
    const ScopeOption& chosen = options.at(option);
    m_editFastMessage = withChanges(*m_editFastMessage, nullptr, &chosen);
    if (m_selectedFastMessageType != chosen.hash) {
        m_selectedFastMessageType = chosen.hash;
        emit selectedFastMessageTypeChanged();
    }
}

// The id decides between changing and creating. A click during a running save is ignored.
void FastMessageController::clickSave() {
    if (m_saving || !m_editFastMessage)
        return;
    if (m_editFastMessage->id())
        detach(updateMessage(), "FastMessageController::updateMessage");
    else
        detach(createMessage(), "FastMessageController::createMessage");
}

// Also runs after a successful save. The draft is dropped first, so emptying the text does not
// touch it, and the scope goes back to "all" for the next one.
void FastMessageController::cancelEdit() {
    setScopeMenuOpen(false);
    setEdit(std::nullopt);
    setEditText(QString());
    if (m_selectedFastMessageType != u"all") {
        m_selectedFastMessageType = QStringLiteral("all");
        emit selectedFastMessageTypeChanged();
    }
}

void FastMessageController::remove(int row) {
    const auto reply = m_fastMessages->at(row);
    if (reply && reply->key())
        detach(deleteMessage(*reply->key()), "FastMessageController::deleteMessage");
}

QCoro::Task<> FastMessageController::createMessage() {
    if (m_saving || !m_editFastMessage)
        co_return;
    // The controller can be destroyed during the wait, so self is checked before any member is
    // used again.
    QPointer<FastMessageController> self(this);
    QPointer<Feedback> toasts = feedback();
    setSaving(true);
    // A local copy lives in the coroutine's frame and so outlasts the controller if that goes away
    // during the call.
    FastMessageRepository repository = m_repository;
    auto call = repository.create(*m_editFastMessage);
    const DataResponse<api::FastMessage> answer = co_await std::move(call);
    if (!self)
        co_return;
    setSaving(false);
    if (answer.status == Status::Success) {
        if (answer.data)
            m_fastMessages->insertTop(fire::FireFastMessage::fromFastMessage(*answer.data));
        cancelEdit();
    } else if (answer.status == Status::Error && toasts) {
        toasts->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
    }
}

QCoro::Task<> FastMessageController::updateMessage() {
    if (m_saving || !m_editFastMessage || !m_editFastMessage->id())
        co_return;
    QPointer<FastMessageController> self(this);
    QPointer<Feedback> toasts = feedback();
    // The row must show what was sent, and the draft can still change during the wait, so a copy
    // is kept.
    const api::FastMessage edited = *m_editFastMessage;
    setSaving(true);
    FastMessageRepository repository = m_repository;
    auto call = repository.update(*edited.id(), edited.message());
    const DataResponse<bool> answer = co_await std::move(call);
    if (!self)
        co_return;
    setSaving(false);
    if (answer.status == Status::Success) {
        m_fastMessages->replace(fire::FireFastMessage::fromFastMessage(edited));
        cancelEdit();
    } else if (answer.status == Status::Error && toasts) {
        toasts->dToastError(LocaleKeys::error(), LocaleKeys::tryLater());
    }
}

QCoro::Task<> FastMessageController::deleteMessage(qint64 key) {
    QPointer<FastMessageController> self(this);
    QPointer<Feedback> toasts = feedback();
    FastMessageRepository repository = m_repository;
    auto call = repository.remove(key);
    const DataResponse<bool> answer = co_await std::move(call);
    if (!self)
        co_return;
    if (answer.status == Status::Success) {
        // Removed by key and not by row, because filtering may have moved the rows during the
        // wait.
        m_fastMessages->removeKey(key);
        clampHovered();
    } else if (answer.status == Status::Error && toasts) {
        toasts->dToastError(LocaleKeys::loadingError(), LocaleKeys::tryLater());
    }
}

// Passes on the chat controller's own service and session, so both work on the same data. They
// matter only when the panel's controller is first made; later calls return the registered one.
FastMessageController* FastMessageControllers::open(DChatShowController* chatShowController) {
    if (!chatShowController)
        return nullptr;
    FastMessageDependencies dependencies;
    dependencies.store = chatShowController->db();
    dependencies.session = chatShowController->session();
    auto* controller = FastMessageController::forChat(chatShowController, dependencies);
    // The registry owns it, never the QML engine.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}
