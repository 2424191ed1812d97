// The image cache and the pictures drawn from it, against a scripted HTTP server.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include "core/registry/Registry.h"
#include "core/util/image_cache/CachedImage.h"
#include "core/util/image_cache/ImageCache.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/VirtualTime.h"

namespace {

// Encodes a one-colour picture in memory. The buffer writes straight into `bytes`, so the array is
// complete once save() returns, and since PNG is lossless a test can compare a decoded pixel with
// the exact colour given here.
QByteArray png(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Claims image/png whatever the bytes are. "/broken.png" therefore differs from a good picture
// only in its body, so its row exercises the decoding and not the header or the status.
ScriptedAnswer picture(const QByteArray& bytes) {
    ScriptedAnswer answer = ScriptedAnswer::text(200, bytes);
    answer.headers = {{"Content-Type", "image/png"}};
    return answer;
}

}  // namespace

// The slots share one server, one virtual clock and one cache, and Qt Test runs them in the order
// they are declared. Requests, clock and entries on disk carry over from slot to slot, so a test
// that counts requests must be the first to use its path; moving the avatar test, which loads
// "/red.png", to the front would upset the counts of the first test.
class TstImageCache : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    FakeHttpServer server;
    VirtualTime time;
    ImageCache* cache = nullptr;

    QUrl at(const QByteArray& path) const {
        QUrl url = server.baseUrl();
        url.setPath(QString::fromLatin1(path));
        return url;
    }
    // Counts since the server started, not since the current test began, which is why the expected
    // numbers are running totals.
    int requestsFor(const QByteArray& path) const {
        return int(std::count_if(server.requests().cbegin(), server.requests().cend(),
                                 [&](const RecordedRequest& r) { return r.path == path; }));
    }
    // Runs the download to its end and flattens the outcome: a task that did not finish and one
    // that finished without a picture both come back as nullopt.
    std::optional<QImage> load(const QUrl& url) {
        const auto result = runTask(cache->image(url));
        return result->done && result->value ? *result->value : std::nullopt;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QVERIFY(server.listen());
        server.on("GET", "/red.png", picture(png({4, 4}, Qt::red)));
        server.on("GET", "/blue.png", picture(png({2, 2}, Qt::blue)));
        server.on("GET", "/green.png", picture(png({3, 3}, Qt::green)));
        server.on("GET", "/broken.png", picture("not a picture"));
        // Only one side passes the limit, and by a single pixel. The picture stays tiny in area
        // and in bytes, so a refusal must come from the length of its side.
        server.on("GET", "/huge.png", picture(png({ImageCache::maxSide + 1, 1}, Qt::red)));
        // The registry takes ownership; `cache` only borrows the object and is valid until
        // cleanupTestCase() clears the registry.
        cache = Registry::instance().put(std::make_unique<ImageCache>(dir.filePath("images"), time),
                                         {}, true);
    }

    // The cache was built on the `time` member, so it is dropped here, while the fixture's members
    // still exist.
    void cleanupTestCase() { Registry::instance().clear(); }

    void keepsAPictureForADayInItsOwnFolder() {
        const auto first = load(at("/red.png"));
        QVERIFY(first);
        QCOMPARE(first->pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(requestsFor("/red.png"), 1);

        // Named by a hash of the address, inside the folder, private to the user.
        const QFileInfo entry(cache->entryPath(at("/red.png")));
        QVERIFY(entry.exists());
        QCOMPARE(entry.absolutePath(), QDir(dir.filePath("images")).absolutePath());
        // 64 hex digits are the length of a 256-bit hash. The name carries neither an extension
        // nor a part of the address.
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(entry.fileName()).hasMatch());
        // In Qt's permission flags the two low hex digits are the group's and the others' bits, so
        // this mask must leave nothing. The owner's bits lie higher and are not compared.
        QCOMPARE(QFileInfo(dir.filePath("images")).permissions() & 0x0077, QFile::Permissions());

        // One second short of the limit. `first` is still alive, so either the held picture or the
        // entry may answer; the unchanged count shows only that the server was not asked.
        time.advance(ImageCache::maxAgeMs - 1000);
        QVERIFY(load(at("/red.png")));
        QCOMPARE(requestsFor("/red.png"), 1);

        // The two steps add up to maxAgeMs + 1000, one second past the limit. Now a new request is
        // due even though `first` still holds the old picture.
        time.advance(2000);
        QVERIFY(load(at("/red.png")));
        QCOMPARE(requestsFor("/red.png"), 2);
    }

    // A picture still held (on screen) is handed out again instead of being decoded once more,
    // while its entry is fresh; once nobody holds it, or it is a day old, it is read again.
    void aHeldPictureIsSharedWhileFresh() {
        auto first = load(at("/green.png"));
        QVERIFY(first);
        // Without its entry on disk, only the held picture can answer.
        QFile::remove(cache->entryPath(at("/green.png")));
        auto again = load(at("/green.png"));
        QVERIFY(again);
        // Copies of a QImage keep the same cacheKey as long as they share their pixels, while a
        // second decoding would get a new one. Equal keys therefore prove sharing, which comparing
        // pixels could not.
        QCOMPARE(again->cacheKey(), first->cacheKey());
        QCOMPARE(requestsFor("/green.png"), 1);

        // Both copies must go, as either one would keep the picture held. With the entry removed
        // as well, the server is the only source left and the count rises to 2.
        first.reset();
        again.reset();
        QFile::remove(cache->entryPath(at("/green.png")));
        const auto third = load(at("/green.png"));
        QVERIFY(third);
        QCOMPARE(requestsFor("/green.png"), 2);

        // `third` stays held and its entry stays on disk, so both could answer if age were
        // ignored. The new key and the third request show that neither did.
        time.advance(ImageCache::maxAgeMs + 1000);
        const auto stale = load(at("/green.png"));
        QVERIFY(stale);
        QVERIFY(stale->cacheKey() != third->cacheKey());
        QCOMPARE(requestsFor("/green.png"), 3);
    }

    // Whatever the address holds ("..", slashes, a query), the entry stays in the folder.
    void addressesNeverNameAFileOutsideTheFolder() {
        // Built from a string so that the dots, slashes and query are parsed as an address would
        // be. Going through at() would make the question mark part of the path.
        const QUrl hostile(server.baseUrl().toString() + "/../../etc/passwd?x=/../../a");
        const QFileInfo entry(cache->entryPath(hostile));
        QCOMPARE(entry.absolutePath(), QDir(dir.filePath("images")).absolutePath());
        QVERIFY(!load(hostile));
    }

    void badDownloadsGiveNothing_data() {
        QTest::addColumn<QByteArray>("path");
        // No answer is scripted for this path, here or in the avatar test.
        QTest::newRow("404") << QByteArray("/missing.png");
        QTest::newRow("not a picture") << QByteArray("/broken.png");
        QTest::newRow("too large") << QByteArray("/huge.png");
    }
    void badDownloadsGiveNothing() {
        QFETCH(QByteArray, path);
        QVERIFY(!load(at(path)));
        // A failed load must leave no entry behind, or a later load could be answered from it.
        QVERIFY(!QFileInfo::exists(cache->entryPath(at(path))));
    }

    void otherSchemesAreNotFetched() {
        QVERIFY(!load(QUrl("ftp://example.com/a.png")));
        // A qrc address is read from the resources built into the program, so it gives a picture
        // without the server.
        QVERIFY(load(QUrl("qrc:/assets/images/default_avatar.svg")));
    }

    // The avatar of the Parlora module: the default photo stays when the photo is missing.
    void avatarFallsBackToTheDefaultPhotoOnA404() {
        // Declared before the component and the avatar, so that it is destroyed after them; QML
        // objects must not outlive their engine.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import Parlora\nAvatar { radius: 20 }", QUrl());
        // Initial properties are set before creation completes, so the avatar starts out with the
        // missing photo and the default one already in place.
        std::unique_ptr<QObject> avatar(component.createWithInitialProperties(
            {{"photo", at("/missing.png")}, {"defaultPhoto", at("/blue.png")}}));
        QVERIFY2(avatar, qPrintable(component.errorString()));
        auto* picture = avatar->findChild<CachedImage*>("avatarPicture");
        QVERIFY(picture);
        // The download goes on in the event loop, which QTRY_COMPARE keeps running until the
        // status matches or the wait times out. A plain QCOMPARE would look too early.
        QTRY_COMPARE(picture->status(), CachedImage::Status::Failed);
        QVERIFY(picture->showsFallback());

        avatar->setProperty("photo", at("/red.png"));
        QTRY_COMPARE(picture->status(), CachedImage::Status::Ready);
        QVERIFY(!picture->showsFallback());
        // The sizes tell the pictures apart: red is 4x4 and the blue default 2x2, so this proves
        // that the photo itself is now drawn.
        QCOMPARE(picture->imageSize(), QSize(4, 4));
    }
};

// Qt Quick items need a GUI application object, which the guiless variant of this macro does not
// create.
QTEST_MAIN(TstImageCache)
#include "tst_image_cache.moc"
