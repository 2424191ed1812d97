// The conversation pane drawn offscreen over a recording store: it opens at the newest
// message under its day's pill, keeps the newest message in view when one arrives, and shows
// the composer that fits the operator (join button or input).
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "chat/ChatTestFixture.h"
#include "core/controllers/LifeCycleController.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "core/theme/AppThemes.h"
#include "screens_desktop/chat/show/DChatShowController.h"
#include "support/RecordingFeedback.h"

using namespace chat_test;
using fixtures::ChatShape;
using fixtures::kMe;

namespace {

const QString kChat = QStringLiteral("chat-a");
constexpr qint64 kDayMs = 24 * 3600 * 1000;

// The key is padded to four digits, so index 7 gives "m0007" and keys sort as text in the same
// order as their numbers up to 9999.
fire::Message textMessage(int index, const QString& sender, qint64 sentAt) {
    fire::Message::Data data;
    data.key = QStringLiteral("m%1").arg(index, 4, 10, QChar(u'0'));
    data.sender = sender;
    data.sentAt = sentAt;
    data.text = QStringLiteral("message number %1").arg(index);
    return fire::Message(std::move(data));
}

// Everything one test needs to show the pane: fake services, a key-value store in a temporary
// folder, the window and the controller. Seed the messages first, then call show(), then look up
// items by name. The controller is null until show() has run.
struct PaneView {
    Fixture f;
    LifeCycleController lifeCycle;
    RecordingFeedback feedback;
    QTemporaryDir dir;
    // Built from dir, so dir has to stay declared above it: members are initialised in order of
    // declaration.
    KeyValueStore store{dir.filePath("app-store.ini")};
    QQuickView view;
    DChatShowController* controller = nullptr;

    // By default the chat already has kMe as an operator, which makes the pane show the input.
    // Passing std::nullopt seeds a chat without operators, for which the join button is shown.
    explicit PaneView(std::optional<QStringList> operators = QStringList{kMe}) {
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        f.seed(fixtures::chat(ChatShape{.key = kChat, .operators = operators, .apiId = 31}));
    }
    // The destructor body runs before the members are destroyed, so whatever the registry holds is
    // let go while the services and the window still exist.
    ~PaneView() { Registry::instance().clear(); }

    // Yesterday's and today's messages, alternating senders in runs of three.
    void seedMessages(int count) {
        const qint64 now = f.time.nowMs();
        OrderedMap<QString, fire::Message> messages;
        for (int i = 0; i < count; ++i) {
            // Spreads the messages evenly over the last 24 hours. With 120 of them the step is
            // 86400000 / 120 = 720000 ms, so the first is a day old and the last 12 minutes old;
            // none lies in the future.
            const qint64 at = now - kDayMs + qint64(i) * (kDayMs / count);
            // Messages 0 to 2 come from the visitor, 3 to 5 from kMe, and so on.
            const QString sender = (i / 3) % 2 ? kMe : fixtures::chat({.key = kChat}).visitor();
            const fire::Message m = textMessage(i, sender, at);
            messages.insert(*m.key(), m);
        }
        f.store.messageAnswers[kChat] = messages;
    }

    // One message per text, from the visitor, a minute apart.
    void seedTexts(const QStringList& texts) {
        OrderedMap<QString, fire::Message> messages;
        for (int i = 0; i < texts.size(); ++i) {
            // With three texts the ages are 3, 2 and 1 minutes, so the list shows them in the
            // order given.
            fire::Message::Data data = textMessage(i, fixtures::chat({.key = kChat}).visitor(),
                                                   f.time.nowMs() - (texts.size() - i) * 60000)
                                           .data();
            data.text = texts.at(i);
            // Copied out first, because the next line moves data away.
            const QString key = *data.key;
            messages.insert(key, fire::Message(std::move(data)));
        }
        f.store.messageAnswers[kChat] = messages;
    }

    // Creates the controller, loads the page around it and returns once the window is exposed and
    // the chat has loaded, so tests can look at items straight away.
    void show() {
        // The controller is handed bare pointers to members of this struct, so it must not be used
        // after the PaneView is gone.
        controller = DChatShowController::forChat(
            kChat, false,
            {[] { return kChat; },
             [] {
             }},
            {&f.store, &f.session, &lifeCycle, &feedback, f.api.get(), &f.time}, &store);
        // Keeps the QML engine's garbage collector from deleting an object that the tests still
        // reach through the pointer.
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(900, 600);
        // Must come before setSource(), which creates the root item: the initial properties are
        // applied during that creation, so bindings find the controller from the start.
        view.setInitialProperties({{"controller", QVariant::fromValue(controller)}});
        view.setSource(QUrl(QStringLiteral("qrc:/Parlora/DChatShowPage.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(!controller->loading());
    }

    QQuickItem* item(const QString& name) const { return find(view.rootObject(), name); }
    // Searches depth first through the visual children, where a list view puts its rows, and
    // returns the first match or nullptr. Hidden items are found as well, which lets tests ask a
    // found item whether it is visible.
    static QQuickItem* find(QQuickItem* from, const QString& name) {
        if (from->objectName() == name)
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    // isVisible() is the effective state, so an item under a hidden ancestor is left out. An item
    // that is merely scrolled out of the window still counts.
    QList<QQuickItem*> visibleAll(const QString& name) const {
        QList<QQuickItem*> out;
        collect(view.rootObject(), name, out);
        return out;
    }
    // Goes on below a match and below hidden items, so the whole tree is walked.
    static void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& out) {
        if (from->objectName() == name && from->isVisible())
            out << from;
        for (QQuickItem* child : from->childItems()) collect(child, name, out);
    }
    QQuickItem* list() const { return item(QStringLiteral("messageList")); }
};

}  // namespace

class TstChatShowPage : public QObject {
    Q_OBJECT

private slots:
    // The renderer Parlora picks where there is no GPU: controls that draw through shader
    // effects show nothing on it.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void opensAtTheNewestMessageUnderItsPill() {
        PaneView pane;
        pane.seedMessages(120);
        pane.show();
        QQuickItem* list = pane.list();
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 120);
        // Layout and positioning finish in later turns of the event loop, hence the retrying
        // checks here rather than plain ones.
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QTRY_VERIFY(!pane.visibleAll(QStringLiteral("datePill")).isEmpty());
        // Only the rows on screen are built.
        QVERIFY(pane.visibleAll(QStringLiteral("messageBody")).size() < 60);

        // Rows reused for the other side while scrolling keep their bubbles within 75 % of the
        // row and on their own side.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QTRY_VERIFY(list->property("atYBeginning").toBool());
        // Gathered after the list has reached its beginning, because scrolling rebinds or replaces
        // the rows.
        const auto bubbles = pane.visibleAll(QStringLiteral("messageBubble"));
        QVERIFY(!bubbles.isEmpty());
        for (QQuickItem* bubble : bubbles) {
            const QQuickItem* row = bubble->parentItem();
            // The extra pixel allows for rounding of the width.
            QVERIFY2(bubble->width() <= row->width() * 0.75 + 1, "bubble wider than 75 %");
            const bool right = row->property("operatorSide").toBool();
            // A bubble on the visitor's side starts at x 0 and one on the operator's side is
            // pushed right, so the position alone tells the side.
            QCOMPARE(bubble->x() > 0, right);
        }
    }

    // A bubble is as wide as its text, within 30 % and 75 % of the row.
    void bubblesAreAsWideAsTheirText() {
        PaneView pane;
        const QString medium = QStringLiteral("Delivery in Moscow takes one or two days");
        // One text for each case: "Hi" is too short and stops at the lower bound, the medium one
        // lies in between, and six copies of it stop at the upper bound. On a row of 800 pixels
        // the bounds are 240 and 600.
        pane.seedTexts({QStringLiteral("Hi"), medium, QString(medium + u' ').repeated(6)});
        pane.show();
        QTRY_COMPARE(pane.list()->property("count").toInt(), 3);
        QTRY_COMPARE(pane.visibleAll(QStringLiteral("messageBubble")).size(), 3);
        auto bubbles = pane.visibleAll(QStringLiteral("messageBubble"));
        // The order of visual children need not be the order of the rows, so the bubbles are
        // sorted from top to bottom by their scene position.
        std::sort(bubbles.begin(), bubbles.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({}).y() < b->mapToScene({}).y();
        });
        const qreal row = bubbles.at(0)->parentItem()->width();
        QCOMPARE(bubbles.at(0)->width(), row * 0.3);
        QVERIFY2(bubbles.at(1)->width() > row * 0.3 && bubbles.at(1)->width() < row * 0.75,
                 qPrintable(QString::number(bubbles.at(1)->width() / row)));
        QCOMPARE(bubbles.at(2)->width(), row * 0.75);
    }

    void aLiveMessageKeepsTheNewestInView() {
        PaneView pane;
        pane.seedMessages(80);
        pane.show();
        QQuickItem* list = pane.list();
        QTRY_VERIFY(list->property("atYEnd").toBool());
        // Index 500 gives a key that none of the 80 seeded messages has, and a time one second
        // ahead makes it the newest.
        pane.f.store.created(textMessage(500, kMe, pane.f.time.nowMs() + 1000));
        // The count is awaited first; otherwise the check below could pass on the position from
        // before the row arrived.
        QTRY_COMPARE(list->property("count").toInt(), 81);
        QTRY_VERIFY(list->property("atYEnd").toBool());
    }

    void composerFitsTheOperator_data() {
        QTest::addColumn<bool>("joined");
        QTest::newRow("joined: the input") << true;
        QTest::newRow("not joined: the join button") << false;
    }

    void composerFitsTheOperator() {
        QFETCH(bool, joined);
        PaneView pane(joined ? std::optional(QStringList{kMe}) : std::nullopt);
        pane.seedMessages(3);
        pane.show();
        QQuickItem* join = pane.item("joinButton");
        // Both controls exist in either case, so the test compares their visibility instead of
        // looking for a missing item.
        QTRY_COMPARE(join->isVisible(), !joined);
        QCOMPARE(pane.item("composerInput")->isVisible(), joined);
        if (joined)
            return;
        // The join button is really drawn: the accent colour shows inside its left edge.
        const QImage shot = pane.view.grabWindow();
        // Four pixels in from the left at half height. The scene point is used directly as an
        // image pixel, which holds at a device pixel ratio of 1.
        const QPoint inside = join->mapToScene(QPointF(4, join->height() / 2)).toPoint();
        QCOMPARE(shot.pixelColor(inside), AppThemes().raisedButtonBackground);
    }

    // The keys as the input meets them: Shift+Enter breaks the line with a plain "\n" (not
    // the line separator a text control would insert), Enter sends.
    void shiftEnterBreaksTheLineEnterSends() {
        PaneView pane;
        pane.seedMessages(3);
        pane.show();
        QQuickItem* input = pane.item("composerInput");
        // Key events are sent to the window, which passes them to its focus item, so the input
        // needs active focus before the first key.
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        for (char c : {'o', 'n', 'e'}) QTest::keyClick(&pane.view, c);
        QTest::keyClick(&pane.view, Qt::Key_Return, Qt::ShiftModifier);
        for (char c : {'t', 'w', 'o'}) QTest::keyClick(&pane.view, c);
        QCOMPARE(pane.controller->commentText(), QStringLiteral("one\ntwo"));
        pane.f.store.take();
        QTest::keyClick(&pane.view, Qt::Key_Return);
        // The recorded call holds JSON, and in a raw string "\n" is a backslash and an "n": the
        // escaped form of the line break typed above.
        QTRY_VERIFY(
            pane.f.store.calls.contains(R"(sendMessage chat-a {"text":"one\ntwo","type":"text"})"));
        QTRY_COMPARE(pane.controller->commentText(), QString());
    }

    // The tile of the file going up shows how far it has gone; the others show nothing.
    void anUploadShowsHowFarItHasGoneOnItsTile() {
        PaneView pane;
        pane.seedMessages(3);
        pane.show();
        AttachmentListModel* strip = pane.controller->attachments();
        // filePath() just builds a name and nothing is written there, so the tiles here work
        // without the files themselves.
        strip->append(Attachment("offer.pdf", pane.dir.filePath("offer.pdf"), AttachmentType::doc));
        strip->append(
            Attachment("price.xlsx", pane.dir.filePath("price.xlsx"), AttachmentType::doc));
        strip->append(Attachment("shot.png", pane.dir.filePath("shot.png"), AttachmentType::image));
        // Documents by the icon of their extension, pictures by themselves.
        const auto icon = [strip](int row) {
            return strip->index(row).data(AttachmentListModel::IconRole).toString();
        };
        QVERIFY2(icon(1).endsWith("/common/images/files/icon-file-xlsx@2x.png"),
                 qPrintable(icon(1)));
        // An empty icon tells the view to show the picture itself.
        QCOMPARE(icon(2), QString());
        QTRY_VERIFY(pane.visibleAll(QStringLiteral("uploadProgress")).isEmpty());
        // Progress is addressed by the entry's id, not by its row. With 0.4 the filled part must
        // be 40 % of the track; rounding absorbs fractions of a pixel.
        strip->setProgress(strip->entries().first().id, 0.4);
        QTRY_COMPARE(pane.visibleAll(QStringLiteral("uploadProgress")).size(), 1);
        QQuickItem* track = pane.visibleAll(QStringLiteral("uploadProgress")).first();
        QQuickItem* done = pane.visibleAll(QStringLiteral("uploadProgressDone")).first();
        // Rules out a division by zero in the next check.
        QVERIFY(track->width() > 0);
        QCOMPARE(qRound(100 * done->width() / track->width()), 40);
        // Saves a screenshot to the path in PARLORA_SHOT when that is set; the checks do not
        // depend on it.
        if (!qEnvironmentVariableIsEmpty("PARLORA_SHOT"))
            pane.view.grabWindow().save(qEnvironmentVariable("PARLORA_SHOT"));
        // An empty optional, rather than a value such as 1.0, is what takes the bar away.
        strip->setProgress(strip->entries().first().id, std::nullopt);
        QTRY_VERIFY(pane.visibleAll(QStringLiteral("uploadProgress")).isEmpty());
    }
};

QTEST_MAIN(TstChatShowPage)
#include "tst_chat_show_page.moc"
