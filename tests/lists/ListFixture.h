/*
 * Puts up the surroundings a list controller needs: clock, session, local HTTP server, provider
 * and feedback log. Constructing a Fixture also fills the process-wide Registry and Localization,
 * and its destructor clears the Registry, so tests declare the fixture before the controller and
 * the controller goes away first. A test scripts an answer on the server, drives the controller,
 * then reads back what was sent through filterOf and requestsTo. LogWatch serves the cases where a
 * log line is the sign to wait for.
 */
#pragma once

#include <QCoreApplication>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

#include "core/controllers/LanguageController.h"
#include "core/http/ApiProvider.h"
#include "core/language/Localization.h"
#include "core/registry/Registry.h"
#include "domains/app/models/AppData.h"
#include "support/FakeAppSession.h"
#include "support/FakeHttpServer.h"
#include "support/FeedbackLog.h"
#include "support/VirtualTime.h"

// A signed-in operator with two colleagues, a scripted REST server on the virtual clock and a
// feedback log, for the history and lead list tests. Texts are English; now is 5 March 2024,
// 12:00 in Moscow.
namespace list_fixture {

using Json = nlohmann::ordered_json;

inline api::User apiUser(qint64 id, std::optional<QString> key, const QString& name) {
    api::User::Data user;
    user.id = id;
    user.key = std::move(key);
    user.nameFull = name;
    return api::User(std::move(user));
}

// Collects the application's log lines while it lives.
class LogWatch {
public:
    LogWatch() {
        // The list is static and outlives each watch; without this, lines from an earlier watch
        // could satisfy saw().
        lines().clear();
        m_previous = qInstallMessageHandler(&LogWatch::collect);
    }
    ~LogWatch() { qInstallMessageHandler(m_previous); }
    bool saw(const QString& text) const {
        return std::any_of(lines().begin(), lines().end(),
                           [&](const QString& line) { return line.contains(text); });
    }

private:
    // Static because qInstallMessageHandler takes a plain function pointer, which cannot carry an
    // object.
    static QStringList& lines() {
        static QStringList seen;
        return seen;
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
        lines().append(message);
    }
    QtMessageHandler m_previous;
};

// Member order matters: the server keeps a pointer to `time`, so `time` is declared first and
// destroyed after it.
struct Fixture {
    VirtualTime time{QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toMSecsSinceEpoch()};
    FakeAppSession session;
    FakeHttpServer server;
    std::unique_ptr<ApiProvider> api;
    FeedbackLog* feedback = nullptr;

    Fixture() {
        Localization::install(QLocale(QStringLiteral("en_US")));
        Localization::instance()->setLocale(QStringLiteral("en_US"));
        Registry::instance()
            .put(std::make_unique<LanguageController>(
                QLocale(QLocale::English, QLocale::UnitedStates)))
            ->setDeviceLanguage();
        AppData::Data data;
        data.user = apiUser(1, QStringLiteral("op-me"), QStringLiteral("Anna Demo"));
        // User 2 has no realtime key, so only two of these three are offered as operators.
        data.users = {apiUser(1, QStringLiteral("op-me"), QStringLiteral("Anna Demo")),
                      apiUser(2, std::nullopt, QStringLiteral("No Key")),
                      apiUser(3, QStringLiteral("op-boris"), QStringLiteral("Boris Colleague"))};
        session.data = std::make_shared<const AppData>(std::move(data));
        server.setTimeSource(&time);
        if (server.listen()) {
            api = std::make_unique<ApiProvider>(server.baseUrl());
            api->setToken(QStringLiteral("secret-token"));
        }
        auto log = std::make_unique<FeedbackLog>();
        // The pointer is taken before the move; the Registry owns the log from then on, so
        // `feedback` is valid only until the Registry is cleared.
        feedback = log.get();
        Registry::instance().put<Feedback>(std::move(log));
    }
    ~Fixture() { Registry::instance().clear(); }

    // The "filter[...]" members of the n-th request to `path`, in order, decoded.
    QList<std::pair<QString, QString>> filterOf(const QByteArray& path, int n = -1) const {
        QList<RecordedRequest> matching;
        for (const auto& request : server.requests())
            if (request.path == path)
                matching.append(request);
        if (matching.isEmpty())
            return {};
        // A negative n counts from the end: with three requests, -1 gives index 2, the latest.
        const RecordedRequest& request = matching.at(n < 0 ? matching.size() + n : n);
        QList<std::pair<QString, QString>> items;
        // Items keep the order they were sent in, so tests can pick a filter by its position.
        for (const auto& [key, value] :
             QUrlQuery(QString::fromUtf8(request.query)).queryItems(QUrl::FullyDecoded))
            items.append({key, value});
        return items;
    }

    int requestsTo(const QByteArray& path) const {
        int n = 0;
        for (const auto& request : server.requests()) n += request.path == path;
        return n;
    }

    static void deliver() { QCoreApplication::processEvents(); }
};

}  // namespace list_fixture
