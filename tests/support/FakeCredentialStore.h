#pragma once

#include <QMap>
#include <QString>

#include <functional>

#include "core/platform/CredentialStore.h"

// An in-memory credential store. `available = false` makes it behave like a desktop without
// a keyring: every call answers Unavailable and nothing is kept.
class FakeCredentialStore final : public CredentialStore {
public:
    QMap<QString, QString> values;
    bool available = true;
    int writes = 0;
    int removals = 0;
    // Called with every value written, before the write completes.
    std::function<void(const QString& key, const QString& value)> onWrite;

    QCoro::Task<Result> read(QString key) override {
        if (!available)
            co_return Result{Status::Unavailable, {}, QStringLiteral("no keyring")};
        if (!values.contains(key))
            co_return Result{Status::NotFound, {}, {}};
        co_return Result{Status::Ok, values.value(key), {}};
    }
    QCoro::Task<Result> write(QString key, QString value) override {
        ++writes;
        if (onWrite)
            onWrite(key, value);
        if (!available)
            co_return Result{Status::Unavailable, {}, QStringLiteral("no keyring")};
        values.insert(key, value);
        co_return Result{Status::Ok, {}, {}};
    }
    QCoro::Task<Result> remove(QString key) override {
        ++removals;
        if (!available)
            co_return Result{Status::Unavailable, {}, QStringLiteral("no keyring")};
        values.remove(key);
        co_return Result{Status::Ok, {}, {}};
    }
};
