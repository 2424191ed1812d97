/*
 * Checks the message list model by running it beside a simpler model of the same behaviour and by
 * a few fixed cases. The random test applies each put, batch or removal to the model and to a
 * plain list of key and text pairs, comparing row counts after every step and the full contents at
 * the end. The other test covers a put that changes nothing, lookups by key and values a message
 * leaves unset. Both get their messages from one helper, so equal key and text mean equal data.
 */
#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include "domains/chat/controllers/models/MessageListModel.h"

namespace {

fire::Message message(const QString& key, const QString& text) {
    fire::Message::Data data;
    data.key = key;
    data.sender = QStringLiteral("s");
    data.text = text;
    return fire::Message(std::move(data));
}

}  // namespace

class TstMessageListModel : public QObject {
    Q_OBJECT

private slots:
    // Random puts, batches and removals against a plain ordered reference: the rows always
    // match it, and the model tester sees only consistent changes (never a reset).
    void followsAPlainReference() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QList<std::pair<QString, QString>> reference;
        // The fixed seed gives the same sequence on every run, so a failing step can be
        // reproduced.
        QRandomGenerator random(13);
        const auto find = [&](const QString& key) {
            for (qsizetype i = 0; i < reference.size(); ++i)
                if (reference[i].first == key)
                    return i;
            return qsizetype(-1);
        };
        // Sets the ordering rule expected of the model: a known key keeps its row and takes the
        // new text, a new key goes to the end.
        const auto put = [&](const QString& key, const QString& text) {
            const qsizetype at = find(key);
            if (at >= 0)
                reference[at].second = text;
            else
                reference.append({key, text});
        };
        for (int step = 0; step < 2000; ++step) {
            // With 40 keys over 2000 steps, keys repeat often, so overwrites, inserts and removals
            // of absent keys all occur.
            const QString key = QStringLiteral("k%1").arg(random.bounded(40));
            const QString text = QString::number(step);
            switch (random.bounded(3)) {
                case 0:
                    model.put(key, message(key, text));
                    put(key, text);
                    break;
                case 1: {
                    // A key drawn twice carries the same text both times. The reference then walks
                    // the finished batch, so new keys must be appended in the batch's own order.
                    OrderedMap<QString, fire::Message> batch;
                    for (int i = 0; i < 4; ++i) {
                        const QString k = QStringLiteral("k%1").arg(random.bounded(40));
                        batch.insert(k, message(k, text));
                    }
                    model.putAll(batch);
                    for (const auto& [k, m] : batch) put(k, text);
                    break;
                }
                default:
                    // Compared before the reference loses the key: remove() must return true
                    // exactly when the key was present.
                    QCOMPARE(model.remove(key), find(key) >= 0);
                    if (const qsizetype at = find(key); at >= 0)
                        reference.removeAt(at);
            }
            QCOMPARE(model.rowCount(), int(reference.size()));
        }
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            QCOMPARE(model.data(index, MessageListModel::KeyRole).toString(), reference[row].first);
            QCOMPARE(model.data(index, MessageListModel::TextRole).toString(),
                     reference[row].second);
        }
        QCOMPARE(reset.count(), 0);
    }

    void anUnchangedMessageChangesNoRow() {
        MessageListModel model;
        model.put("a", message("a", "x"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A separately built but equal message, so the model has to compare contents to stay
        // silent. The spy starts after the first put and counts this one alone.
        model.put("a", message("a", "x"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.rowOf("a"), 0);
        QCOMPARE(model.rowOf("b"), -1);
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.value(MessageListModel::TypeRole), QByteArray("type"));
        QCOMPARE(model.data(model.index(0), MessageListModel::TypeRole).toString(),
                 QStringLiteral("text"));
        // The helper sets neither type nor size, so these are the values of an unset message:
        // "text" and -1.
        QCOMPARE(model.data(model.index(0), MessageListModel::SizeRole).toLongLong(), -1ll);
    }
};

QTEST_GUILESS_MAIN(TstMessageListModel)
#include "tst_message_list_model.moc"
