/*
 * Reports the operator's presence and turns the answer into a DataResponse holding JSON. setOnline
 * awaits the provider, logs the time, then lets toDataResponse apply default-constructed outcome
 * rules and read the body with readPresence.
 */
#include "domains/user/resources/UserRepository.h"

#include <QDateTime>
#include <QLoggingCategory>

#include "core/http/OutcomeRules.h"
#include "core/time/TimeSource.h"
#include "core/util/records/JsonReader.h"
#include "core/util/records/RecordError.h"

Q_LOGGING_CATEGORY(lcPresence, "parlora.presence")

namespace {

// A null body gives an empty optional and an object is returned unchanged. Anything else, such as
// an array, throws a RecordError that names the kind found.
std::optional<Json> readPresence(const HttpAnswer& answer) {
    if (answer.body.is_null())
        return std::nullopt;
    if (!answer.body.is_object()) {
        throw RecordError(QStringLiteral("setOnline"), {}, QStringLiteral("an object"),
                          jsonKindName(&answer.body));
    }
    return answer.body;
}

}  // namespace

// A null time selects the system clock. A given one is kept as a bare pointer, so it must outlive
// the repository.
UserRepository::UserRepository(UserApiProvider provider, const TimeSource* time)
    : m_userApiProvider(std::move(provider)), m_time(time ? time : &TimeSource::system()) {}

QCoro::Task<DataResponse<Json>> UserRepository::setOnline(QString key, qint64 serviceId,
                                                          qint64 accountId) {
    const auto answer = co_await m_userApiProvider.setOnline(std::move(key), serviceId, accountId);
    qCInfo(lcPresence).noquote() << "setOnline"
                                 << QDateTime::fromMSecsSinceEpoch(m_time->nowMs())
                                        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    co_return toDataResponse<Json>(answer, OutcomeRules{}, readPresence);
}
