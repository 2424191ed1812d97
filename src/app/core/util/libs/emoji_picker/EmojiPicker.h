#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <memory>

#include "core/Export.h"
#include "core/util/libs/emoji_picker/Emoji.h"
#include "core/util/libs/emoji_picker/EmojiPickerInternalUtils.h"

class EmojiGridModel;
class KeyValueStore;

// The composer's emoji panel: the recents tab first, then the eight categories, each a grid of
// `columns` cells; a long press on an emoji with skin tones offers its five toned forms. A pick
// goes into the recents (without its tone) and into the text input at its cursor, replacing the
// selection. Made each time the panel opens, it reads the recents then; once the panel has
// closed (`active` false) a late pick does nothing.
class PARLORA_APP_EXPORT EmojiPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(int columns READ columns CONSTANT)
    Q_PROPERTY(int tabCount READ tabCount CONSTANT)
    // The text input picks go into: a TextEdit or TextArea.
    Q_PROPERTY(QObject* textController READ textController WRITE setTextController NOTIFY
                   textControllerChanged)

public:
    struct Config {
        int columns = 7;
        int recentsMax = 28;
        bool skinTonesEnabled = true;
        friend bool operator==(const Config&, const Config&) = default;
    };
    // The tag of the platform's preferences in the registry, where the recents are kept.
    static constexpr auto preferencesTag = "preferences";
    static constexpr qreal tabBarHeight = 46;

    explicit EmojiPicker(QObject* parent = nullptr);
    EmojiPicker(KeyValueStore* preferences, Config config, QObject* parent = nullptr);
    ~EmojiPicker() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    bool loaded() const { return m_loaded; }
    int columns() const { return m_config.columns; }
    int tabCount() const { return int(m_tabs.size()); }
    QObject* textController() const { return m_textController; }
    void setTextController(QObject* controller);

    // The tab's category name ("RECENT", "SMILEYS", ...) and its cells.
    Q_INVOKABLE QString categoryName(int tab) const;
    Q_INVOKABLE EmojiGridModel* tab(int index) const;
    // The cell's emoji followed by its five toned forms; empty for an emoji without tones.
    Q_INVOKABLE QStringList toneChoices(int tab, int row) const;
    // Picks the cell's emoji, toned when `tone` is 0 to 4: into the recents (the recents tab is
    // refreshed unless the pick came from it, so it does not reorder under the pointer), then
    // into the text input. Returns the text inserted; nothing happens once the panel is closed.
    Q_INVOKABLE QString pick(int tab, int row, int tone = -1);

    // Where the tone bar of the cell `index` goes, in the window: over the row above the cell,
    // from the picker's left edge for the first three columns, centred on the cell in the
    // middle one, up to the right edge for the last three.
    Q_INVOKABLE static QPointF toneOverlayPosition(int index, qreal pickerX, qreal pickerY,
                                                   qreal pickerWidth, qreal scrollOffset,
                                                   int columns = 7);

signals:
    void activeChanged();
    void loadedChanged();
    void textControllerChanged();
    // After every pick that went through.
    void picked(int category, const QString& emoji);

private:
    void load();
    void insertIntoText(const QString& emoji);

    Config m_config;
    EmojiPickerInternalUtils m_utils;
    QList<EmojiGridModel*> m_tabs;
    QPointer<QObject> m_textController;
    bool m_active = true;
    bool m_loaded = false;
};
