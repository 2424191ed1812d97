#pragma once

#include <QStringList>

#include <stdexcept>

#include "core/platform/PushMessaging.h"

// A push-messaging client with tokens and messages set by the test. `failing` makes every
// token request throw, as a client without a cloud core does.
class FakePushMessaging final : public PushMessaging {
    Q_OBJECT

public:
    std::optional<QString> device;
    std::optional<QString> messaging;
    std::optional<QVariantMap> initial;
    bool failing = false;
    // How many of the next core initialisations fail.
    int coreFailures = 0;
    QList<CloudOptions> coreInitializations;
    QStringList calls;

    QCoro::Task<> initializeCore(CloudOptions options) override {
        coreInitializations << options;
        if (coreFailures > 0) {
            --coreFailures;
            throw std::runtime_error("cloud core refused the options");
        }
        co_return;
    }
    QCoro::Task<std::optional<QString>> deviceToken() override {
        calls << QStringLiteral("deviceToken");
        if (failing)
            throw std::runtime_error("no cloud core");
        co_return device;
    }
    QCoro::Task<std::optional<QString>> messagingToken() override {
        calls << QStringLiteral("messagingToken");
        if (failing)
            throw std::runtime_error("no cloud core");
        co_return messaging;
    }
    QCoro::Task<std::optional<QVariantMap>> initialMessage() override {
        calls << QStringLiteral("initialMessage");
        co_return initial;
    }

    void open(const QVariantMap& data) { emit messageOpened(data); }
    void receive(const QVariantMap& data) { emit messageReceived(data); }
};
