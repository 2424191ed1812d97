#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>
#include <optional>

#include "core/crash/CrashReporter.h"
#include "core/crash/CrashUser.h"

// Sends each report as an event envelope to the crash-report service named by the DSN
// ("https://<public key>@<host>[/<path>]/<project id>"). Without a DSN nothing is sent; the
// guard has printed the error already.
class PARLORA_APP_EXPORT SentryCrashReporter final : public CrashReporter {
    Q_OBJECT

public:
    struct Options {
        QString dsn;
        double tracesSampleRate = 1.0;
        QString version;  // tagged as "release" and "version"
        QString build;    // tagged as "build"
    };

    // The parts of a DSN that a report needs.
    struct Dsn {
        QUrl envelopeUrl;  // <scheme>://<host>[:port][/<path>]/api/<project id>/envelope/
        QString publicKey;
    };
    static std::optional<Dsn> parseDsn(const QString& dsn);

    explicit SentryCrashReporter(Options options, QObject* parent = nullptr);

    // Who is signed in at the moment of a report; asked afresh for every report, so a report
    // after sign-out carries no user. Without a source reports carry no user.
    void setUserSource(std::function<std::optional<CrashUser>()> source);

    void capture(const QString& message, const QString& where) override;

    bool isConfigured() const { return m_dsn.has_value(); }

    // The envelope of one report: envelope header, item header and the event, one per line.
    QByteArray buildEnvelope(const QString& message, const QString& where, const QString& eventId,
                             const QDateTime& at) const;

signals:
    // A report went out (the service answered with a success status) or failed.
    void delivered(bool ok);

private:
    Options m_options;
    std::optional<Dsn> m_dsn;
    std::function<std::optional<CrashUser>()> m_userSource;
    QNetworkAccessManager m_network;
};
