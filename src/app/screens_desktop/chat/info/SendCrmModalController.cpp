/*
 * Fills the fields of a CRM form from a chat's visitor, visit and messages, then sends them
 * through the chat controller. prefill() writes the values it has at once and suspends to read the
 * messages, which extend the lists of phones and e-mails. sendToCrm() starts send() without
 * waiting for it; send() has crmData() check the fields, holds m_sending up during the call and
 * ends in sent(), an error toast or a log line. The object may be destroyed while either coroutine
 * is suspended, so each tests its own QPointer before touching a member again.
 */
#include "screens_desktop/chat/info/SendCrmModalController.h"

#include <QLoggingCategory>

#include "core/async/Detach.h"
#include "core/language/LocaleKeys.h"
#include "core/util/feedback/Feedback.h"
#include "core/util/helpers/StringHelper.h"
#include "domains/chat/controllers/ChatController.h"

Q_LOGGING_CATEGORY(lcSendCrm, "parlora.chat.crm")

namespace {

// Returning on an equal value keeps two-way QML bindings from triggering each other endlessly. The
// field is stored before the signal, so a slot that reads the property gets the new value.
void assign(QString& field, const QString& value, SendCrmModalController* owner,
            void (SendCrmModalController::*changed)()) {
    if (field == value)
        return;
    field = value;
    emit(owner->*changed)();
}

}  // namespace

SendCrmModalController::SendCrmModalController(ChatController* chatController,
                                               std::optional<api::Visit> visit, Feedback* feedback,
                                               QObject* parent)
    : QObject(parent)
    , m_chatController(chatController)
    , m_visit(std::move(visit))
    , m_feedback(feedback) {}

// The QPointer turns null when its Feedback is destroyed, so the shared instance serves both then
// and when none was passed in.
Feedback* SendCrmModalController::feedback() const {
    return m_feedback ? m_feedback.data() : Feedback::instance();
}

void SendCrmModalController::setName(const QString& value) {
    assign(m_name, value, this, &SendCrmModalController::nameChanged);
}
void SendCrmModalController::setPhone(const QString& value) {
    assign(m_phone, value, this, &SendCrmModalController::phoneChanged);
}
void SendCrmModalController::setEmail(const QString& value) {
    assign(m_email, value, this, &SendCrmModalController::emailChanged);
}
void SendCrmModalController::setComment(const QString& value) {
    assign(m_comment, value, this, &SendCrmModalController::commentChanged);
}

void SendCrmModalController::setSending(bool sending) {
    if (m_sending == sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

// With found {B, C} and previous {A, B} the result is {B, C, A}: B keeps its earlier place and
// isn't repeated.
QStringList SendCrmModalController::withFoundFirst(const QStringList& found,
                                                   const QStringList& previous) {
    QStringList out;
    for (const QStringList* list : {&found, &previous})
        for (const QString& text : *list)
            if (!out.contains(text))
                out << text;
    return out;
}

std::optional<Json> SendCrmModalController::crmData(const QString& name, const QString& phone,
                                                    const QString& email, const QString& comment) {
    const QString n = name.trimmed(), p = phone.trimmed(), e = email.trimmed();
    // A comment alone is not enough to send. One filled contact field is: the blank ones then go
    // out as empty strings, not as missing keys.
    if (n.isEmpty() && p.isEmpty() && e.isEmpty())
        return std::nullopt;
    Json data = Json::object();
    data["name"] = n.toStdString();
    data["phone"] = p.toStdString();
    data["email"] = e.toStdString();
    data["comment"] = comment.toStdString();
    return data;
}

// Without a visitor nothing is filled, not even the contacts of the visit.
QCoro::Task<> SendCrmModalController::prefill() {
    QPointer<SendCrmModalController> self(this);
    ChatController* chat = m_chatController;
    if (!chat)
        co_return;
    const std::optional<fire::User> visitor = chat->getChatVisitor();
    if (!visitor)
        co_return;
    const QString visitorName = visitor->getUserName();
    if (!visitorName.isEmpty())
        setName(visitorName);
    if (m_visit && m_visit->phone() && !m_visit->phone()->isEmpty()) {
        setPhone(*m_visit->phone());
        // The visit's number starts the list, so numbers found in messages later go ahead of it.
        m_phones = {*m_visit->phone()};
        emit phonesChanged();
    }
    if (m_visit && m_visit->email() && !m_visit->email()->isEmpty()) {
        setEmail(*m_visit->email());
        m_emails = {*m_visit->email()};
        emit emailsChanged();
    }
    const QString visitorKey = visitor->key().value_or(QString());
    auto call = chat->getChatMessages();
    const OrderedMap<QString, fire::Message> messages = co_await std::move(call);
    // The dialog may have closed while the messages were read.
    if (!self)
        co_return;
    // The loop works on copies, so each list is announced at most once, not once per message.
    QStringList phones = m_phones, emails = m_emails;
    for (const auto& [key, message] : messages) {
        if (message.type() != MessageType::text || message.sender() != visitorKey)
            continue;
        const QString text = message.text().value_or(QString());
        // Each message's finds go before all earlier ones. From {V}, a message with A gives {A,
        // V}, and a next one with B and V gives {B, V, A}.
        if (const QStringList found = getPhonesFromText(text); !found.isEmpty())
            phones = withFoundFirst(found, phones);
        if (const QStringList found = getEmailsFromText(text); !found.isEmpty())
            emails = withFoundFirst(found, emails);
    }
    // Just the list changes here, not the phone field, so whatever the user typed while the
    // messages were read stays.
    if (phones != m_phones) {
        m_phones = phones;
        emit phonesChanged();
    }
    if (emails != m_emails) {
        m_emails = emails;
        emit emailsChanged();
    }
}

void SendCrmModalController::sendToCrm() {
    if (m_sending)
        return;
    detach(send(), "SendCrmModalController::send");
}

QCoro::Task<> SendCrmModalController::send() {
    QPointer<SendCrmModalController> self(this);
    // Held weakly because it is used again after the co_await, when the Feedback may be gone.
    QPointer<Feedback> toasts = feedback();
    // The fields are captured before the call starts, so edits made while it runs don't change
    // what is sent.
    const std::optional<Json> data = crmData(m_name, m_phone, m_email, m_comment);
    if (!data) {
        if (toasts)
            toasts->dToastError(LocaleKeys::error(), LocaleKeys::crmModalErrorInput());
        co_return;
    }
    ChatController* chat = m_chatController;
    // send() can be called without sendToCrm(), so it tests m_sending itself. No suspension lies
    // between this test and setSending(true), so a second call can't slip in between.
    if (!chat || m_sending)
        co_return;
    setSending(true);
    ChatActionOutcome outcome = ChatActionOutcome::NoAnswer;
    bool refused = false;
    {
        // The handle lives for this block alone and is released before a result toast is shown.
        LoaderHandle loader = toasts ? toasts->screenLoader() : LoaderHandle();
        try {
            auto call = chat->sendCrm(*data);
            outcome = co_await std::move(call);
        } catch (const ChatActionError&) {
            // Just noted here: the toast has to wait until the loader's block is left and the
            // dialog is known to exist.
            refused = true;
        } catch (...) {
            // Rethrowing skips the reset after the block. Without this one m_sending would stay
            // true and block every later send.
            if (self)
                self->setSending(false);
            throw;
        }
    }
    // A dialog closed during the call gets no toast, whatever the outcome was.
    if (!self)
        co_return;
    setSending(false);
    if (refused) {
        if (toasts)
            toasts->dToastError(LocaleKeys::sendError(), LocaleKeys::tryLater());
    } else if (outcome == ChatActionOutcome::Success) {
        // After this signal the code uses the local toasts and no member, which matters if a slot
        // closes the dialog and this object with it.
        emit sent();
        if (toasts)
            toasts->dToastSuccess(LocaleKeys::crmModalDialogSendedCrm());
    } else {
        qCInfo(lcSendCrm) << "no answer from the service: the dialog stays open";
    }
}
