#pragma once

#include <QList>
#include <QString>

#include <tuple>

#include "core/Export.h"
#include "core/util/libs/emoji_picker/EmojiPickerData.h"
#include "core/util/records/Record.h"

struct EmojiData {
    QString emoji;
    QString name;
    bool hasSkinTone = false;
};

// One emoji of the picker: its text, its English name and whether skin tones apply to it.
class PARLORA_APP_EXPORT Emoji : public Record<Emoji, EmojiData> {
public:
    using Data = EmojiData;
    static constexpr const char* kName = "Emoji";
    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("emoji", &Data::emoji, required<asText>),
            field("name", &Data::name, required<asText>),
            field("hasSkinTone", &Data::hasSkinTone, orDefault<asBool, false>),
        };
    }
    using Record::Record;

    const QString& emoji() const { return data().emoji; }
    const QString& name() const { return data().name; }
    bool hasSkinTone() const { return data().hasSkinTone; }

    // "Emoji: 😀, Name: Grinning Face, HasSkinTone: false".
    QString toString() const;
};

struct RecentEmojiData {
    Emoji emoji;
    qint64 counter = 1;
};

// An entry of the recents; the order of the list alone says which was used last.
class PARLORA_APP_EXPORT RecentEmoji : public Record<RecentEmoji, RecentEmojiData> {
public:
    using Data = RecentEmojiData;
    static constexpr const char* kName = "RecentEmoji";
    static constexpr auto fields() {
        using namespace readers;
        using record_ops::field;
        return std::tuple{
            field("emoji", &Data::emoji, required<asRecord<Emoji>>),
            field("counter", &Data::counter, required<asInteger>),
        };
    }
    using Record::Record;

    const Emoji& emoji() const { return data().emoji; }
    qint64 counter() const { return data().counter; }
};

// One tab of the picker.
struct CategoryEmoji {
    Category category;
    QList<Emoji> emoji;
};

// The tabs SMILEYS to FLAGS from the generated data, built once.
PARLORA_APP_EXPORT const QList<CategoryEmoji>& defaultEmojiSet();
