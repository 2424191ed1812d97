#pragma once

#include "core/platform/CredentialStore.h"

// The credential store over QtKeychain (the desktop's Secret Service). There is no plain-text
// fallback: without a keyring every call reports Unavailable and nothing is written anywhere.
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Parlora"));

    QCoro::Task<Result> read(QString key) override;
    QCoro::Task<Result> write(QString key, QString value) override;
    QCoro::Task<Result> remove(QString key) override;

private:
    QString m_service;
};
