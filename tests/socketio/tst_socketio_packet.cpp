/*
 * Checks the text form of Socket.IO packets in both directions, then the delays between reconnect
 * attempts. An accepted row is decoded, compared field by field and encoded again, which must give
 * back the same text; a refused row must give no packet at all. The backoff draws from a variable
 * that the test sets, so its delays can be compared as plain numbers.
 */
#include <QTest>

#include "core/infrastructure/socketio/ReconnectBackoff.h"
#include "core/infrastructure/socketio/SocketIoPacket.h"

using Json = nlohmann::ordered_json;
Q_DECLARE_METATYPE(std::optional<qint64>)

class TstSocketIoPacket : public QObject {
    Q_OBJECT

private slots:
    void decode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("nsp");
        QTest::addColumn<qint64>("id");  // -1: none
        QTest::addColumn<QString>("data");

        QTest::newRow("connect") << "0{\"sid\":\"abc\"}" << true << 0 << "/" << -1ll
                                 << "{\"sid\":\"abc\"}";
        QTest::newRow("event") << "2[\"chat.updated\",{\"key\":\"k\"}]" << true << 2 << "/" << -1ll
                               << "[\"chat.updated\",{\"key\":\"k\"}]";
        // The first digit is the type and the digits after it are the id: 317 reads as type 3 with
        // id 17, not as one number.
        QTest::newRow("ack out of order")
            << "317[{\"a\":1}]" << true << 3 << "/" << 17ll << "[{\"a\":1}]";
        // Id 0 is a real id and must stay apart from "no id", which the table writes as -1.
        QTest::newRow("empty ack") << "30[]" << true << 3 << "/" << 0ll << "[]";
        // The comma ends the namespace, so the 5 after it is the id.
        QTest::newRow("namespace") << "2/chat,5[\"x\"]" << true << 2 << "/chat" << 5ll << "[\"x\"]";
        // A packet without a payload reads as JSON null, yet must encode to the bare "1" again.
        QTest::newRow("disconnect") << "1" << true << 1 << "/" << -1ll << "null";
        QTest::newRow("refused") << "4{\"message\":\"unauthorized\"}" << true << 4 << "/" << -1ll
                                 << "{\"message\":\"unauthorized\"}";
        // In refused rows the columns after valid are only fillers, because the test returns
        // before it fetches them.
        QTest::newRow("binary event")
            << "51-[\"x\",{\"_placeholder\":true,\"num\":0}]" << false << 0 << "" << -1ll << "";
        QTest::newRow("bad json") << "2[\"x\"," << false << 0 << "" << -1ll << "";
        QTest::newRow("event without name") << "2[1,2]" << false << 0 << "" << -1ll << "";
        QTest::newRow("ack not a list") << "31{}" << false << 0 << "" << -1ll << "";
        // The id, 1234567890123456789, would still fit a qint64, so the decoder has to refuse it
        // by a tighter bound than the type's own.
        QTest::newRow("huge id") << "31234567890123456789[]" << false << 0 << "" << -1ll << "";
        QTest::newRow("empty") << "" << false << 0 << "" << -1ll << "";
    }

    void decode() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto packet = SocketIoPacket::decode(text);
        QCOMPARE(packet.has_value(), valid);
        if (!valid)
            return;
        QFETCH(int, type);
        QFETCH(QString, nsp);
        QFETCH(qint64, id);
        QFETCH(QString, data);
        QCOMPARE(static_cast<int>(packet->type), type);
        QCOMPARE(packet->nsp, nsp);
        QCOMPARE(packet->id.value_or(-1), id);
        QCOMPARE(QString::fromStdString(packet->dataJson().dump()), data);
        // What we read we write back the same way.
        QCOMPARE(packet->encode(), text);
    }

    void encodeKeepsKeyOrderAndText() {
        SocketIoPacket packet;
        // Type and namespace keep their defaults, which gives the leading 2 and no namespace in
        // the expected text.
        packet.id = 4;
        packet.setData(
            Json::array({"operator/updateChat",
                         Json::parse(R"({"chatKey":"k","data":{"status":"ended","b":"ё"}})")}));
        QCOMPARE(
            packet.encode(),
            QStringLiteral(
                "24[\"operator/"
                "updateChat\",{\"chatKey\":\"k\",\"data\":{\"status\":\"ended\",\"b\":\"ё\"}}]"));
    }

    void backoffDoublesUpToTheCapAndSpreads() {
        double random = 0.5;  // no spread
        // The draw is captured by reference, so each later assignment to random changes the next
        // delay.
        ReconnectBackoff backoff(1000, 5000, 0.5, [&random] { return random; });
        QCOMPARE(backoff.next(), 1000);
        QCOMPARE(backoff.next(), 2000);
        QCOMPARE(backoff.next(), 4000);
        QCOMPARE(backoff.next(), 5000);
        // A hundred more doublings of 1000 would overflow 64 bits, so the delay has to stay at the
        // cap rather than wrap.
        for (int i = 0; i < 100; ++i) backoff.next();
        QCOMPARE(backoff.next(), 5000);
        backoff.reset();
        random = 0.0;  // the lowest draw halves the delay
        QCOMPARE(backoff.next(), 500);
        random = 0.999;  // the highest adds half, but never past the cap
        // The second step is 2000, and a draw of 0.999 raises it by almost half, to about 2998.
        // The third, 4000 plus almost half, would be near 5996 and is cut to 5000.
        QVERIFY(backoff.next() > 2900);
        QCOMPARE(backoff.next(), 5000);
    }
};

QTEST_GUILESS_MAIN(TstSocketIoPacket)
#include "tst_socketio_packet.moc"
