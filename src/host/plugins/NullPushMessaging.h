#pragma once

#include "core/platform/PushMessaging.h"

// Linux has no push service for this application: no core to start, no tokens, no messages.
// Callers see "nothing there" and skip registration and removal.
class NullPushMessaging final : public PushMessaging {
    Q_OBJECT

public:
    using PushMessaging::PushMessaging;

    QCoro::Task<> initializeCore(CloudOptions) override { co_return; }
    QCoro::Task<std::optional<QString>> deviceToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> messagingToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QVariantMap>> initialMessage() override { co_return std::nullopt; }
};
