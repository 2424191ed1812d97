/*
 * Pins the text form of DataResponse and the way EntityErrorResponse reads, keeps and writes field
 * errors. JSON values go in through fromJson(), and the results are compared as text, by field or
 * after a round trip; malformed shapes must throw RecordError.
 */
#include <QtTest>

#include "core/http/DataResponse.h"
#include "core/http/EntityErrorResponse.h"
#include "core/util/records/RecordError.h"

using json = nlohmann::ordered_json;

class DataResponseTest : public QObject {
    Q_OBJECT

private slots:
    void textForm() {
        // The values after the status are the data, the entity errors and the message, in that
        // order.
        DataResponse<bool> success{Status::Success, true, {}, {}};
        QCOMPARE(success.toString(),
                 QStringLiteral("Status : Status.Success \n Message : null \n Data : true"));
        DataResponse<QString> error{Status::Error, {}, {}, QStringLiteral("Error")};
        QCOMPARE(error.toString(),
                 QStringLiteral("Status : Status.Error \n Message : Error \n Data : null"));
        DataResponse<bool> entity{
            Status::EntityError,
            {},
            EntityErrorResponse::fromJson({{"errors", {{"email", {"taken"}}}}}),
            {}};
        // Without data, the entity errors are printed in its place.
        QCOMPARE(entity.toString(),
                 QStringLiteral("Status : Status.EntityError \n Message : null \n Data : "
                                "EntityErrorResponse(errors: {email: [taken]})"));
    }

    void entityErrorsKeepFieldOrder() {
        const auto response = EntityErrorResponse::fromJson(
            {{"errors", {{"password", {"short", "weak"}}, {"email", {"wrong"}}}}});
        QCOMPARE(response.errors()->size(), 2);
        // The ordered JSON type keeps the order of insertion; a sorted one would put email before
        // password.
        QCOMPARE(response.errors()->first().first, QStringLiteral("password"));
        QCOMPARE(response.messagesOf(QStringLiteral("password")),
                 QStringList({QStringLiteral("short"), QStringLiteral("weak")}));
        // Written out and read again, the response must be equal, so toJson() may lose neither
        // fields nor messages.
        QCOMPARE(EntityErrorResponse::fromJson(response.toJson()), response);
    }

    void entityErrorReading_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("read");  // text form, or "fails"
        // An absent key and an explicit null read the same, as no errors at all.
        QTest::newRow("absent") << QByteArray("{}") << "EntityErrorResponse(errors: null)";
        QTest::newRow("null") << QByteArray("{\"errors\":null}")
                              << "EntityErrorResponse(errors: null)";
        QTest::newRow("message not in a list")
            << QByteArray("{\"errors\":{\"email\":\"wrong\"}}") << "fails";
        QTest::newRow("message not a text")
            << QByteArray("{\"errors\":{\"email\":[1]}}") << "fails";
        // Even an empty list is refused: errors must be an object or null.
        QTest::newRow("errors a list") << QByteArray("{\"errors\":[]}") << "fails";
    }
    void entityErrorReading() {
        QFETCH(QByteArray, body);
        QFETCH(QString, read);
        // Parsed outside the check, so a typing error in a row's JSON cannot pass as the expected
        // failure.
        const json parsed = json::parse(body.toStdString());
        if (read == QLatin1String("fails"))
            QVERIFY_THROWS_EXCEPTION(RecordError, EntityErrorResponse::fromJson(parsed));
        else
            QCOMPARE(EntityErrorResponse::fromJson(parsed).toString(), read);
    }
};

QTEST_GUILESS_MAIN(DataResponseTest)
#include "tst_data_response.moc"
