// The save-as download against a scripted HTTP server and a scripted save dialog.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/platform/SaveFileDialog.h"
#include "core/registry/Registry.h"
#include "core/util/feedback/Feedback.h"
#include "core/util/libs/saver/DSaver.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

namespace {

// Stands in for the system's save dialog. It records what it was asked and answers at once from
// `answer`, so a test sets that before starting the save.
class ScriptedDialog final : public SaveFileDialog {
public:
    // The answer: a path, or nothing for a cancelled dialog.
    std::optional<QString> answer;
    QStringList asked;

    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName,
                                                       QString mimeType) override {
        // Name and type are joined by one space, so a single string comparison checks both, as in
        // "chats.xlsx application/octet-stream".
        asked.append(suggestedName + u' ' + mimeType);
        co_return answer;
    }
};

// Keeps error toasts as "title|subtitle" and drops other feedback, so a test can count exactly the
// failures shown to the user.
class ToastLog final : public Feedback {
public:
    QStringList errors;
    void dToast(const QString& title, const std::optional<QString>& subtitle,
                ToastTypes kind) override {
        if (kind == ToastTypes::error)
            errors.append(title + u'|' + subtitle.value_or(QString()));
    }
    void snackBar(const QString&, const QString&) override {}
    void showPopover(const QString&, const QPointF&) override {}
    LoaderHandle screenLoader() override {
        // The handle's close action does nothing, as there is no loader to hide.
        return LoaderHandle([] {});
    }
};

// Runs a save to its end (or `timeoutMs`), handling events as they come.
std::shared_ptr<TaskProbe<bool>> run(QCoro::Task<> task, int timeoutMs = 5000) {
    // The task may already be finished here, in which case the loop is skipped. On a time-out the
    // probe comes back with `done` still false, so callers check `done` before relying on the
    // outcome.
    auto result = probe(std::move(task));
    QDeadlineTimer deadline(timeoutMs);
    while (!result->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return result;
}

}  // namespace

// Drives DSaver through its whole path: download, then dialog, then file. The server and folder
// are shared by the tests, while init() resets the dialog, the toast log and the target file
// before each one.
class TstDSaver : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    FakeHttpServer server;
    ScriptedDialog dialog;
    // Owned by the registry; the pointer is usable from init() until cleanup() clears the
    // registry.
    ToastLog* toasts = nullptr;

    // Builds a link with a query that is already percent-encoded and a header of its own, so a
    // test can check that both reach the server unchanged.
    DownloadLink link(const QByteArray& path) const {
        QUrl url = server.baseUrl();
        url.setPath(QString::fromLatin1(path));
        url.setQuery(QStringLiteral("filter=%7B%7D"));
        return {url, {{"Authorization", "Bearer secret-token"}}};
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QVERIFY(server.listen());
    }

    void init() {
        auto log = std::make_unique<ToastLog>();
        // The raw pointer has to be taken before the log is moved into the registry.
        toasts = log.get();
        Registry::instance().put<Feedback>(std::move(log));
        dialog.asked.clear();
        dialog.answer = dir.filePath("export.xlsx");
        // A file left by an earlier test would break the checks that nothing was written.
        QFile::remove(dir.filePath("export.xlsx"));
    }

    void cleanup() {
        Registry::instance().clear();
        // No event loop runs between tests, so objects waiting in deleteLater() are destroyed here
        // instead of lingering into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void downloadsWithTheHeadersAndWritesTheChosenFile() {
        server.on("GET", "/chat/client/history/export", ScriptedAnswer::text(200, "xlsx-bytes"));
        DSaver saver(&dialog);
        const auto result = run(saver.saveAs("xlsx", link("/chat/client/history/export"), "chats"));
        QVERIFY(result->done);
        QVERIFY2(!result->error, qPrintable(result->errorText()));
        // The suggested name is the base name, a dot and the extension: "chats" and "xlsx" give
        // "chats.xlsx".
        QCOMPARE(dialog.asked, QStringList{"chats.xlsx application/octet-stream"});
        const RecordedRequest& request = server.requests().constLast();
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer secret-token"));
        QCOMPARE(request.query, QByteArray("filter=%7B%7D"));
        QFile saved(dir.filePath("export.xlsx"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("xlsx-bytes"));
        QVERIFY(!saver.busy());
        QVERIFY(toasts->errors.isEmpty());
    }

    // Cancelling is a normal end, not an error. The folder must be completely empty, which also
    // rules out a partial or temporary file.
    void aCancelledDialogLeavesNoFile() {
        server.on("GET", "/export", ScriptedAnswer::text(200, "bytes"));
        dialog.answer = std::nullopt;
        DSaver saver(&dialog);
        const auto result = run(saver.saveAs("xls", link("/export"), "leads"));
        QVERIFY(result->done && !result->error);
        QCOMPARE(dialog.asked, QStringList{"leads.xls application/octet-stream"});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
    }

    void aFailedDownloadOpensNoDialogAndShowsTheError_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("unauthorised") << 401;
        QTest::newRow("not found") << 404;
    }
    // The dialog comes after the download, so a bad status must end the save before the user is
    // asked for a path. The error reaches both the task's caller and the user, as exactly one
    // toast.
    void aFailedDownloadOpensNoDialogAndShowsTheError() {
        QFETCH(int, status);
        server.on("GET", "/failing", ScriptedAnswer::text(status, "nope"));
        DSaver saver(&dialog);
        const auto result = run(saver.saveAs("xlsx", link("/failing"), "chats"));
        QVERIFY(result->done);
        QVERIFY(result->error);
        QVERIFY(dialog.asked.isEmpty());
        QCOMPARE(toasts->errors.size(), 1);
        QVERIFY(!QFile::exists(dir.filePath("export.xlsx")));
        QVERIFY(!saver.busy());
    }

    // A refused connection has no HTTP status at all, yet must end in the same way as a bad one.
    void noAnswerIsAFailureToo() {
        DSaver saver(&dialog);
        const auto result = run(saver.saveAs("xlsx", {FakeHttpServer::refusingUrl(), {}}, "chats"));
        QVERIFY(result->done && result->error);
        QVERIFY(dialog.asked.isEmpty());
        QCOMPARE(toasts->errors.size(), 1);
    }

    // A server that stops sending ends the download after the stall time-out.
    void aStalledDownloadEnds() {
        server.on("GET", "/stalled", ScriptedAnswer::never());
        // The saver's 200 ms stall limit is far below the 5000 ms that run() waits, so it is the
        // saver that ends the download.
        DSaver saver(&dialog, 200);
        const auto result = run(saver.saveAs("xlsx", link("/stalled"), "chats"), 5000);
        QVERIFY(result->done && result->error);
        QVERIFY(result->errorText().contains("stalled"));
        QVERIFY(dialog.asked.isEmpty());
        QCOMPARE(toasts->errors.size(), 1);
        QVERIFY(!saver.busy());
    }

    // A second save during a running one returns without an error and without a request of its
    // own.
    void oneDownloadAtATime() {
        server.on("GET", "/slow", ScriptedAnswer::never());
        DSaver saver(&dialog, 300);
        // Started with probe() rather than run(), so the first download is still in flight when
        // the second is asked for.
        auto first = probe(saver.saveAs("xlsx", link("/slow"), "chats"));
        QVERIFY(saver.busy());
        const auto second = run(saver.saveAs("xlsx", link("/slow"), "chats"));
        QVERIFY(second->done && !second->error);
        // The first download gets no answer and ends through its 300 ms stall limit.
        QTRY_VERIFY_WITH_TIMEOUT(first->done, 5000);
        // Counting by path leaves out requests that other tests made to the shared server.
        const auto slow = std::count_if(server.requests().cbegin(), server.requests().cend(),
                                        [](const RecordedRequest& r) { return r.path == "/slow"; });
        QCOMPARE(slow, 1);
    }

    void aFailedWriteIsReported() {
        server.on("GET", "/export", ScriptedAnswer::text(200, "bytes"));
        // The parent folder does not exist, so the download succeeds and the failure comes from
        // writing the file.
        dialog.answer = dir.filePath("missing-folder/export.xlsx");
        DSaver saver(&dialog);
        const auto result = run(saver.saveAs("xlsx", link("/export"), "chats"));
        QVERIFY(result->done && result->error);
        QCOMPARE(toasts->errors.size(), 1);
    }

    // A null dialog is accepted by the constructor; the save then fails with one toast instead of
    // picking a path by itself.
    void withoutADialogNothingIsSaved() {
        server.on("GET", "/export", ScriptedAnswer::text(200, "bytes"));
        DSaver saver(nullptr);
        const auto result = run(saver.saveAs("xlsx", link("/export"), "chats"));
        QVERIFY(result->done && result->error);
        QCOMPARE(toasts->errors.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstDSaver)
#include "tst_dsaver.moc"
