#pragma once

#include <QDir>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/time/TimeSource.h"

class QNetworkAccessManager;
class QNetworkReply;

// Network pictures (avatars, message images) kept on disk for a day in the user's cache
// folder. Entries are named by a hash of their address, so no address can name a file
// outside the folder. A download that fails, stalls, is too large or does not decode gives
// nothing, and the caller shows its fallback picture.
//
// A picture that is still held somewhere (on screen) is handed out again, shared, instead of
// being decoded once more, for as long as its entry would be fresh: every avatar without a
// photo shows the same default one, twice (as its photo and as its fallback).
class PARLORA_APP_EXPORT ImageCache : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maxAgeMs = 24 * 60 * 60 * 1000;
    static constexpr qint64 maxBytes = 20 * 1024 * 1024;
    static constexpr int transferTimeoutMs = 30'000;
    // Larger pictures are refused before decoding (width and height, and their product).
    static constexpr int maxSide = 8192;

    ImageCache(QString folder, TimeSource& time, QObject* parent = nullptr);
    ~ImageCache() override;

    // The registered cache, made on first use in the user's cache folder.
    static ImageCache* instance();

    // The picture at `url`: "qrc:" and "file:" addresses are read directly, "http(s):" ones
    // come from the cache while fresh and from the network otherwise.
    QCoro::Task<std::optional<QImage>> image(QUrl url);

    // The file an address is cached in (whether or not it exists).
    QString entryPath(const QUrl& url) const;
    QString folder() const { return m_folder.path(); }

private:
    QCoro::Task<std::optional<QByteArray>> download(QUrl url);
    struct HeldImage {
        QImage image;
        qint64 freshUntilMs;
    };
    // The picture of `url` while someone other than this cache holds it and it is fresh.
    std::optional<QImage> heldImage(const QUrl& url);
    // `image`, remembered for `url` until `freshUntilMs`; the one held already when another
    // load came first.
    std::optional<QImage> share(const QUrl& url, std::optional<QImage> image, qint64 freshUntilMs);
    std::optional<QByteArray> freshEntry(const QString& path) const;
    void store(const QString& path, const QByteArray& bytes) const;
    void stamp(const QString& path) const;

    QDir m_folder;
    TimeSource& m_time;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // Decoded pictures by address; an entry that only this map holds is dropped.
    QHash<QUrl, HeldImage> m_held;
};

// Decodes picture bytes, refusing anything that is not a picture or is too large.
PARLORA_APP_EXPORT std::optional<QImage> decodeImage(const QByteArray& bytes);
