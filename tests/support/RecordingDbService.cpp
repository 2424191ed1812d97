/*
 * Every operation turns its arguments into one text line and passes it to step(), which logs it
 * and then waits, throws or completes as the test has set. QCoro tasks start at once, so the line
 * is in the log as soon as the operation is called, even before its result is awaited. The message
 * listeners are also kept here, for the test to call, until their chat is left.
 */
#include "support/RecordingDbService.h"

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace {

QString dump(const Json& value) {
    return QString::fromStdString(value.dump());
}

}  // namespace

// The call is logged first, so held and failing operations show up in the log too. An empty line
// logs the bare operation name, without a trailing space.
QCoro::Task<> RecordingDbService::step(QString operation, QString line) {
    calls << (line.isEmpty() ? operation : operation + u' ' + line);
    // One release() resumes every step waiting at that moment. The name stays in the held set, so
    // a later call of the same operation waits for another release().
    if (held.contains(operation)) {
        ++m_waiting;
        co_await qCoro(this, &RecordingDbService::released);
        --m_waiting;
    }
    // Looked up after the wait, so a test can hold an operation, mark it as failing while it
    // waits, and then release it into the error.
    if (failing.contains(operation))
        throw std::runtime_error(operation.toStdString() + " failed");
}

QCoro::Task<> RecordingDbService::sendMessage(QString chatKey, Json message,
                                              std::optional<QString> messageKey) {
    // A new message logs as "sendMessage c1 {...}", an edit of m1 as "sendMessage c1 {...} edit
    // m1".
    auto work = step(QStringLiteral("sendMessage"),
                     chatKey + u' ' + dump(message) +
                         (messageKey ? QStringLiteral(" edit ") + *messageKey : QString()));
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::sendMessageRobot(QString chatKey, Json message) {
    auto work = step(QStringLiteral("sendMessageRobot"), chatKey + u' ' + dump(message));
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::updateChat(QString chatKey, Json fields) {
    auto work = step(QStringLiteral("updateChat"), chatKey + u' ' + dump(fields));
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::connectOperator(QString chatKey, QString userKey,
                                                  QStringList operators) {
    // Operators are joined without spaces, as in "connectOperator c1 u1 [a,b]"; an empty list
    // gives "[]".
    auto work = step(QStringLiteral("connectOperator"),
                     chatKey + u' ' + userKey + u' ' + u'[' + operators.join(u',') + u']');
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::disconnectOperator(QString chatKey, QString userKey,
                                                     QStringList operators) {
    auto work = step(QStringLiteral("disconnectOperator"),
                     chatKey + u' ' + userKey + u' ' + u'[' + operators.join(u',') + u']');
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::setChatStarted(QString chatKey) {
    auto work = step(QStringLiteral("setChatStarted"), chatKey);
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::joinChatChannel(QString chatKey) {
    auto work = step(QStringLiteral("joinChatChannel"), chatKey);
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::leaveChatChannel(QString chatKey) {
    // Leaving some other chat keeps the callbacks. They are dropped before step(), so they are
    // gone even while the leave is held or when it fails.
    if (chatKey == listenedChat) {
        created = {};
        updated = {};
        removed = {};
    }
    auto work = step(QStringLiteral("leaveChatChannel"), chatKey);
    co_await std::move(work);
}

QCoro::Task<OrderedMap<QString, fire::Message>> RecordingDbService::getChatMessages(
    QString chatKey, std::optional<QString> lastMessageId) {
    // The answer key and the logged line differ: for chat c1 and last id m5 the answer is looked
    // up under "c1@m5", while the log reads "getChatMessages c1 m5".
    const QString answerKey = lastMessageId ? chatKey + u'@' + *lastMessageId : chatKey;
    auto work = step(QStringLiteral("getChatMessages"),
                     lastMessageId ? chatKey + u' ' + *lastMessageId : chatKey);
    co_await std::move(work);
    // Read once the step is over, so an answer set while the load is held still counts. A key
    // without an answer gives an empty map.
    co_return messageAnswers.value(answerKey);
}

QCoro::Task<> RecordingDbService::onChatMessageCreated(QString chatKey, MessageCallback callback) {
    // The three listener operations share this one chat key, so the latest registration decides
    // which chat's leave clears them all. The callback is stored before step() and can be called
    // while the registration is still held.
    listenedChat = chatKey;
    created = std::move(callback);
    auto work = step(QStringLiteral("onChatMessageCreated"), chatKey);
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::onChatMessageUpdated(QString chatKey, MessageCallback callback) {
    listenedChat = chatKey;
    updated = std::move(callback);
    auto work = step(QStringLiteral("onChatMessageUpdated"), chatKey);
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::onChatMessageRemoved(QString chatKey,
                                                       MessageKeyCallback callback) {
    listenedChat = chatKey;
    removed = std::move(callback);
    auto work = step(QStringLiteral("onChatMessageRemoved"), chatKey);
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::updateMessagesStatus(QString chatKey, QStringList messageKeys) {
    auto work = step(QStringLiteral("updateMessagesStatus"),
                     chatKey + u' ' + u'[' + messageKeys.join(u',') + u']');
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::setLastMessageUnread(QString chatKey) {
    auto work = step(QStringLiteral("setLastMessageUnread"), chatKey);
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::sendPrinting(QString chatKey, QString userKey, Json typing) {
    auto work =
        step(QStringLiteral("sendPrinting"), chatKey + u' ' + userKey + u' ' + dump(typing));
    co_await std::move(work);
}

QCoro::Task<> RecordingDbService::removePrinting(QString chatKey, QString userKey) {
    auto work = step(QStringLiteral("removePrinting"), chatKey + u' ' + userKey);
    co_await std::move(work);
}
