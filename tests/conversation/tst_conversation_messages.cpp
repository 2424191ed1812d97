// The message list model: order, days, sender runs across midnight, live rows, edit offer.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <map>

#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "screens_desktop/chat/show/models/ConversationMessagesModel.h"

using Json = nlohmann::ordered_json;
using Model = ConversationMessagesModel;

namespace {

// 2026-03-10 23:58 and later, Moscow time (the tests pin TZ=Europe/Moscow).
constexpr qint64 kBeforeMidnight = 1773176280000;
// Steps from kBeforeMidnight in this unit cross the day boundary at 2: one minute on is 23:59,
// three minutes on is 00:01 of the next day.
constexpr qint64 kMinute = 60000;

class Source {
public:
    Source() { model.setItemRoleNames({{Qt::UserRole + 1, "key"}}); }

    // A new key is appended as the last row whatever its time, which leaves sorting to the model
    // under test. A known key keeps its row, gets its message replaced and is announced through
    // dataChanged.
    void put(const QString& key, const QString& sender, std::optional<qint64> sentAt,
             const QString& type = "text", bool autoInvitation = false,
             const QString& status = "sent") {
        Json json{{"type", type.toStdString()},
                  {"sender", sender.toStdString()},
                  {"text", "hello"},
                  {"status", status.toStdString()}};
        // Without a time the field is left out of the JSON altogether, not written as null.
        if (sentAt)
            json["sentAt"] = *sentAt;
        if (autoInvitation)
            json["autoInvitation"] = true;
        // Asked before the map is written, since afterwards every key would be known.
        const bool known = messages.count(key) > 0;
        messages.insert_or_assign(key, fire::Message::fromJson(json));
        if (!known) {
            auto* item = new QStandardItem;
            // Set before appendRow(), so that the key can already be read when rowsInserted is
            // emitted.
            item->setData(key, Qt::UserRole + 1);
            model.appendRow(item);
        } else {
            for (int r = 0; r < model.rowCount(); ++r)
                if (model.item(r)->data(Qt::UserRole + 1) == key)
                    emit model.dataChanged(model.index(r, 0), model.index(r, 0));
        }
    }
    // The row goes first and the message second, so a listener can still look the message up while
    // the removal is announced. put() appends a key once, so at most one row matches.
    void remove(const QString& key) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.item(r)->data(Qt::UserRole + 1) == key)
                model.removeRow(r);
        messages.erase(key);
    }
    // The returned function captures this Source and hands out copies of its messages. The Source
    // has to outlive the model that uses it, so the tests declare it first.
    Model::Lookup lookup() {
        return [this](const QString& key) -> std::optional<fire::Message> {
            const auto it = messages.find(key);
            return it == messages.end() ? std::nullopt : std::optional(it->second);
        };
    }

    QStandardItemModel model;
    std::map<QString, fire::Message> messages;
};

fire::FireChat chat(const QStringList& operators, std::optional<qint64> createdAt = {}) {
    Json json{{"key", "c1"}, {"siteId", 5}, {"apiId", 1}, {"widgetId", 7}, {"visitor", "v"}};
    // An empty list leaves the field out, so chat({}) is a chat without any operators.
    if (!operators.isEmpty()) {
        Json list = Json::array();
        for (const auto& o : operators) list.push_back(o.toStdString());
        json["operators"] = list;
    }
    if (createdAt)
        json["createdAt"] = *createdAt;
    return fire::FireChat::fromJson(json);
}

// Reads one role from top to bottom as text: a bool turns into "true" or "false", a missing value
// into an empty string.
QStringList column(const Model& model, int role) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out.append(model.data(model.index(r), role).toString());
    return out;
}

QString runs(const Model& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex i = model.index(r);
        QString s = QString(i.data(Model::ShowTitleRole).toBool() ? "T" : "") +
                    (i.data(Model::ShowInfoRole).toBool() ? "I" : "");
        out.append(s.isEmpty() ? "." : s);
    }
    return out.join(u' ');
}

}  // namespace

class TstConversationMessages : public QObject {
    Q_OBJECT

private slots:
    void orderedByTimeAndGroupedByDay() {
        Source source;
        // Arrival order differs from time order; two days around midnight.
        source.put("m3", "op", kBeforeMidnight + 3 * kMinute);
        source.put("m1", "op", kBeforeMidnight);
        source.put("m2", "op", kBeforeMidnight + kMinute);
        source.put("m4", "vis", kBeforeMidnight + 4 * kMinute);
        Model model;
        // Attached before setSource(), so the tester also watches the first fill for wrong signals
        // or indexes.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(nullptr, "op");
        model.setSource(&source.model, source.lookup());
        QCOMPARE(column(model, Model::KeyRole), (QStringList{"m1", "m2", "m3", "m4"}));
        QCOMPARE(column(model, Model::DayKeyRole),
                 (QStringList{"2026-03-10", "2026-03-10", "2026-03-11", "2026-03-11"}));
        QCOMPARE(column(model, Model::TimeTextRole),
                 (QStringList{"23:58", "23:59", "00:01", "00:02"}));
        // The day boundary cuts the operator's run: each day shows its own name and time.
        QCOMPARE(runs(model), "T I TI TI");
    }

    void liveMessagesUpdateOnlyTheirNeighbours() {
        Source source;
        source.put("a", "op", kBeforeMidnight - 10 * kMinute);
        source.put("b", "op", kBeforeMidnight - 8 * kMinute);
        Model model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(nullptr, "op");
        model.setSource(&source.model, source.lookup());
        QCOMPARE(runs(model), "T I");
        // The spies start after the first fill, so they count live changes alone.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

        // A visitor message between the two splits the run.
        source.put("v", "vis", kBeforeMidnight - 9 * kMinute);
        QCOMPARE(column(model, Model::KeyRole), (QStringList{"a", "v", "b"}));
        QCOMPARE(runs(model), "TI TI TI");
        source.put("c", "op", kBeforeMidnight - 7 * kMinute);
        // "b" was a run of its own; with "c" behind it, it keeps the title and passes the info on
        // to "c".
        QCOMPARE(runs(model), "TI TI T I");
        // One insertion each for "v" and "c" and no reset, which would cost a view its scroll
        // position and its rows.
        QCOMPARE(inserts.size(), 2);
        QCOMPARE(resets.size(), 0);

        // A changed time moves the row; a removal joins the run again.
        source.put("v", "vis", kBeforeMidnight - 6 * kMinute);
        // The time of "v" went from 9 to 6 minutes before the base, past "c" at 7, so it ends up
        // last and the three operator messages form one run.
        QCOMPARE(column(model, Model::KeyRole), (QStringList{"a", "b", "c", "v"}));
        QCOMPARE(runs(model), "T . I TI");
        source.remove("v");
        QCOMPARE(runs(model), "T . I");
        QCOMPARE(resets.size(), 0);
    }

    void messageWithoutTimeTakesTheChatsCreation() {
        Source source;
        source.put("late", "op", kBeforeMidnight);
        source.put("untimed", "vis", std::nullopt);
        Model model;
        model.setChat(chat({"op"}, kBeforeMidnight - kMinute));
        model.setSource(&source.model, source.lookup());
        // The untimed message is sorted by the chat's creation, a minute before "late". The
        // borrowed time serves the order alone: its time text stays empty.
        QCOMPARE(column(model, Model::KeyRole), (QStringList{"untimed", "late"}));
        QCOMPARE(column(model, Model::TimeTextRole), (QStringList{"", "23:58"}));
    }

    // Of the four rows just the first may be edited: the others are an automatic invitation, a
    // file and another operator's message. The times lie 1 ms apart to fix the order.
    void editOfferAndReadMarks() {
        Source source;
        source.put("own", "op", kBeforeMidnight, "text", false, "read");
        source.put("invite", "op", kBeforeMidnight + 1, "text", true);
        source.put("file", "op", kBeforeMidnight + 2, "file", false, "delivered");
        source.put("other", "op2", kBeforeMidnight + 3);
        Model model;
        model.setStore(nullptr, "op");
        model.setChat(chat({"op"}));
        model.setSource(&source.model, source.lookup());
        QCOMPARE(column(model, Model::CanEditRole),
                 (QStringList{"true", "false", "false", "false"}));
        // "delivered" shows the same mark as "sent", and another operator's message has no mark at
        // all.
        QCOMPARE(column(model, Model::ReadMarkRole), (QStringList{"read", "sent", "sent", ""}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setChat(chat({}));  // the operator left
        // Without this signal a view would go on offering the edit.
        QVERIFY(!changed.isEmpty());
        QCOMPARE(column(model, Model::CanEditRole),
                 (QStringList{"false", "false", "false", "false"}));
        // The operator is put back first, so that setEditable(false) alone can be what withdraws
        // the offer.
        model.setChat(chat({"op"}));
        model.setEditable(false);  // the archived view
        QCOMPARE(column(model, Model::CanEditRole),
                 (QStringList{"false", "false", "false", "false"}));
    }
};

QTEST_GUILESS_MAIN(TstConversationMessages)
#include "tst_conversation_messages.moc"
