/*
 * Keeps the store in DbService in step with a realtime database and carries the operator's writes
 * back to it. init() makes the client, signs in and starts one load per collection; a load fills
 * the store and leaves listeners that call the store operations as data changes. Once all loads
 * are in, one pass classifies and counts the chats. The methods for messages and writes need the
 * client that init() made. Callbacks and coroutines can outlast a step, so registrations are held
 * in members, and a QPointer tells a resumed coroutine whether the service still exists.
 */
#include "core/infrastructure/firebase/service/FireDbService.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/async/Detach.h"
#include "core/config/AppConfig.h"
#include "core/crash/CrashGuard.h"
#include "core/infrastructure/firebase/client/CloudApp.h"
#include "core/infrastructure/firebase/client/DatabaseError.h"
#include "core/infrastructure/firebase/client/DatabasePath.h"
#include "core/infrastructure/firebase/service/ChatServerPayloads.h"
#include "core/time/TimeSource.h"
#include "core/util/libs/push_id/PushIdGenerator.h"
#include "core/util/memory/MemoryRelease.h"
#include "core/util/records/JsonNode.h"
#include "core/util/records/ParsedJson.h"
#include "core/util/records/ReadOrSkip.h"
#include "core/util/records/TextPool.h"
#include "domains/app/controllers/AppSession.h"
#include "domains/app/models/AppData.h"

Q_LOGGING_CATEGORY(lcFireDb, "parlora.firedb")

namespace {

// Paths below the account's node. kUserKeys and kQuickAnswers also name their collection in
// settle() and firstValue(), so both sides have to use the same constant.
const QString kUsers = QStringLiteral("users");
const QString kUserKeys = QStringLiteral("user-keys");
const QString kQuickAnswers = QStringLiteral("quick-answers");
const QString kChats = QStringLiteral("chats");
const QString kVisitors = QStringLiteral("visitors");
const QString kVisitorKeys = QStringLiteral("visitors-keys");

// The `ok` flag tells a real key "0" from text that is no number, since toLongLong() gives 0 for
// both: "12" gives 12, "0" gives 0, "abc" and an empty key give nothing.
std::optional<qint64> keyAsInteger(const QString& key) {
    bool ok = false;
    const qint64 value = key.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Entries that are not booleans are left out, while a false one is kept: {"a": true, "b": false,
// "c": 1} gives a and b. Anything but an object gives an empty map.
DbService::UserKeyMap userKeyMap(const Json& map) {
    DbService::UserKeyMap out;
    if (!map.is_object())
        return out;
    for (const auto& [key, value] : map.items())
        if (value.is_boolean())
            out.insert(QString::fromStdString(key), value.get<bool>());
    return out;
}

// A child read as a record, or skipped and logged when it cannot be read.
template <class R, class Key, class Read>
std::optional<R> readChild(const char* what, const Key& key, Read read) {
    return readOrSkip<R>(lcFireDb, what, key, std::move(read));
}

// Field maps, built outside the coroutines (GCC 12 cannot keep braced lists of string
// literals in a coroutine frame).
Json fields(const std::string& key, Json value) {
    Json out = Json::object();
    out[key] = std::move(value);
    return out;
}

// Builds on the shorter overload, so if a key is repeated the later value wins.
Json fields(const std::string& key1, Json value1, const std::string& key2, Json value2) {
    Json out = fields(key1, std::move(value1));
    out[key2] = std::move(value2);
    return out;
}

Json fields(const std::string& key1, Json value1, const std::string& key2, Json value2,
            const std::string& key3, Json value3) {
    Json out = fields(key1, std::move(value1), key2, std::move(value2));
    out[key3] = std::move(value3);
    return out;
}

}  // namespace

// Options given here take the place of those init() would derive from the default cloud
// application.
FireDbService::FireDbService(AppSession& session, TimeSource& time,
                             std::optional<DatabaseClientOptions> clientOptions, QObject* parent)
    : DbService(session, time, parent), m_clientOptions(std::move(clientOptions)) {}

FireDbService::~FireDbService() {
    // Listeners before the client that feeds them.
    closeChatMessageListeners();
    // The callbacks capture `this`, so the registrations go while the members they use still
    // exist; the client is destroyed only after this body has run.
    for (auto& kinds : m_collections)
        for (auto& registration : kinds) registration.reset();
}

QString FireDbService::path(const QString& relative) const {
    return database_path::child(m_servicePath, relative);
}

// An empty string while nobody is signed in or the signed-in user has no key. Outgoing messages
// carry it as their sender, and typing marks are filed under it.
QString FireDbService::operatorKey() const {
    const AppData* appData = session().appData();
    return appData ? appData->user().key().value_or(QString()) : QString();
}

// Decides in _load() whether visitors and their keys are loaded and listened to at all; without
// sign-in data the answer is no.
bool FireDbService::visitorsEnabled() const {
    const AppData* appData = session().appData();
    return appData && appData->user().onlineVisitorEnabled() == 1;
}

int FireDbService::collectionListenerCount() const {
    int count = 0;
    // Adds 0 or 1 per slot: an empty slot and one whose registration is no longer active both add
    // 0.
    for (const auto& kinds : m_collections)
        for (const auto& registration : kinds) count += registration && registration->isActive();
    return count;
}

// Counts listeners, not conversations: a chat with all three kinds open adds 3.
int FireDbService::messageListenerCount() const {
    return int(m_messageAdded.size() + m_messageChanged.size() + m_messageRemoved.size());
}

void FireDbService::startUnawaited(QCoro::Task<> work, const char* what) {
    detach(std::move(work), what);
}

// ---- sign-in and loads ----

QCoro::Task<> FireDbService::init(QString token) {
    // The service can be destroyed while a coroutine waits. The pointer is then null on
    // resumption, and nothing of `this` may be touched any more; the same guard recurs in the
    // coroutines below.
    QPointer<FireDbService> self(this);
    const AppData* appData = session().appData();
    if (!appData)
        throw std::runtime_error("nobody is signed in");
    DatabaseClientOptions options;
    if (m_clientOptions) {
        options = *m_clientOptions;
    } else {
        const CloudApp* app = CloudApp::defaultApp();
        if (!app)
            throw std::runtime_error("the realtime database's cloud application is not set up");
        options = DatabaseClientOptions::fromApp(*app, AppConfig::current());
    }
    // Checked for both sources of options and before the client is made, so a bad address fails
    // here and not in the first request.
    if (!options.databaseUrl.isValid() || options.databaseUrl.isEmpty())
        throw std::runtime_error("the realtime database's address is not configured");
    // The client works with the service's own time source, which therefore has to outlive it.
    options.time = &time();
    m_client = std::make_unique<DatabaseClient>(options);
    // Service 3 and account 15 give "services/3/accounts/15". Set before the loads start, because
    // path() puts it in front of whatever they read or listen to.
    m_servicePath = QStringLiteral("services/%1/accounts/%2")
                        .arg(appData->service().id())
                        .arg(appData->user().accountId());

    // The loads start only after the sign-in has succeeded; if it fails, the exception leaves
    // init() with no listener attached.
    auto signIn = m_client->auth().signInWithCustomToken(token);
    co_await signIn;
    if (!self)
        co_return;
    auto load = _load();
    co_await load;
}

QCoro::Task<> FireDbService::_load() {
    QPointer<FireDbService> self(this);
    // The large answers (the reads, then the listeners' first values) parse in the memory of
    // the ones before, and that memory goes back to the system once, when the whole load is
    // in: handed back between the parts, it would be taken again at once, page by page.
    std::exception_ptr failure;
    {
        const ParsedJson::KeepWarm warm;
        // Started together, in this order; they end in any order.
        std::vector<QCoro::Task<>> loads;
        loads.push_back(loadUsers());
        loads.push_back(loadUserKeys());
        loads.push_back(loadQuickReplies());
        loads.push_back(loadChats());
        if (visitorsEnabled()) {
            loads.push_back(loadVisitorKeys());
            loads.push_back(loadVisitors());
        }
        // Each load is awaited even after one has failed, so none is still running when the error
        // reaches the caller.
        for (auto& load : loads) {
            try {
                co_await std::move(load);
            } catch (...) {
                // Keeps the first failure in the order of the list, not of time: if the user keys
                // and the chats both fail, the caller sees the error of the user keys.
                if (!failure)
                    failure = std::current_exception();
            }
        }
    }
    // Stands after the block, because the memory is kept for reuse as long as `warm` exists.
    releaseFreedMemory();
    // Comes before m_loaded is set, so after a failed load the chats are not classified here and
    // the user key listeners go on skipping their recount.
    if (failure)
        std::rethrow_exception(failure);
    if (!self)
        co_return;
    // From here on a change of the user keys recounts at once. Those that came during the load
    // were only stored, and the pass below takes them all in together.
    m_loaded = true;
    checkCountAllChat();
}

// One read without a listener. The full path is built before the first wait.
QCoro::Task<ParsedJson> FireDbService::readOnce(QString relative) {
    auto read = m_client->getParsed(path(relative));
    ParsedJson value = co_await read;
    co_return value;
}

// The first outcome of a collection stands, whether first value, cancellation or timeout. A
// listener cancelled after its first value therefore does not turn a finished load into a failed
// one.
void FireDbService::settle(const QString& collection, const QString& error) {
    if (m_settled.contains(collection))
        return;
    // The outcome is recorded before the waiters are released, because firstValue() looks it up in
    // m_failed as soon as it resumes.
    m_settled.insert(collection);
    if (!error.isEmpty())
        m_failed.insert(collection, error);
    m_firstValueWaiters[collection].releaseAll(this);
}

QCoro::Task<> FireDbService::firstValue(QString collection) {
    QPointer<FireDbService> self(this);
    // The listener may have reported before anyone waits; then there is nothing to wait for and
    // only the outcome is checked.
    if (!m_settled.contains(collection)) {
        // The timer belongs to this block and is destroyed at its end, so once the wait is over it
        // cannot fire. If it fires first, it settles the collection as failed and thereby releases
        // the wait.
        std::unique_ptr<AbstractTimer> timer = time().createTimer();
        timer->setSingleShot(true);
        connect(timer.get(), &AbstractTimer::timeout, this, [this, collection] {
            settle(collection,
                   QStringLiteral("no first value within %1 s").arg(kFirstValueTimeoutMs / 1000));
        });
        timer->start(kFirstValueTimeoutMs);
        auto waiting = m_firstValueWaiters[collection].wait();
        co_await waiting;
    }
    if (!self)
        co_return;
    // A failed first value becomes an exception that names the collection, as in "user-keys: no
    // first value within ...", and through _load() it makes init() fail.
    if (m_failed.contains(collection))
        throw DatabaseError(
            DatabaseError::Kind::Network, 0,
            collection.toStdString() + ": " + m_failed.value(collection).toStdString());
}

// One registration per collection and kind of change. Callers pass the result of listen(), so on a
// repeated load the new listener exists before the assignment lets go of the old one.
void FireDbService::attach(Collection collection, Change change,
                           ListenerRegistration registration) {
    m_collections[collection][change] = std::move(registration);
}

QCoro::Task<> FireDbService::loadUsers() {
    // The read fills the store without events; the listeners attached afterwards go through the
    // store operations that fire them. Unlike the visitors, users already read are not filtered
    // out of the listener's first value.
    QPointer<FireDbService> self(this);
    {
        // The parsed answer goes as soon as its records are read.
        auto read = readOnce(kUsers);
        const ParsedJson value = co_await read;
        if (!self)
            co_return;
        const TextPool texts;
        if (value.root().isObject()) {
            // An upper bound: records that turn out unreadable are counted too.
            reserveUsers(qsizetype(value.root().size()));
            value.root().forEachEntry([&](const JsonNode& key, const JsonNode& child) {
                if (auto user = readChild<fire::User>("user", key.text(), [&] {
                        return fire::User::fromSnapshot(key, child, time());
                    }))
                    addUserWithoutEvents(*user);
            });
        }
    }
    ChildListener added;
    added.added = [this](const QString& key, const Json& child) {
        createUser(fire::User::fromSnapshot(key, child, time()));
    };
    attach(Users, Added, m_client->listen(path(kUsers), std::move(added)));
    // Keys whose latest change could not be read, so that the stored copy is behind the database.
    // Shared by the changed and removed callbacks, which live on after this coroutine has ended.
    auto stale = std::make_shared<QSet<QString>>();
    const auto update = [this, stale](const QString& key, const Json& child, const Json* members) {
        // Patching the stored user with just the changed members saves reading the whole record,
        // but is right only if that copy missed nothing. Say a change of the name cannot be read
        // and then one of the online state arrives: a patch would leave the old name for good. So
        // a stale key is read from the whole child, as is a user not stored or a change that
        // includes "key".
        const auto stored = members && !members->contains("key") && !stale->contains(key)
                                ? getUser(key)
                                : std::nullopt;
        try {
            const fire::User user = stored ? stored->patchedWith(JsonNode(*members), {}, time())
                                           : fire::User::fromSnapshot(key, child, time());
            stale->remove(key);
            updateUserData(user);
        } catch (const std::exception&) {
            // Covers a failure in reading and in storing alike. The error still goes on to the
            // caller of the callback; the mark makes the next change read the whole record.
            stale->insert(key);
            throw;
        }
    };
    ChildListener changed;
    // A change that comes without its list of members has nothing to patch with and is read whole.
    changed.changed = [update](const QString& key, const Json& child) {
        update(key, child, nullptr);
    };
    changed.changedMembers = [update](const QString& key, const Json& child, const Json& members) {
        update(key, child, &members);
    };
    attach(Users, Changed, m_client->listen(path(kUsers), std::move(changed)));
    ChildListener removed;
    removed.removed = [this, stale](const QString& key, const Json&) {
        // The mark goes with the user, so a later record under the same key starts without it.
        stale->remove(key);
        removeUser(key);
    };
    attach(Users, Removed, m_client->listen(path(kUsers), std::move(removed)));
}

QCoro::Task<> FireDbService::loadUserKeys() {
    // No first read: the load ends once the listener has reported the first value, so that
    // no chat is classified before the widgets' assignments are known.
    ChildListener added;
    // A new assignment can change which chats count as whose, hence the recount. During the load
    // it is left out, since _load() ends with one pass over everything.
    added.added = [this](const QString& key, const Json& child) {
        const auto widgetId = keyAsInteger(key);
        if (!widgetId)
            throw std::runtime_error("user keys under a widget id that is no number: " +
                                     key.toStdString());
        createUserKey(*widgetId, userKeyMap(child));
        if (m_loaded)
            checkCountAllChat();
    };
    // Either callback ends the wait in firstValue(): this one with success, the cancellation below
    // with its reason, which makes the load fail.
    added.ready = [this] {
        settle(kUserKeys);
    };
    added.cancelled = [this](const QString& reason) {
        settle(kUserKeys, reason);
    };
    attach(UserKeys, Added, m_client->listen(path(kUserKeys), std::move(added)));
    ChildListener changed;
    changed.changed = [this](const QString& key, const Json& child) {
        const auto widgetId = keyAsInteger(key);
        // Only widgets already stored are updated; a change under an unknown or non-numeric id is
        // dropped without an error.
        if (!widgetId || !userKeys().contains(*widgetId))
            return;
        updateUserKey(*widgetId, userKeyMap(child));
        if (m_loaded)
            checkCountAllChat();
    };
    attach(UserKeys, Changed, m_client->listen(path(kUserKeys), std::move(changed)));
    ChildListener removed;
    removed.removed = [this](const QString& key, const Json&) {
        if (const auto widgetId = keyAsInteger(key)) {
            removeUserKey(*widgetId);
            if (m_loaded)
                checkCountAllChat();
        }
    };
    attach(UserKeys, Removed, m_client->listen(path(kUserKeys), std::move(removed)));
    // Waits only after all three listeners are attached, so changes and removals are followed from
    // the start.
    auto first = firstValue(kUserKeys);
    co_await first;
}

QCoro::Task<> FireDbService::loadQuickReplies() {
    // Loads as loadUserKeys() does, from the listener's first value and with the same time limit,
    // but without a recount after a change.
    ChildListener added;
    added.added = [this](const QString& key, const Json& child) {
        const auto id = keyAsInteger(key);
        if (!id)
            throw std::runtime_error("quick reply under an id that is no number: " +
                                     key.toStdString());
        createFastMessage(*id, fire::FireFastMessage::fromSnapshot(key, child, time()));
    };
    added.ready = [this] {
        settle(kQuickAnswers);
    };
    added.cancelled = [this](const QString& reason) {
        settle(kQuickAnswers, reason);
    };
    attach(QuickAnswers, Added, m_client->listen(path(kQuickAnswers), std::move(added)));
    ChildListener changed;
    changed.changed = [this](const QString& key, const Json& child) {
        // An id that is no number is passed over here and on removal: the added callback refuses
        // such a key, so nothing is stored under it.
        if (const auto id = keyAsInteger(key))
            updateFastMessage(*id, fire::FireFastMessage::fromSnapshot(key, child, time()));
    };
    attach(QuickAnswers, Changed, m_client->listen(path(kQuickAnswers), std::move(changed)));
    ChildListener removed;
    removed.removed = [this](const QString& key, const Json&) {
        if (const auto id = keyAsInteger(key))
            removeFastMessage(*id);
    };
    attach(QuickAnswers, Removed, m_client->listen(path(kQuickAnswers), std::move(removed)));
    auto first = firstValue(kQuickAnswers);
    co_await first;
}

QCoro::Task<> FireDbService::loadChats() {
    QPointer<FireDbService> self(this);
    {
        // The parsed answer goes as soon as its records are read.
        auto read = readOnce(kChats);
        const ParsedJson value = co_await read;
        if (!self)
            co_return;
        const TextPool texts;
        if (value.root().isObject()) {
            reserveChats(qsizetype(value.root().size()));
            value.root().forEachEntry([&](const JsonNode& key, const JsonNode& child) {
                // A chat without an "apiId", or with a null one, is left out of the first read
                // without a log line, as is an entry that is no object.
                const auto apiId = child.isObject() ? child.find("apiId") : std::nullopt;
                if (!apiId || apiId->isNull())
                    return;
                if (auto chat = readChild<fire::FireChat>("chat", key.text(), [&] {
                        return fire::FireChat::fromSnapshot(key, child, time());
                    }))
                    addChatWithoutEvents(*chat);
            });
        }
    }
    ChildListener added;
    added.added = [this](const QString& key, const Json& child) {
        if (auto chat = readChild<fire::FireChat>(
                "chat", key, [&] { return fire::FireChat::fromSnapshot(key, child, time()); }))
            createChat(*chat);
    };
    attach(Chats, Added, m_client->listen(path(kChats), std::move(added)));
    // Same purpose as for the users: chats whose last change could not be read and whose stored
    // copy must not be patched.
    auto stale = std::make_shared<QSet<QString>>();
    const auto update = [this, stale](const QString& key, const Json& child, const Json* members) {
        // The stored chat serves as a base only if the changed members are known, "key" is not
        // among them and no earlier change was missed. Otherwise `stored` is empty and the whole
        // child is read.
        const auto stored = members && !members->contains("key") && !stale->contains(key)
                                ? getChat(key)
                                : std::nullopt;
        const auto chat = readChild<fire::FireChat>("chat", key, [&] {
            return stored ? stored->patchedWith(JsonNode(*members), {}, time())
                          : fire::FireChat::fromSnapshot(key, child, time());
        });
        // readChild() has already logged the failure, so unlike for the users nothing is thrown.
        // The stored chat stays as it was, and the mark makes the next change read the whole
        // record.
        if (!chat) {
            stale->insert(key);
            return;
        }
        stale->remove(key);
        updateChatData(*chat);
    };
    ChildListener changed;
    changed.changed = [update](const QString& key, const Json& child) {
        update(key, child, nullptr);
    };
    changed.changedMembers = [update](const QString& key, const Json& child, const Json& members) {
        update(key, child, &members);
    };
    attach(Chats, Changed, m_client->listen(path(kChats), std::move(changed)));
    ChildListener removed;
    removed.removed = [this, stale](const QString& key, const Json&) {
        stale->remove(key);
        removeChat(key);
    };
    attach(Chats, Removed, m_client->listen(path(kChats), std::move(removed)));
}

QCoro::Task<> FireDbService::loadVisitors() {
    QPointer<FireDbService> self(this);
    // The keys of the first read, shared with the callbacks below, which need them until the
    // listener's first value is through.
    auto known = std::make_shared<QSet<QString>>();
    {
        // The parsed answer goes as soon as its records are read.
        auto read = readOnce(kVisitors);
        const ParsedJson value = co_await read;
        if (!self)
            co_return;
        const TextPool texts;
        if (value.root().isObject()) {
            reserveVisitors(qsizetype(value.root().size()));
            value.root().forEachEntry([&](const JsonNode& key, const JsonNode& child) {
                const QString name = textOf(key.text());
                // Noted before the record is read, so that an unreadable visitor also counts as
                // known and is not tried again when the first value repeats it.
                known->insert(name);
                if (auto visitor = readChild<fire::Visitor>("visitor", name, [&] {
                        return fire::Visitor::fromSnapshot(key, child, time());
                    }))
                    addVisitorWithoutEvents(*visitor);
            });
        }
    }
    checkVisitorsCount();
    // Every visitor that appears after the first read is reported, however many arrive at
    // once; the first value repeats the ones read, which are skipped.
    ChildListener added;
    auto primed = std::make_shared<bool>(false);
    // If A and B were read and the first value brings A, B and C, only C is created: it appeared
    // between the read and the listener. After the first value the filter is off, so if A is
    // removed and comes back, it is created again.
    added.added = [this, known, primed](const QString& key, const Json& child) {
        if (!*primed && known->contains(key))
            return;
        createVisitor(fire::Visitor::fromSnapshot(key, child, time()));
    };
    added.ready = [known, primed] {
        *primed = true;
        // No longer consulted once `primed` is set, so the memory is given back.
        known->clear();
    };
    attach(Visitors, Added, m_client->listen(path(kVisitors), std::move(added)));
    ChildListener changed;
    changed.changed = [this](const QString& key, const Json& child) {
        updateVisitorData(fire::Visitor::fromSnapshot(key, child, time()));
    };
    attach(Visitors, Changed, m_client->listen(path(kVisitors), std::move(changed)));
    ChildListener removed;
    // The store keeps visitors under their API id, whichever way they arrived.
    removed.removed = [this](const QString& key, const Json& child) {
        // The removed child still carries its last value, and the API id is taken from it: a
        // visitor under the database key "v9" with API id 42 is removed as "42". Only if the
        // record cannot be read is the database key used.
        const auto visitor = readChild<fire::Visitor>("removed visitor", key, [&] {
            return fire::Visitor::fromSnapshot(key, child, time());
        });
        removeVisitor(visitor ? QString::number(visitor->apiVisitorId()) : key);
    };
    attach(Visitors, Removed, m_client->listen(path(kVisitors), std::move(removed)));
}

QCoro::Task<> FireDbService::loadVisitorKeys() {
    QPointer<FireDbService> self(this);
    auto read = readOnce(kVisitorKeys);
    const ParsedJson value = co_await read;
    if (!self)
        co_return;
    auto known = std::make_shared<QSet<QString>>();
    {
        const TextPool texts;
        value.root().forEachMember([&](std::string_view key, const JsonNode& child) {
            const QString name = textOf(key);
            // Noted before the check for an object, so an entry skipped here is skipped again when
            // the listener's first value repeats it.
            known->insert(name);
            if (!child.isObject()) {
                qCWarning(lcFireDb).noquote() << "visitor key skipped:" << name;
                return;
            }
            createVisitorKey(name, chat_server::textValues(child));
        });
    }
    ChildListener added;
    auto primed = std::make_shared<bool>(false);
    // The same filter as for the visitors: keys already read are passed over until the first value
    // is complete, and later additions all go through.
    added.added = [this, known, primed](const QString& key, const Json& child) {
        if (!*primed && known->contains(key))
            return;
        createVisitorKey(key, chat_server::textValues(JsonNode(child)));
    };
    added.ready = [known, primed] {
        *primed = true;
        known->clear();
    };
    attach(VisitorKeys, Added, m_client->listen(path(kVisitorKeys), std::move(added)));
    ChildListener changed;
    changed.changed = [this](const QString& key, const Json& child) {
        // A change does not create an entry: a key that is not stored is ignored.
        if (visitorKeys().contains(key))
            updateVisitorKey(key, chat_server::textValues(JsonNode(child)));
    };
    attach(VisitorKeys, Changed, m_client->listen(path(kVisitorKeys), std::move(changed)));
    ChildListener removed;
    removed.removed = [this](const QString& key, const Json&) {
        removeVisitorKey(key);
    };
    attach(VisitorKeys, Removed, m_client->listen(path(kVisitorKeys), std::move(removed)));
}

// ---- messages ----

QCoro::Task<OrderedMap<QString, fire::Message>> FireDbService::getChatMessages(
    QString chatKey, std::optional<QString>) {
    // The second parameter is not used: the chat's messages are read whole, whichever last message
    // the caller names.
    QPointer<FireDbService> self(this);
    if (!m_client)
        throw std::runtime_error("the database backend is not signed in");
    auto read = m_client->getParsed(path(QStringLiteral("chat-messages/") + chatKey));
    const ParsedJson value = co_await read;
    OrderedMap<QString, fire::Message> messages;
    // If the service was destroyed during the read, the caller still gets its messages, and the
    // system clock stands in for the service's time source.
    const TimeSource& clock = self ? self->time() : TimeSource::system();
    if (value.root().isObject())
        value.root().forEachEntry([&](const JsonNode& key, const JsonNode& child) {
            const QString name = textOf(key.text());
            if (auto message = readChild<fire::Message>("message", name, [&] {
                    return fire::Message::fromSnapshot(key, child, clock);
                }))
                messages.insert(name, *message);
        });
    co_return messages;
}

// Opening a conversation again replaces its listeners: the new one is attached before the old
// one goes, so the chat's stream stays open.
QCoro::Task<> FireDbService::onChatMessageCreated(QString chatKey, MessageCallback callback) {
    // Without a client there is nothing to listen to: an old entry is dropped and the call ends
    // quietly, where the reads and writes throw.
    if (!m_client) {
        m_messageAdded.erase(chatKey);
        co_return;
    }
    ChildListener listener;
    // Listens at the end of the chat, where new messages arrive; the conversation so far comes
    // from getChatMessages().
    listener.mode = ChildListener::Mode::LastChild;
    listener.added = [this, callback = std::move(callback)](const QString& key, const Json& child) {
        if (auto message = readChild<fire::Message>(
                "message", key, [&] { return fire::Message::fromSnapshot(key, child, time()); }))
            callback(*message);
    };
    m_messageAdded.insert_or_assign(
        chatKey,
        m_client->listen(path(QStringLiteral("chat-messages/") + chatKey), std::move(listener)));
}

QCoro::Task<> FireDbService::onChatMessageUpdated(QString chatKey, MessageCallback callback) {
    if (!m_client) {
        m_messageChanged.erase(chatKey);
        co_return;
    }
    // The whole chat, so that an older message's edit or read mark arrives too.
    ChildListener listener;
    listener.changed = [this, callback = std::move(callback)](const QString& key,
                                                              const Json& child) {
        if (auto message = readChild<fire::Message>(
                "message", key, [&] { return fire::Message::fromSnapshot(key, child, time()); }))
            callback(*message);
    };
    m_messageChanged.insert_or_assign(
        chatKey,
        m_client->listen(path(QStringLiteral("chat-messages/") + chatKey), std::move(listener)));
}

QCoro::Task<> FireDbService::onChatMessageRemoved(QString chatKey, MessageKeyCallback callback) {
    if (!m_client) {
        m_messageRemoved.erase(chatKey);
        co_return;
    }
    ChildListener listener;
    // Needs only the key, so no record is read and a message that could not be parsed is still
    // reported as removed.
    listener.removed = [callback = std::move(callback)](const QString& key, const Json&) {
        callback(key);
    };
    m_messageRemoved.insert_or_assign(
        chatKey,
        m_client->listen(path(QStringLiteral("chat-messages/") + chatKey), std::move(listener)));
}

QCoro::Task<> FireDbService::leaveChatChannel(QString chatKey) {
    closeChatMessageListeners(chatKey);
    co_return;
}

// With a key, closes that chat's three listeners; without one, those of all chats, as the
// destructor and removeListeners() need.
void FireDbService::closeChatMessageListeners(const std::optional<QString>& chatKey) {
    if (chatKey) {
        m_messageAdded.erase(*chatKey);
        m_messageChanged.erase(*chatKey);
        m_messageRemoved.erase(*chatKey);
        return;
    }
    m_messageAdded.clear();
    m_messageChanged.clear();
    m_messageRemoved.clear();
}

// ---- writes ----

QCoro::Task<> FireDbService::updateChat(QString chatKey, Json fields) {
    // Writes only the fields named. A name may be a path: "lastMessage/status" changes that one
    // entry and leaves the rest of "lastMessage" alone.
    if (!m_client)
        throw std::runtime_error("the database backend is not signed in");
    // A status already travels as its wire name.
    auto write = m_client->update(path(QStringLiteral("chats/") + chatKey), std::move(fields));
    co_await write;
}

// The new list is computed from `current` alone, with the key and direction captured by value, so
// the function gives the right result for whatever list it is handed.
QCoro::Task<> FireDbService::writeOperators(QString chatKey, QString userKey, bool join) {
    if (!m_client)
        throw std::runtime_error("the database backend is not signed in");
    // Against the list as stored now, written only if nobody changed it meanwhile: two
    // operators joining at once keep each other.
    auto write = m_client->setConditionally(
        path(QStringLiteral("chats/") + chatKey + QStringLiteral("/operators")),
        [key = userKey.toStdString(), join](const Json& current) -> std::optional<Json> {
            // Stays empty if the chat has no operators yet. A sparse list such as {"0": "a", "2":
            // "c"} becomes ["a", "c"].
            Json list = Json::array();
            if (current.is_array())
                list = current;
            else if (current.is_object())  // the database returns sparse lists as maps
                for (const auto& [index, value] : current.items()) list.push_back(value);
            // The key is taken out first and then appended on a join, so joining twice leaves one
            // entry: ["a", "b"] with "a" joining gives ["b", "a"]. Leaving without being in the
            // list changes nothing.
            Json next = Json::array();
            for (const auto& entry : list)
                if (!(entry.is_string() && entry.get<std::string>() == key))
                    next.push_back(entry);
            if (join)
                next.push_back(key);
            return next;
        });
    co_await write;
}

QCoro::Task<> FireDbService::connectOperator(QString chatKey, QString userKey, QStringList) {
    // The list passed by the caller is ignored in favour of the stored one. The message follows
    // only after the write has succeeded, so a failed join is not announced.
    auto write = writeOperators(chatKey, userKey, true);
    co_await write;
    // sendMessage() fills in the sender, which is the signed-in operator even if `userKey` names
    // someone else.
    Json joined = fields("type", "joined");
    auto send = sendMessage(std::move(chatKey), std::move(joined));
    co_await send;
}

QCoro::Task<> FireDbService::disconnectOperator(QString chatKey, QString userKey, QStringList) {
    // As on joining, the list is written first and a failure keeps the "left" message from being
    // sent.
    auto write = writeOperators(chatKey, userKey, false);
    co_await write;
    Json left = fields("type", "left");
    auto send = sendMessage(std::move(chatKey), std::move(left));
    co_await send;
}

QCoro::Task<> FireDbService::setChatStarted(QString chatKey) {
    if (!m_client)
        throw std::runtime_error("the database backend is not signed in");
    // The database puts in its own time when it writes, so the start does not depend on this
    // computer's clock.
    auto write = m_client->set(
        path(QStringLiteral("chats/") + chatKey + QStringLiteral("/startedAt")), serverTimestamp());
    co_await write;
}

QCoro::Task<> FireDbService::sendMessage(QString chatKey, Json message,
                                         std::optional<QString> messageKey) {
    // A given key means an edit of that message; without one a new key is generated and the
    // message is created.
    const bool isUpdate = messageKey.has_value();
    QString key = messageKey ? *messageKey : generatePushId();
    // Fields cannot be set by name on an array or a plain value, so anything but an object is
    // replaced by an empty one.
    if (!message.is_object())
        message = Json::object();
    // Sender and status are set here whatever the caller's map says.
    message["sender"] = operatorKey().toStdString();
    message["status"] = "sent";
    auto send = sendFire(std::move(chatKey), std::move(key), std::move(message), isUpdate);
    co_await send;
}

QCoro::Task<> FireDbService::sendMessageRobot(QString chatKey, Json message) {
    const auto chat = getChat(chatKey);
    if (!message.is_object())
        message = Json::object();
    // The type also steers createMessage(), which leaves the chat's last message and unread count
    // alone for system messages.
    message["type"] = "system";
    // The sender stays null if the chat is not in the store or has no robot.
    message["sender"] = nullptr;
    if (chat && chat->robot())
        message["sender"] = chat->robot()->toStdString();
    message["status"] = "sent";
    QString key = generatePushId();
    auto send = sendFire(std::move(chatKey), std::move(key), std::move(message));
    co_await send;
}

QCoro::Task<> FireDbService::createMessage(QString chatKey, QString messageKey, Json message) {
    QPointer<FireDbService> self(this);
    if (!m_client)
        throw std::runtime_error("the database backend is not signed in");
    message["sentAt"] = serverTimestamp();
    // Passes a copy, because the same map is used again below for the chat's last message.
    auto write = m_client->update(
        path(QStringLiteral("chat-messages/") + chatKey + u'/' + messageKey), message);
    co_await write;
    if (!self)
        co_return;
    const bool system = message.contains("type") && message["type"] == "system";
    if (system)
        co_return;
    // Added only after the message itself was written, so it goes just into the copy in the chat.
    // updateLastMessageIfLatest() compares this key to see whether an edited message is the
    // latest.
    message["key"] = messageKey.toStdString();
    // Not awaited: the message is already stored, so the sender neither waits for this write nor
    // fails with it. It also resets the unread count and marks the chat as needing no answer.
    startUnawaited(updateChat(chatKey, fields("lastMessage", std::move(message), "unreadCount", 0,
                                              "noAnswerRequired", true)),
                   "lastMessage after a new message");
}

QCoro::Task<> FireDbService::updateMessage(QString chatKey, QString messageKey, Json message) {
    QPointer<FireDbService> self(this);
    if (!m_client)
        throw std::runtime_error("the database backend is not signed in");
    const QString messagePath =
        path(QStringLiteral("chat-messages/") + chatKey + u'/' + messageKey);
    // Read before the write, because the stored time of sending has to go into the edited map.
    auto read = m_client->get(messagePath);
    const Json stored = co_await read;
    if (!self)
        co_return;
    // An edit keeps the time the message was sent.
    if (stored.is_object() && stored.contains("sentAt"))
        message["sentAt"] = stored["sentAt"];
    message["editedAt"] = serverTimestamp();
    auto write = m_client->update(messagePath, message);
    co_await write;
    if (!self)
        co_return;
    // Runs on its own, as after a new message: the edit is complete without it.
    startUnawaited(updateLastMessageIfLatest(chatKey, messageKey, std::move(message)),
                   "lastMessage after an edit");
}

QCoro::Task<> FireDbService::updateLastMessageIfLatest(QString chatKey, QString messageKey,
                                                       Json message) {
    QPointer<FireDbService> self(this);
    try {
        auto read = m_client->get(path(QStringLiteral("chats/") + chatKey));
        const Json chat = co_await read;
        if (!self || !chat.is_object() || !chat.contains("lastMessage"))
            co_return;
        // Only the latest message is mirrored in the chat. If m3 is edited while the chat's last
        // message is m5, nothing is written.
        const Json& last = chat["lastMessage"];
        if (!last.is_object() || !last.contains("key") || last["key"] != messageKey.toStdString())
            co_return;
        // Replaces the whole "lastMessage", so the key has to be put back in, or the next edit
        // would no longer recognise the message.
        message["key"] = messageKey.toStdString();
        auto write = updateChat(chatKey, fields("lastMessage", std::move(message)));
        co_await write;
    } catch (const std::exception& error) {
        qCInfo(lcFireDb) << "the chat's last message was not rewritten after an edit:"
                         << error.what();
    }
}

QCoro::Task<> FireDbService::updateMessagesStatus(QString chatKey, QStringList messageKeys) {
    if (!m_client)
        throw std::runtime_error("the database backend is not signed in");
    // One write for all messages: keys m1 and m2 give {"m1/status": "read", "m2/status": "read"},
    // and the other fields of each message stay as they are.
    Json update = Json::object();
    for (const QString& key : std::as_const(messageKeys))
        update[key.toStdString() + "/status"] = "read";
    auto write =
        m_client->update(path(QStringLiteral("chat-messages/") + chatKey), std::move(update));
    co_await write;
}

QCoro::Task<> FireDbService::setLastMessageUnread(QString chatKey) {
    // Marks the last message as read and sets the unread count to 0. The path form keeps the
    // message's text, sender and key.
    auto write =
        updateChat(std::move(chatKey), fields("lastMessage/status", "read", "unreadCount", 0));
    co_await write;
}

QCoro::Task<> FireDbService::sendPrinting(QString chatKey, QString, Json typing) {
    const std::string me = operatorKey().toStdString();
    Json update = Json::object();
    // A missing type becomes null, and writing null removes the operator's activity entry.
    const Json type = typing.is_object() && typing.contains("type") ? typing["type"] : Json();
    const Json text = typing.is_object() && typing.contains("message") ? typing["message"] : Json();
    // The text is sent only for the type "text" and when not empty; otherwise the entry in
    // "userText" is not touched and only the activity changes.
    if (type == "text" && text.is_string() && !text.get<std::string>().empty())
        update["userText/" + me] = text;
    update["userActivity/" + me] = type;
    auto write = updateChat(std::move(chatKey), std::move(update));
    co_await write;
}

QCoro::Task<> FireDbService::removePrinting(QString chatKey, QString) {
    // Both entries are filed under the signed-in operator, as sendPrinting() writes them, not
    // under the key passed in. The nulls remove them in a single write.
    const std::string me = operatorKey().toStdString();
    auto write = updateChat(std::move(chatKey),
                            fields("userText/" + me, nullptr, "userActivity/" + me, nullptr));
    co_await write;
}

QCoro::Task<> FireDbService::updateUser(QString userKey, Json fields) {
    if (!m_client)
        throw std::runtime_error("the database backend is not signed in");
    auto write = m_client->update(path(QStringLiteral("users/") + userKey), std::move(fields));
    co_await write;
}

// ---- teardown ----

QCoro::Task<> FireDbService::removeListeners() {
    // Without a registration for added chats the call does nothing and logs nothing.
    if (!m_collections[Chats][Added])
        co_return;
    qCInfo(lcFireDb) << "listeners removed";
    // Cancelled registrations stay in their slots until attach() replaces them or the destructor
    // resets them, which is why collectionListenerCount() asks whether each one is active.
    for (auto& kinds : m_collections)
        for (auto& registration : kinds)
            if (registration)
                registration->cancel();
    closeChatMessageListeners();
}

void FireDbService::onClose() {
    // The hook cannot wait, so the coroutine is started detached.
    detach(removeListeners(), "removeListeners");
}

QCoro::Task<> FireDbService::destroy() {
    // The common part goes first: it stops the timer of the waiting chats and forgets them, and
    // then the listeners are cancelled. The client is kept.
    auto common = DbService::destroy();
    co_await common;
    auto listeners = removeListeners();
    co_await listeners;
}
