// The emoji picker offscreen: opening it to its first frame (the recents read, the tabs and
// the grids built, the first page drawn), switching from each category to the next with the
// frame that shows it, and scrolling every category from top to bottom one page at a time,
// each frame drawn (the time of each frame, and how many frames in all).
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "core/storage/KeyValueStore.h"
#include "core/util/libs/emoji_picker/EmojiPicker.h"

namespace {

// An item under `root` in the visual tree by its object name (pages made by a Repeater have
// no QObject parent to find them by).
QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    return nullptr;
}

struct PickerScene {
    PickerScene() : preferences(dir.filePath(QStringLiteral("preferences.ini"))) {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(300, 300);
    }

    // A fresh picker, as every opening of the composer's menu makes one, drawn once.
    bool open() {
        picker = std::make_unique<EmojiPicker>(&preferences, EmojiPicker::Config{});
        view.setInitialProperties({{QStringLiteral("picker"), QVariant::fromValue(picker.get())}});
        view.setSource(QUrl(QStringLiteral("qrc:/Parlora/DefaultEmojiPickerView.qml")));
        if (!view.rootObject())
            return false;
        view.show();
        view.grabWindow();
        return true;
    }

    void close() {
        view.setSource({});
        // The view's items go before the picker they bind to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        picker.reset();
    }

    QTemporaryDir dir;
    KeyValueStore preferences;
    // Declared before the view, so the view goes first.
    std::unique_ptr<EmojiPicker> picker;
    QQuickView view;
};

void BM_OpenPickerToFirstFrame(benchmark::State& state) {
    PickerScene scene;
    // Some recents, as after a while of use.
    EmojiPickerInternalUtils utils(&scene.preferences);
    for (const CategoryEmoji& category : defaultEmojiSet())
        for (int i = 0; i < 4; ++i) utils.addEmojiToRecentlyUsed(category.emoji[i]);
    for (auto _ : state) {
        if (!scene.open()) {
            state.SkipWithError("the picker did not load");
            return;
        }
        state.PauseTiming();
        scene.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPickerToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_SwitchCategories(benchmark::State& state) {
    PickerScene scene;
    if (!scene.open()) {
        state.SkipWithError("the picker did not load");
        return;
    }
    auto* pages = scene.view.rootObject()->findChild<QObject*>(QStringLiteral("emojiPages"));
    const int tabs = scene.picker->tabCount();
    int tab = 0;
    for (auto _ : state) {
        tab = (tab + 1) % tabs;
        pages->setProperty("currentIndex", tab);
        scene.view.grabWindow();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwitchCategories)->Unit(benchmark::kMicrosecond);

void BM_ScrollEveryCategory(benchmark::State& state) {
    PickerScene scene;
    if (!scene.open()) {
        state.SkipWithError("the picker did not load");
        return;
    }
    auto* pages = scene.view.rootObject()->findChild<QObject*>(QStringLiteral("emojiPages"));
    qint64 frames = 0;
    for (auto _ : state) {
        for (int tab = 1; tab < scene.picker->tabCount(); ++tab) {
            pages->setProperty("currentIndex", tab);
            scene.view.grabWindow();  // the page's cells built and laid out
            auto* grid =
                itemNamed(scene.view.rootObject(), QStringLiteral("emojiGrid_%1").arg(tab));
            const qreal page = grid->height();
            const qreal end = grid->property("contentHeight").toReal() - page;
            for (qreal y = 0; y < end + page; y += page) {
                grid->setProperty("contentY", qMin(y, qMax(0.0, end)));
                scene.view.grabWindow();
                ++frames;
            }
        }
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
    state.counters["frame_us"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollEveryCategory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
