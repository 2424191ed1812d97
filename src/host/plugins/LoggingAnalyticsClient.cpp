/*
 * Logs analytics reports instead of sending them, once activation with a non-empty key has set the
 * active flag. Reports made before that are dropped, not kept for later.
 */
#include "plugins/LoggingAnalyticsClient.h"

#include <QLoggingCategory>

#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcAnalytics, "parlora.analytics", QtInfoMsg)

}  // namespace

QCoro::Task<> LoggingAnalyticsClient::activate(QString key) {
    // In a coroutine the exception is held by the task and reaches the caller when it awaits; the
    // active flag stays as it was.
    if (key.isEmpty())
        throw std::invalid_argument("analytics key is empty");
    m_active = true;
    qCInfo(lcAnalytics) << "Analytics active; events are logged, not sent";
    co_return;
}

void LoggingAnalyticsClient::setProfileId(const QString& id) {
    if (m_active)
        qCInfo(lcAnalytics).noquote() << "profile id" << id;
}

void LoggingAnalyticsClient::reportProfile(const QList<Attribute>& attributes) {
    if (!m_active)
        return;
    QStringList names;
    // An attribute of kind Name shows as a fixed placeholder, others by their own name.
    for (const auto& attribute : attributes)
        names << (attribute.kind == Attribute::Kind::Name ? QStringLiteral("<name>")
                                                          : attribute.name);
    qCInfo(lcAnalytics).noquote() << "profile" << names.join(QStringLiteral(", "));
}

void LoggingAnalyticsClient::reportEvent(const QString& name) {
    if (m_active)
        qCInfo(lcAnalytics).noquote() << "event" << name;
}
