#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// The system's credential store, where secrets such as the access token live (never a plain
// file). Every call is asynchronous: the store may ask a daemon, and that may take a while.
class CredentialStore {
public:
    enum class Status {
        Ok,
        NotFound,     // the store works, but holds nothing under the key
        Unavailable,  // no store to talk to (no keyring daemon, locked, refused); see message
    };

    struct Result {
        Status status = Status::Unavailable;
        QString value;    // the secret read, on Ok
        QString message;  // why, on Unavailable; never contains the secret
        bool ok() const { return status == Status::Ok; }
    };

    virtual ~CredentialStore() = default;

    virtual QCoro::Task<Result> read(QString key) = 0;
    virtual QCoro::Task<Result> write(QString key, QString value) = 0;
    // Removing a key that is not there is Ok.
    virtual QCoro::Task<Result> remove(QString key) = 0;
};
