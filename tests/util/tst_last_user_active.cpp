// The last-activity line of a person. The test runs with TZ=Europe/Moscow (UTC+3 all year).
#include <QTest>

#include "core/language/Localization.h"
#include "core/util/date/LastUserActive.h"

namespace {

// 5 March 2024, 16:30 local time.
const QDateTime now(QDate(2024, 3, 5), QTime(16, 30));

// Only the activity and the online flag vary between rows; nullopt stands for a person whose last
// activity is unknown.
fire::User person(std::optional<qint64> lastActiveAt, bool online) {
    fire::User::Data data;
    data.key = QStringLiteral("op-1");
    data.role = UserRole::operator_;
    data.online = online;
    data.lastActiveAt = lastActiveAt;
    return fire::User(std::move(data));
}

// Counts back from the fixed `now`, not from the system clock, so ago(300) is 16:25 on every run.
qint64 ago(qint64 seconds) {
    return now.addSecs(-seconds).toMSecsSinceEpoch();
}

}  // namespace

// Lets the optional be stored in a QVariant, which the data column and QFETCH rely on.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TstLastUserActive : public QObject {
    Q_OBJECT

private slots:
    void lines_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<std::optional<qint64>>("lastActiveAt");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("expected");

        const std::optional<qint64> never;
        QTest::newRow("online, no activity known") << "en" << never << true << "";
        QTest::newRow("offline, no activity known") << "en" << never << false << "";
        // The online flag wins over the four-hour-old time. The first row shows that without a
        // known activity even an online person gets an empty line.
        QTest::newRow("online") << "en" << std::optional(ago(4 * 3600)) << true
                                << "On the site now";
        QTest::newRow("5 minutes ago")
            << "en" << std::optional(ago(300)) << false << "Last seen 5 minutes ago";
        // 3 * 3600 - 60 = 10740 seconds, the last whole minute that is still told as a distance,
        // rounded up to 3 hours. The next row, at exactly 10800 seconds, switches to day and time.
        QTest::newRow("2 h 59 min ago")
            << "en" << std::optional(ago(3 * 3600 - 60)) << false << "Last seen 3 hours ago";
        QTest::newRow("3 h ago") << "en" << std::optional(ago(3 * 3600)) << false
                                 << "Last seen 5 March 13:30";
        // 400 days back crosses 29 February 2024 and ends on 30 January 2023. The year is printed
        // because it differs from that of `now`.
        QTest::newRow("earlier year") << "en" << std::optional(ago(400 * 86400)) << false
                                      << "Last seen 30 January 2023 16:30";
        QTest::newRow("ru 2 hours ago")
            << "ru" << std::optional(ago(2 * 3600)) << false << "Был(а) в сети 2 часа назад";
        QTest::newRow("ru 3 h ago")
            << "ru" << std::optional(ago(3 * 3600)) << false << "Был(а) в сети 5 марта в 13:30";
    }

    void lines() {
        QFETCH(QString, language);
        QFETCH(std::optional<qint64>, lastActiveAt);
        QFETCH(bool, online);
        QFETCH(QString, expected);
        const QString locale = language == u"ru" ? "ru_RU" : "en_US";
        Localization::install(QLocale(locale));
        // The language changes between rows, so it is set explicitly for each one and does not
        // depend on what an earlier row installed.
        Localization::instance()->setLocale(locale);
        const DateContext context{language, QLocale(language), now};
        QCOMPARE(getLastUserActive(person(lastActiveAt, online), context), expected);
    }
};

QTEST_GUILESS_MAIN(TstLastUserActive)
#include "tst_last_user_active.moc"
