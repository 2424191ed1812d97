/*
 * Reads, writes and deletes secrets in the desktop keyring through QtKeychain jobs. Each method
 * builds a job for the store's service name, sets the key and hands it to one shared coroutine,
 * which starts it, waits for its finished signal and turns its error code into a Result. The
 * methods differ in the job type and in whether a missing entry counts as success.
 */
#include "KeychainCredentialStore.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>

#include <memory>
#include <type_traits>

namespace {

// The job resumes us from inside its own finished() signal, so it may only go later.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Starts `job` and waits for it.
template <class Job>
QCoro::Task<CredentialStore::Result> finish(Job* job, bool missingIsOk) {
    // Left to auto-delete, the job would delete itself after finishing, though its error and text
    // are still read after the wait. The owner below deletes it instead, also if an exception
    // leaves the coroutine.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    std::unique_ptr<Job, DeleteLater> owner(job);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);

    CredentialStore::Result result;
    switch (job->error()) {
        case QKeychain::NoError:
            result.status = CredentialStore::Status::Ok;
            break;
        // Removing an absent key gives Ok, since the entry is gone either way; reading one gives
        // NotFound and no value.
        case QKeychain::EntryNotFound:
            result.status =
                missingIsOk ? CredentialStore::Status::Ok : CredentialStore::Status::NotFound;
            break;
        default:
            // QtKeychain reports a missing or unreachable keyring as OtherError; none of the other
            // codes leaves a usable store either.
            result.status = CredentialStore::Status::Unavailable;
            result.message = job->errorString();
            break;
    }
    // The write and delete jobs have no textData(), so this must be decided at compile time.
    if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
        if (result.ok())
            result.value = job->textData();
    }
    co_return result;
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<CredentialStore::Result> KeychainCredentialStore::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    auto finishing = finish(job, false);
    CredentialStore::Result result = co_await finishing;
    co_return result;
}

QCoro::Task<CredentialStore::Result> KeychainCredentialStore::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    auto finishing = finish(job, false);
    CredentialStore::Result result = co_await finishing;
    co_return result;
}

QCoro::Task<CredentialStore::Result> KeychainCredentialStore::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    auto finishing = finish(job, true);
    CredentialStore::Result result = co_await finishing;
    co_return result;
}
