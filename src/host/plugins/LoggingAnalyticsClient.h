#pragma once

#include "core/platform/AnalyticsClient.h"

// The analytics client on Linux, where the analytics service offers no desktop client: it
// writes what would be reported to the log (category "parlora.analytics"), attribute names
// only, never their values, and sends nothing.
class LoggingAnalyticsClient final : public AnalyticsClient {
    Q_OBJECT

public:
    using AnalyticsClient::AnalyticsClient;

    QCoro::Task<> activate(QString key) override;
    void setProfileId(const QString& id) override;
    void reportProfile(const QList<Attribute>& attributes) override;
    void reportEvent(const QString& name) override;

private:
    bool m_active = false;
};
