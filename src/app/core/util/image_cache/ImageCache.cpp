/*
 * Answers a request for a picture from the cheapest place that has it: decoded pictures still in
 * use, then the disk entry, then the network. Local and resource addresses skip the last two. Both
 * disk entries and held pictures expire by the same clock and the same maximum age. Every decoded
 * picture passes through share(), which makes concurrent loads of one address end with the same
 * pixels. Downloads suspend the coroutine, so the code after them checks that the cache still
 * exists before using its members.
 */
#include "core/util/image_cache/ImageCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>

#include <iterator>
#include <limits>

#include <QCoro/QCoroNetworkReply>

#include "core/registry/Registry.h"

Q_LOGGING_CATEGORY(lcImageCache, "parlora.imagecache")

namespace {

constexpr int svgSide = 256;

QString cacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/images");
}

}  // namespace

std::optional<QImage> decodeImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header, before any pixels are decoded, so an oversized picture costs
    // no memory for them. A format that cannot tell its size is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > ImageCache::maxSide ||
        size.height() > ImageCache::maxSide)
        return std::nullopt;
    // Drawings come as small as they were drawn; they are rendered large enough to stay sharp
    // when scaled down on screen.
    if (reader.format().startsWith("svg"))
        reader.setScaledSize(size.scaled(svgSide, svgSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

ImageCache::ImageCache(QString folder, TimeSource& time, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_time(time)
    , m_network(std::make_unique<QNetworkAccessManager>()) {
    // Only a folder made here is restricted to its owner; an existing one keeps its permissions.
    if (!m_folder.exists() && m_folder.mkpath(QStringLiteral(".")))
        QFile::setPermissions(m_folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Redirects from https to http are refused.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network->setTransferTimeout(transferTimeoutMs);
}

// Defined here because destroying the unique_ptr needs the complete QNetworkAccessManager, which
// the header only declares.
ImageCache::~ImageCache() = default;

ImageCache* ImageCache::instance() {
    return Registry::instance().findOrCreate<ImageCache>(
        [] { return new ImageCache(cacheFolder(), TimeSource::system()); }, {}, true);
}

QString ImageCache::entryPath(const QUrl& url) const {
    // The whole encoded address is hashed, so two addresses that differ only in their query get
    // separate entries. The name is 64 hexadecimal characters.
    const QByteArray hash =
        QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return m_folder.filePath(QString::fromLatin1(hash));
}

std::optional<QByteArray> ImageCache::freshEntry(const QString& path) const {
    const QFileInfo info(path);
    // An entry exactly maxAgeMs old still counts as fresh. A stale one is left in place until a
    // later download replaces it.
    if (!info.exists() || m_time.nowMs() - info.lastModified().toMSecsSinceEpoch() > maxAgeMs)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(maxBytes + 1);
}

void ImageCache::stamp(const QString& path) const {
    // The entry's age counts from when it was stored, on the cache's clock.
    QFile stored(path);
    if (stored.open(QIODevice::ReadOnly))
        stored.setFileTime(QDateTime::fromMSecsSinceEpoch(m_time.nowMs()),
                           QFileDevice::FileModificationTime);
}

void ImageCache::store(const QString& path, const QByteArray& bytes) const {
    // QSaveFile puts the new content in place only on commit, so a failed write leaves the former
    // entry whole. The failure is just logged, as the caller has the picture already. The stamp
    // has to follow the commit, which replaces the file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qCWarning(lcImageCache) << "could not keep a picture in" << m_folder.path();
    else
        stamp(path);
}

QCoro::Task<std::optional<QByteArray>> ImageCache::download(QUrl url) {
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(5);
    QPointer<QNetworkReply> reply = m_network->get(request);
    // A body larger than the limit is cut off as soon as it shows its size or passes it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the server has not told the length; then the received count alone
        // stops the transfer. Aborting finishes the reply with an error, which gives nothing
        // below.
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    co_await qCoro(reply.get()).waitForFinished();
    // The reply belongs to the network manager and can be deleted with it during the wait. From
    // here on only the reply and locals are used, no members of the cache.
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCInfo(lcImageCache) << "picture not loaded:" << reply->errorString();
        co_return std::nullopt;
    }
    QByteArray bytes = reply->readAll();
    if (bytes.size() > maxBytes)
        co_return std::nullopt;
    co_return bytes;
}

std::optional<QImage> ImageCache::heldImage(const QUrl& url) {
    const auto found = m_held.constFind(url);
    if (found == m_held.cend())
        return std::nullopt;
    // A detached image has no other owner than the map, so nobody shows it any more. Dropping an
    // expired entry does not disturb pictures on screen, which keep their own reference.
    if (found->image.isDetached() || m_time.nowMs() > found->freshUntilMs) {
        m_held.erase(found);
        return std::nullopt;
    }
    return found->image;
}

std::optional<QImage> ImageCache::share(const QUrl& url, std::optional<QImage> image,
                                        qint64 freshUntilMs) {
    if (!image)
        return image;
    // Two loads of one address may both have been waiting; the later one discards its own copy and
    // takes the first one's.
    if (auto held = heldImage(url))
        return held;
    // Each new picture sweeps out those no longer used elsewhere, so the map does not grow with
    // every address ever loaded.
    for (auto it = m_held.begin(); it != m_held.end();)
        it = it->image.isDetached() ? m_held.erase(it) : std::next(it);
    m_held.insert(url, {*image, freshUntilMs});
    return image;
}

QCoro::Task<std::optional<QImage>> ImageCache::image(QUrl url) {
    if (url.isEmpty())
        co_return std::nullopt;
    if (auto held = heldImage(url))
        co_return held;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"qrc" || scheme == u"file" || scheme.isEmpty()) {
        // "qrc:/a/b.svg" becomes the resource path ":/a/b.svg". An address without a scheme yields
        // no local path, so its text serves as the file name below.
        const QString path =
            scheme == u"qrc" ? QStringLiteral(":") + url.path() : url.toLocalFile();
        QFile file(path.isEmpty() ? url.toString() : path);
        if (!file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        // Local pictures do not expire: a changed file is read again only after all holders have
        // let go of the old picture.
        co_return share(url, decodeImage(file.read(maxBytes + 1)),
                        std::numeric_limits<qint64>::max());
    }
    if (scheme != u"http" && scheme != u"https")
        co_return std::nullopt;

    const QString path = entryPath(url);
    if (const auto cached = freshEntry(path)) {
        // The remaining time counts from the stored entry, not from this load: an entry read after
        // 20 hours is held for at most 4 more.
        if (auto image = decodeImage(*cached))
            co_return share(url, std::move(image),
                            QFileInfo(path).lastModified().toMSecsSinceEpoch() + maxAgeMs);
        // An entry that does not decode is removed, so that it is not tried again, and the address
        // is fetched anew.
        QFile::remove(path);
    }
    QPointer<ImageCache> self(this);
    auto fetched = download(url);
    const std::optional<QByteArray> bytes = co_await fetched;
    if (!self || !bytes)
        co_return std::nullopt;
    auto image = decodeImage(*bytes);
    // Only bytes that decode are kept; an error page sent in place of a picture never becomes an
    // entry.
    if (image)
        store(path, *bytes);
    co_return share(url, std::move(image), m_time.nowMs() + maxAgeMs);
}
