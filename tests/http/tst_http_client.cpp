/*
 * Runs the API client against a scripted HTTP server over real sockets, to check headers, body
 * decoding, time limits, TLS, redirects and uploads. A test scripts an answer for a method and
 * path, starts a call through sendOn, waits for the probe's done flag and then compares the result
 * with the requests the server recorded. Tests of time limits hand a virtual clock to the client,
 * and where the server must pace its answer, to the server too. The clock moves only by calls to
 * advance, so no test waits out thirty or sixty real seconds.
 */
#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include "core/http/ApiProvider.h"
#include "core/http/MultipartForm.h"
#include "support/FakeHttpServer.h"
#include "support/TaskProbe.h"
#include "support/VirtualTime.h"

namespace {

// The path is relative to the API root: "/auth/me" here reaches the server as "/api/auth/me",
// which is the path the tests script. The method keeps its default, on which the scripted GET
// answers rely.
HttpRequest get(const QString& path) {
    HttpRequest request;
    request.path = path;
    return request;
}

// The call runs on the event loop, so the probe is read only after QTRY_VERIFY has seen done. A
// call that ends with an exception is done as well and then holds it in error.
std::shared_ptr<TaskProbe<HttpResult>> sendOn(ApiProvider& api, HttpRequest request) {
    return probe(api.client().send(std::move(request)));
}

// The parts of a multipart/form-data body: headers and content of each, in order.
struct Part {
    // Several header lines stay joined by CRLF; the blank line that ends them is cut off.
    QByteArray headers;
    QByteArray content;
};

// Walks from delimiter to delimiter. The body must be well formed: a blank line after the headers
// of each part, and a further delimiter after its content.
QList<Part> splitMultipart(const RecordedRequest& request) {
    const QByteArray type = request.header("content-type");
    // 9 is the length of "boundary=".
    QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    // Quotes around the boundary belong to the header's syntax and do not occur in the body's
    // delimiters, so they are taken off before the search.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    QList<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    QByteArray body = request.body;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        // The last delimiter is followed by two dashes instead of a line end, which is what stops
        // the loop.
        const qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        // The CRLF before a delimiter belongs to the delimiter and not to the content. Searching
        // for both together keeps it out of the part.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        // Leaves out the CRLF after the delimiter. With start at 10 and next at 50, the chunk is
        // the 38 bytes from 12 to 49.
        const QByteArray chunk = body.mid(start + 2, next - start - 2);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        // The first blank line ends the headers, so later ones stay in the content; 4 is the
        // length of CRLF CRLF.
        parts.append({chunk.left(split), chunk.mid(split + 4)});
        // Steps over the CRLF, so that the next round starts exactly on a delimiter.
        at = next + 2;
    }
    return parts;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table of the
// test it is named after, and that test then runs once for each row.
class HttpClientTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The new server replaces the old one, so neither
    // scripted answers nor recorded requests carry over.
    void init() {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
    }

    // Both calls go through one ApiProvider, which shows that the token is looked up for each
    // request and not fixed when the client is built.
    void tokenStoredAfterTheClientWasBuiltIsSent() {
        ApiProvider api(m_server->baseUrl());
        m_server->on("GET", "/api/auth/me", ScriptedAnswer::json(200, {{"ok", true}}));

        auto before = sendOn(api, get(QStringLiteral("/auth/me")));
        // The first call must be over before the token is stored. Otherwise it might carry the
        // token, and the order of the recorded requests would be open.
        QTRY_VERIFY(before->done);
        api.setToken(QStringLiteral("t-123"));
        auto after = sendOn(api, get(QStringLiteral("/auth/me")));
        QTRY_VERIFY(after->done);

        QCOMPARE(m_server->requests().size(), 2);
        const auto& first = m_server->requests()[0];
        QVERIFY(!first.hasHeader("authorization"));
        QCOMPARE(first.header("accept"), QByteArray("application/json"));
        // The JSON content type is sent even with a GET that has no body.
        QCOMPARE(first.header("content-type"), QByteArray("application/json"));
        QCOMPARE(m_server->requests()[1].header("authorization"), QByteArray("Bearer t-123"));
        QCOMPARE(after->value->answer->body, nlohmann::ordered_json({{"ok", true}}));
    }

    // The decoded column holds the parsed body written out as JSON again. A body kept as text
    // therefore appears as a JSON string, in quotes and with its inner quotes escaped.
    void bodiesAreJsonOnlyWhenDeclaredSo_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("json object")
            << QByteArray("application/json") << QByteArray("{\"a\":1}") << QByteArray("{\"a\":1}");
        QTest::newRow("json empty is null")
            << QByteArray("application/json") << QByteArray() << QByteArray("null");
        // The same bytes as in the first row: only the declared type makes the difference.
        QTest::newRow("text stays text") << QByteArray("text/html") << QByteArray("{\"a\":1}")
                                         << QByteArray("\"{\\\"a\\\":1}\"");
        // A body that cannot be parsed does not fail the call; the caller gets the raw text.
        QTest::newRow("broken json stays text")
            << QByteArray("application/json") << QByteArray("{oops") << QByteArray("\"{oops\"");
    }
    void bodiesAreJsonOnlyWhenDeclaredSo() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, decoded);
        // Filled in by hand, because the content type has to come from the data row.
        ScriptedAnswer answer;
        answer.headers = {{"Content-Type", contentType}};
        answer.body = body;
        m_server->on("GET", "/api/x", answer);
        ApiProvider api(m_server->baseUrl());
        auto result = sendOn(api, get(QStringLiteral("/x")));
        QTRY_VERIFY(result->done);
        QCOMPARE(QByteArray::fromStdString(result->value->answer->body.dump()), decoded);
    }

    // Checks both sides of the default limit: at 29,999 ms the call is still open, and one more
    // millisecond ends it.
    void receiveTimeOutAfterThirtySecondsGivesNoAnswer() {
        VirtualTime time;
        HttpClientOptions options;
        options.time = &time;
        ApiProvider api(m_server->baseUrl(), options);
        m_server->on("GET", "/api/slow", ScriptedAnswer::never());

        auto result = sendOn(api, get(QStringLiteral("/slow")));
        // The clock must stand still until the request is out, or the advance could come before
        // the client has begun to wait.
        QTRY_COMPARE(m_server->requests().size(), 1);
        QCoreApplication::processEvents();
        time.advance(29'999);
        // Lets a time-out that fires too early show itself before the check that the call is still
        // open.
        QCoreApplication::processEvents();
        QVERIFY(!result->done);
        time.advance(1);
        QTRY_VERIFY(result->done);
        // A time-out is an ordinary result without an answer and not an exception, so value can be
        // read here.
        QVERIFY(!result->value->answer);
        QVERIFY(result->value->timedOut);
    }

    // An answer that keeps arriving ends at the deadline of the whole answer. (The idle time-out
    // is set past it here, so that only the deadline can end the call, however late the bytes
    // are seen on a busy machine.)
    void anAnswerThatDripsEndsAtTheDeadline() {
        VirtualTime time;
        HttpClientOptions options;
        options.time = &time;
        options.receiveTimeoutMs = 120'000;
        ApiProvider api(m_server->baseUrl(), options);
        // Server and client share the clock, so each advance both releases more of the body and
        // brings the deadline closer.
        m_server->setTimeSource(&time);
        ScriptedAnswer drip = ScriptedAnswer::json(200, {{"text", std::string(200, 'x')}});
        drip.dripEveryMs = 1000;
        m_server->on("GET", "/api/drip", drip);

        auto result = sendOn(api, get(QStringLiteral("/drip")));
        QTRY_COMPARE(m_server->requests().size(), 1);
        QCoreApplication::processEvents();
        // The loop makes 59 steps, which brings the clock to 59,000 ms with the call still open.
        // The single step after it reaches 60,000 ms, the deadline. Events are processed after
        // each step, so that the bytes released by it can travel.
        for (int second = 1; second < 60; ++second) {
            time.advance(1000);
            QCoreApplication::processEvents();
        }
        QVERIFY(!result->done);
        time.advance(1000);
        QTRY_VERIFY(result->done);
        QVERIFY(!result->value->answer);
        QVERIFY(result->value->timedOut);
    }

    void anOversizedBodyIsRefusedAndTheStatusKept_data() {
        QTest::addColumn<bool>("declared");
        QTest::newRow("length declared") << true;
        QTest::newRow("seen while arriving") << false;
    }
    // The size cap costs the caller only the body: the answer is still there with its status,
    // while the body is null and bodyRefused says why.
    void anOversizedBodyIsRefusedAndTheStatusKept() {
        QFETCH(bool, declared);
        HttpClientOptions options;
        options.maxBodyBytes = 4096;
        ApiProvider api(m_server->baseUrl(), options);
        // The text alone is about twelve times the cap of 4096 bytes.
        ScriptedAnswer big = ScriptedAnswer::json(200, {{"text", std::string(50000, 'x')}});
        if (!declared) {
            // Chunked, so the size is known only as the bytes come.
            const QByteArray body = big.body;
            // The whole body goes out as one chunk: its size in hexadecimal, a line end, the data
            // and a line end. The chunk of size zero then closes the body.
            big.body = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
            big.headers.append(std::pair<QByteArray, QByteArray>("Transfer-Encoding", "chunked"));
        }
        m_server->on("GET", "/api/big", big);
        auto result = sendOn(api, get(QStringLiteral("/big")));
        QTRY_VERIFY(result->done);
        QVERIFY(result->value->answer);
        QCOMPARE(result->value->answer->status, 200);
        QVERIFY(result->value->answer->bodyRefused);
        QVERIFY(result->value->answer->body.is_null());
    }

    // The body is valid JSON, 5000 arrays deep. Past the depth cap it is treated like broken JSON
    // and handed over as text, so callers must expect a string even from a JSON answer.
    void aBodyNestedPastTheCapStaysText() {
        ApiProvider api(m_server->baseUrl());
        ScriptedAnswer deep = ScriptedAnswer::json(200, {});
        // Only the body is replaced; the status and headers of the JSON answer stay.
        deep.body = QByteArray(5000, '[') + QByteArray(5000, ']');
        m_server->on("GET", "/api/deep", deep);
        auto result = sendOn(api, get(QStringLiteral("/deep")));
        QTRY_VERIFY(result->done);
        QVERIFY(result->value->answer->body.is_string());
    }

    // The delay of 20,000 ms lies within the default limit of 30,000 ms, so a slow first byte
    // alone does not end a call.
    void delayedAnswerWithinTheTimeOutArrives() {
        VirtualTime time;
        HttpClientOptions options;
        options.time = &time;
        ApiProvider api(m_server->baseUrl(), options);
        m_server->setTimeSource(&time);
        ScriptedAnswer slow = ScriptedAnswer::json(200, {{"late", true}});
        slow.delayMs = 20'000;
        m_server->on("GET", "/api/slow", slow);

        auto result = sendOn(api, get(QStringLiteral("/slow")));
        // The request has to reach the server first, so that its delay is already running when the
        // clock jumps.
        QTRY_COMPARE(m_server->requests().size(), 1);
        time.advance(20'000);
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value->answer->status, 200);
    }

    // A failed connection gives a result without an answer, and the network error tells the cause.
    void refusedConnectionGivesNoAnswer() {
        ApiProvider api(FakeHttpServer::refusingUrl());
        auto result = sendOn(api, get(QStringLiteral("/auth/me")));
        QTRY_VERIFY(result->done);
        QVERIFY(!result->value->answer);
        QCOMPARE(result->value->error, QNetworkReply::ConnectionRefusedError);
    }

    // Two clients call the same server. The first proves that server and certificate work, so the
    // failure of the second can only come from the missing trust.
    void selfSignedCertificateIsRejected() {
        const auto certificate = SelfSignedCertificate::generate();
        FakeHttpServer tls;
        QVERIFY(tls.listenTls(certificate));
        tls.on("GET", "/api/auth/me", ScriptedAnswer::json(200, {{"user", nullptr}}));

        // The server itself works for a client that trusts its certificate...
        QNetworkAccessManager trusting;
        // This request bypasses ApiProvider, so it has to spell out the "/api" prefix itself.
        QNetworkRequest request(QUrl(tls.baseUrl().toString() + QStringLiteral("/api/auth/me")));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // The certificate is added to the configuration of this one request. The application's
        // default stays as it was, or the API client might come to trust it too.
        configuration.addCaCertificate(certificate.certificate);
        request.setSslConfiguration(configuration);
        // The caller owns the reply. It is declared after its manager and is therefore destroyed
        // before it.
        std::unique_ptr<QNetworkReply> reply(trusting.get(request));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

        // ...and the API client, which trusts only the system's authorities, gets no answer.
        ApiProvider api(tls.baseUrl());
        auto result = sendOn(api, get(QStringLiteral("/auth/me")));
        QTRY_VERIFY(result->done);
        QVERIFY(!result->value->answer);
        QCOMPARE(result->value->error, QNetworkReply::SslHandshakeFailedError);
        QVERIFY(result->value->certificateRejected());
        // The one request is that of the trusting client: the handshake fails before any HTTP is
        // sent.
        QCOMPARE(tls.requests().size(), 1);
    }

    // However many calls fail with 401, unauthorized is emitted once for each stored token. The
    // count goes 0 without a token, 1 for "expired", still 1 for a further burst, 2 for "next",
    // and stays 2 for "again", which was marked as signed out beforehand.
    void burstOf401AnswersSignsOutOnce() {
        ApiProvider api(m_server->baseUrl());
        QSignalSpy unauthorized(&api, &ApiProvider::unauthorized);
        m_server->on("GET", "/api/x", ScriptedAnswer::json(401, {{"message", "Unauthenticated."}}));

        const auto burst = [&] {
            QList<std::shared_ptr<TaskProbe<HttpResult>>> calls;
            // All three calls start before the first is waited for, so their 401 answers belong to
            // the same burst.
            for (int i = 0; i < 3; ++i) calls.append(sendOn(api, get(QStringLiteral("/x"))));
            for (const auto& call : calls) {
                QTRY_VERIFY(call->done);
                QCOMPARE(call->value->answer->status, 401);
            }
        };

        burst();
        QCOMPARE(unauthorized.size(), 0);  // nobody signed in: nothing to sign out

        api.setToken(QStringLiteral("expired"));
        burst();
        QCOMPARE(unauthorized.size(), 1);
        burst();  // the sign-out's own requests
        QCOMPARE(unauthorized.size(), 1);

        // Storing a new token arms the signal again.
        api.setToken(QStringLiteral("next"));
        burst();
        QCOMPARE(unauthorized.size(), 2);

        api.setToken(QStringLiteral("again"));
        // Declares the sign-out as already done, so the 401 answers that follow are not reported.
        api.markSignedOut();
        burst();
        QCOMPARE(unauthorized.size(), 2);
    }

    // The redirect is not followed at all: the caller gets the 302 itself, and failed() counts it
    // as a failure.
    void bearerNeverFollowsARedirectToAnotherOrigin() {
        FakeHttpServer other;
        QVERIFY(other.listen());
        // The target has an answer ready, so a redirect that was followed would show up as a
        // recorded request and a status of 200.
        other.on("GET", "/steal", ScriptedAnswer::json(200, {}));
        QUrl target = other.baseUrl();
        target.setPath(QStringLiteral("/steal"));
        m_server->on("GET", "/api/chat/client", ScriptedAnswer::redirect(target));

        ApiProvider api(m_server->baseUrl());
        api.setToken(QStringLiteral("secret"));
        auto result = sendOn(api, get(QStringLiteral("/chat/client")));
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value->answer->status, 302);
        QVERIFY(result->value->failed());
        QCOMPARE(other.requests().size(), 0);
    }

    void uploadSendsFieldsThenTheFileWithEscapedName() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("local.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG-bytes");
        // Closing writes the buffered bytes to disk before the client opens the file by its path.
        file.close();

        m_server->on("POST", "/api/upload", ScriptedAnswer::json(200, {}));
        ApiProvider api(m_server->baseUrl());
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/upload");
        MultipartForm form;
        form.fields = {{QStringLiteral("chat_id"), QStringLiteral("42")}};
        // The name sent differs from the local one and holds a quote, a backslash and a line end.
        // Unescaped, it would close the quoted value and start a header of its own.
        form.file = MultipartFile{QStringLiteral("file"), path,
                                  QStringLiteral("a\"b\\c\r\nContent-Type: x.png")};
        request.form = form;
        auto result = sendOn(api, request);
        QTRY_VERIFY(result->done);

        const auto& received = m_server->requests().first();
        QVERIFY(received.header("content-type").startsWith("multipart/form-data; boundary="));
        const QList<Part> parts = splitMultipart(received);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].headers, QByteArray("Content-Disposition: form-data; name=\"chat_id\""));
        QCOMPARE(parts[0].content, QByteArray("42"));
        // Quote and backslash each get a backslash, while CR and LF become %0D and %0A, which
        // keeps the name on one header line. The media type follows from the .png ending.
        QCOMPARE(parts[1].headers,
                 QByteArray("Content-Disposition: form-data; name=\"file\"; "
                            "filename=\"a\\\"b\\\\c%0D%0AContent-Type: x.png\"\r\n"
                            "Content-Type: image/png"));
        // The first byte, 0x89, is not ASCII, so the comparison would also catch a conversion of
        // the content to text.
        QCOMPARE(parts[1].content, QByteArray("\x89PNG-bytes"));
    }

    void mediaTypeOfFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The upper-case ending shows that case does not matter.
        QTest::newRow("pdf") << "Report.PDF"
                             << "application/pdf";
        QTest::newRow("jpeg") << "photo.jpg"
                              << "image/jpeg";
        // An unknown ending and a missing one both fall back to the general binary type, so a file
        // name always yields some type.
        QTest::newRow("unknown") << "data.zzqx"
                                 << "application/octet-stream";
        QTest::newRow("no extension") << "archive"
                                      << "application/octet-stream";
    }
    void mediaTypeOfFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(mediaTypeOfFileName(name), type);
    }

    // The file is opened before any connection is made. A missing one ends the task with an
    // exception in error, not with an HttpResult.
    void unreadableFileFailsBeforeAnythingIsSent() {
        ApiProvider api(m_server->baseUrl());
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/upload");
        MultipartForm form;
        form.file = MultipartFile{QStringLiteral("file"), QStringLiteral("/nonexistent/x.png"),
                                  QStringLiteral("x.png")};
        request.form = form;
        auto result = sendOn(api, request);
        QTRY_VERIFY(result->done);
        QVERIFY(result->error);
        QVERIFY_THROWS_EXCEPTION(UnreadableFileError, std::rethrow_exception(result->error));
        // Gives a connection started by mistake the chance to be counted before the zeros are
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(m_server->connectionCount(), 0);
        QCOMPARE(m_server->requests().size(), 0);
    }

private:
    std::unique_ptr<FakeHttpServer> m_server;
};

// A core application is enough, as nothing here needs a window system.
QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_http_client.moc"
