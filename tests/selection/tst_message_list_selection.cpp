// Selecting across the messages of the conversation pane, drawn offscreen over a recording
// store and driven by the mouse and keyboard: a drag over two messages and Ctrl+C, a selection
// that outlives its rows while the list scrolls, a triple click, the context menu's copy, and a
// message arriving while the operator types.
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "chat/ChatTestFixture.h"
#include "core/controllers/LifeCycleController.h"
#include "core/registry/Registry.h"
#include "core/storage/KeyValueStore.h"
#include "screens_desktop/chat/show/DChatShowController.h"
#include "support/RecordingFeedback.h"

using namespace chat_test;
using fixtures::ChatShape;
using fixtures::kMe;

namespace {

// Drives the conversation page in a window with simulated mouse and keys, and checks what is drawn
// as selected and what reaches the clipboard. Each test builds a Pane, seeds messages into its
// store and calls show(), which makes the controller, loads the QML page and waits until loading
// ends. Messages are then looked up in the item tree by key, and points inside them are turned
// into window positions for the mouse. The page builds rows and reacts in its own time, so many
// lookups and results are polled with the QTRY macros.
const QString kChat = QStringLiteral("chat-a");

fire::Message textMessage(const QString& key, const QString& text, const QString& sender,
                          qint64 sentAt) {
    fire::Message::Data data;
    data.key = key;
    data.sender = sender;
    data.sentAt = sentAt;
    data.text = text;
    return fire::Message(std::move(data));
}

// Members are destroyed in reverse order, so the view goes before the stores and services the
// controller was given pointers to. dir has to stand before store, whose file path is taken from
// it.
struct Pane {
    Fixture f;
    LifeCycleController lifeCycle;
    RecordingFeedback feedback;
    QTemporaryDir dir;
    KeyValueStore store{dir.filePath("app-store.ini")};
    QQuickView view;
    DChatShowController* controller = nullptr;

    Pane() {
        lifeCycle.setLifecycleState(LifeCycleController::State::Resumed);
        f.seed(fixtures::chat(ChatShape{.key = kChat, .operators = QStringList{kMe}, .apiId = 31}));
    }
    // Runs before any member is destroyed, so the registry is emptied while the view and the
    // services still exist.
    ~Pane() { Registry::instance().clear(); }

    // Messages m0000.. with these texts, a minute apart, alternating sides.
    void seed(const QStringList& texts) {
        // The last message falls one minute before now: three texts are sent at now minus 3, 2 and
        // 1 minutes.
        const qint64 start = f.time.nowMs() - qint64(texts.size()) * 60'000;
        OrderedMap<QString, fire::Message> messages;
        for (int i = 0; i < texts.size(); ++i) {
            const QString sender = i % 2 ? kMe : fixtures::chat({.key = kChat}).visitor();
            const fire::Message m =
                textMessage(key(i), texts[i], sender, start + qint64(i) * 60'000);
            messages.insert(*m.key(), m);
        }
        f.store.messageAnswers[kChat] = messages;
    }
    // Zero padding keeps string order equal to message order: 7 gives m0007 and 149 gives m0149,
    // both ahead of the m9999 that a later test adds.
    static QString key(int i) { return QStringLiteral("m%1").arg(i, 4, 10, QChar(u'0')); }

    void show() {
        controller = DChatShowController::forChat(
            kChat, false,
            {[] { return kChat; },
             [] {
             }},
            {&f.store, &f.session, &lifeCycle, &feedback, f.api.get(), &f.time}, &store);
        // The page gets this object as a property; C++ ownership keeps the QML garbage collector
        // from deleting it.
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // The message area keeps 900 px beside the chat info panel (400 px and the gap), so
        // the short texts stay on one line.
        view.resize(900 + 400 + 20, 600);
        view.setInitialProperties({{"controller", QVariant::fromValue(controller)}});
        view.setSource(QUrl(QStringLiteral("qrc:/Parlora/DChatShowPage.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.requestActivate();
        QTRY_VERIFY(!controller->loading());
    }

    // Depth-first search, parent before children, over visual children rather than QObject
    // children, so rows made by a list are reached as well. Gives the first match, or null when
    // there is none or the start is null.
    static QQuickItem* find(QQuickItem* from, const std::function<bool(QQuickItem*)>& match) {
        if (!from)
            return nullptr;
        if (match(from))
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = find(child, match))
                return found;
        return nullptr;
    }
    QQuickItem* named(const QString& name) const {
        return find(view.rootObject(), [&](QQuickItem* i) { return i->objectName() == name; });
    }
    QQuickItem* list() const { return named(QStringLiteral("messageList")); }
    // The text of a message on screen (null while its row is not built).
    QQuickItem* textOf(const QString& messageKey) const {
        // Items without these properties give an empty key and a null object and are passed over.
        // The visibility check skips hidden items that may still carry the key.
        return find(view.rootObject(), [&](QQuickItem* i) {
            return i->isVisible() && i->property("selectionKey").toString() == messageKey &&
                   i->property("selection").value<QObject*>();
        });
    }
    // The inner text control's selected text as drawn.
    static QString shownSelection(QQuickItem* text) {
        // Looks at direct children only and matches by class name, as the control's C++ class is
        // private to Qt. Without such a child the result is empty, the same as no selection.
        for (QQuickItem* child : text->childItems())
            if (child->inherits("QQuickTextEdit"))
                return child->property("selectedText").toString();
        return {};
    }
    QPoint at(QQuickItem* item, QPointF local) const { return item->mapToScene(local).toPoint(); }
    int offsetAt(QQuickItem* text, QPointF local) const {
        QVariant offset;
        // Untyped QML function parameters and results are passed as QVariant. Were the call to
        // fail, the offset would stay invalid and read as 0, which the range checks in the
        // two-message drag test reject.
        QMetaObject::invokeMethod(text, "sourceOffsetAt", Q_RETURN_ARG(QVariant, offset),
                                  Q_ARG(QVariant, local.x()), Q_ARG(QVariant, local.y()));
        return offset.toInt();
    }

    // A press in one text, a drag in steps, a release in another.
    void drag(QQuickItem* from, QPointF fromLocal, QQuickItem* to, QPointF toLocal) {
        const QPoint a = at(from, fromLocal);
        const QPoint b = at(to, toLocal);
        QTest::mousePress(&view, Qt::LeftButton, {}, a);
        // Intermediate moves make it a drag rather than a jump. The points are a sixth of the way
        // apart, so a distance of 60 px gives 10, 20 and so on, and step 6 lands exactly on b.
        for (int step = 1; step <= 6; ++step) QTest::mouseMove(&view, a + (b - a) * step / 6);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, b);
    }
};

void typeInto(QWindow& window, const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(&window, *c);
}

const QStringList kTexts{QStringLiteral("Is the red one still in stock?"),
                         QStringLiteral("Yes, three left."),
                         QStringLiteral("Great, I will take two.")};

}  // namespace

class TstMessageListSelection : public QObject {
    Q_OBJECT

private slots:
    // A known text set before each test tells a copy that did nothing from one that put an empty
    // string there.
    void init() { QGuiApplication::clipboard()->setText(QStringLiteral("untouched")); }

    void dragOverTwoMessagesCopiesTwoLines() {
        Pane pane;
        pane.seed(kTexts);
        pane.show();
        QQuickItem* first = nullptr;
        QQuickItem* second = nullptr;
        QTRY_VERIFY((first = pane.textOf(Pane::key(0))) && (second = pane.textOf(Pane::key(1))));
        // The middle of each text as drawn (a bubble may be wider than its text).
        const QPointF from(first->implicitWidth() / 2, first->height() / 2);
        const QPointF to(second->implicitWidth() / 2, second->height() / 2);
        const int fromOffset = pane.offsetAt(first, from);
        const int toOffset = pane.offsetAt(second, to);
        // Both offsets must fall strictly inside their texts, or the checks below could pass on
        // whole or empty texts without testing a cut. Offsets 15 and 10, for instance, would copy
        // "still in stock?" and "Yes, three" on two lines.
        QVERIFY(fromOffset > 0 && fromOffset < kTexts[0].size());
        QVERIFY(toOffset > 0 && toOffset < kTexts[1].size());

        pane.drag(first, from, second, to);
        // Ctrl+C goes to the focused item, so the list must have taken focus from the drag first.
        QTRY_VERIFY(pane.list()->hasActiveFocus());
        QCOMPARE(Pane::shownSelection(first), kTexts[0].mid(fromOffset));
        QCOMPARE(Pane::shownSelection(second), kTexts[1].left(toOffset));
        QCOMPARE(Pane::shownSelection(pane.textOf(Pane::key(2))), QString());

        QTest::keyClick(&pane.view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 kTexts[0].mid(fromOffset) + "\n" + kTexts[1].left(toOffset));

        // A click on a text elsewhere clears the selection; Ctrl+C then leaves the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        QTest::mouseClick(&pane.view, Qt::LeftButton, {},
                          pane.at(pane.textOf(Pane::key(2)), {5, 5}));
        QTRY_COMPARE(Pane::shownSelection(first), QString());
        QTest::keyClick(&pane.view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

        // Ctrl+A takes every message.
        QTest::keyClick(&pane.view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&pane.view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), kTexts.join('\n'));
    }

    void selectionOutlivesItsRowsWhileScrolling() {
        Pane pane;
        QStringList texts;
        for (int i = 0; i < 150; ++i) texts << QStringLiteral("message number %1").arg(i);
        pane.seed(texts);
        pane.show();
        QQuickItem* list = pane.list();
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QQuickItem* first = nullptr;
        QQuickItem* last = nullptr;
        QTRY_VERIFY((first = pane.textOf(Pane::key(147))) && (last = pane.textOf(Pane::key(149))));
        // From just inside the left edge of 147 to just inside the right edge of 149, which takes
        // all three texts; 148 holds neither end and is selected whole.
        pane.drag(first, {2, first->height() / 2}, last,
                  {last->implicitWidth() - 1, last->height() / 2});
        const QString expected = texts.mid(147).join('\n');
        QTRY_VERIFY(pane.textOf(Pane::key(148)));
        QCOMPARE(Pane::shownSelection(pane.textOf(Pane::key(148))), texts[148]);

        // To the top: the selected rows are destroyed or reused for other messages, which show
        // no selection.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        // From here on first and last may point to rows that are gone, so each text is looked up
        // again by its key.
        QTRY_VERIFY(list->property("atYBeginning").toBool());
        QTRY_VERIFY(pane.textOf(Pane::key(0)));
        QCOMPARE(Pane::shownSelection(pane.textOf(Pane::key(0))), QString());

        // And back: the rebuilt rows show the selection again, and it copies whole.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(pane.textOf(Pane::key(148)));
        QTRY_COMPARE(Pane::shownSelection(pane.textOf(Pane::key(148))), texts[148]);
        QTest::keyClick(&pane.view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void tripleClickTakesTheLine() {
        Pane pane;
        pane.seed({QStringLiteral("first line here\nsecond line"), kTexts[1]});
        pane.show();
        QQuickItem* text = nullptr;
        QTRY_VERIFY((text = pane.textOf(Pane::key(0))));
        const QPoint point = pane.at(text, {10, 5});
        QTest::mouseDClick(&pane.view, Qt::LeftButton, {}, point);
        QTRY_COMPARE(Pane::shownSelection(text), QStringLiteral("first"));
        // A third click at the same point turns the word selection into the line, which ends at
        // the line break and not at the end of the message.
        QTest::mouseClick(&pane.view, Qt::LeftButton, {}, point);
        QTRY_COMPARE(Pane::shownSelection(text), QStringLiteral("first line here"));
        QTest::keyClick(&pane.view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first line here"));
    }

    void contextMenuCopiesTheSelection() {
        Pane pane;
        pane.seed(kTexts);
        pane.show();
        QQuickItem* first = nullptr;
        QQuickItem* third = nullptr;
        QTRY_VERIFY((first = pane.textOf(Pane::key(0))) && (third = pane.textOf(Pane::key(2))));
        pane.drag(first, {1, first->height() / 2}, third,
                  {third->implicitWidth() - 1, third->height() / 2});
        QTRY_COMPARE(Pane::shownSelection(third), kTexts[2]);

        // The right click lands inside the selection and must not clear it, as the copy is
        // expected to hold all three texts.
        QTest::mouseClick(&pane.view, Qt::RightButton, {},
                          pane.at(pane.textOf(Pane::key(1)), {5, 5}));
        QQuickItem* copy = nullptr;
        // The search starts at the window's content item because a popup is drawn in the window's
        // overlay, outside the page's root item. The height check leaves out a collapsed item.
        QTRY_VERIFY((copy = pane.find(pane.view.contentItem(), [](QQuickItem* i) {
            return i->objectName() == "copyItem" && i->isVisible() && i->height() > 0;
        })));
        QVERIFY(copy->isEnabled());
        auto* menu = copy->property("menu").value<QObject*>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());  // past its opening transition
        QTest::mouseClick(&pane.view, Qt::LeftButton, {},
                          pane.at(copy, {copy->width() / 2, copy->height() / 2}));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), kTexts.join('\n'));
    }

    void aNewMessageLeavesTheInputFocused() {
        Pane pane;
        pane.seed(kTexts);
        pane.show();
        QQuickItem* first = nullptr;
        QQuickItem* second = nullptr;
        QTRY_VERIFY((first = pane.textOf(Pane::key(0))) && (second = pane.textOf(Pane::key(1))));
        pane.drag(first, {1, 5}, second, {second->implicitWidth() - 1, 5});
        QTRY_VERIFY(pane.list()->hasActiveFocus());

        // The operator turns to the composer and types while the selection stays.
        QQuickItem* input = pane.named(QStringLiteral("composerInput"));
        QTest::mouseClick(&pane.view, Qt::LeftButton, {},
                          pane.at(input, {input->width() / 2, input->height() / 2}));
        QTRY_VERIFY(input->hasActiveFocus());
        // Typed in two halves around the arrival: had the new row taken focus, " there" would be
        // missing from the input.
        typeInto(pane.view, "Hi");
        // Key and time both place it after the seeded messages, so the list grows from three rows
        // to four.
        pane.f.store.created(textMessage(QStringLiteral("m9999"), QStringLiteral("Hello?"),
                                         fixtures::chat({.key = kChat}).visitor(),
                                         pane.f.time.nowMs() + 1000));
        QTRY_COMPARE(pane.list()->property("count").toInt(), 4);
        QTRY_VERIFY(pane.textOf(QStringLiteral("m9999")));
        typeInto(pane.view, " there");
        QVERIFY(input->hasActiveFocus());
        QCOMPARE(input->property("text").toString(), QStringLiteral("Hi there"));
    }
};

QTEST_MAIN(TstMessageListSelection)
#include "tst_message_list_selection.moc"
