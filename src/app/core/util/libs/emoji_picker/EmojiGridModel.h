#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

#include "core/Export.h"
#include "core/util/libs/emoji_picker/Emoji.h"

// The cells of one tab of the emoji picker, in display order.
class PARLORA_APP_EXPORT EmojiGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by EmojiPicker")

public:
    enum Role { EmojiRole = Qt::UserRole + 1, NameRole, HasSkinToneRole, SourceRole };

    explicit EmojiGridModel(Category category, QObject* parent = nullptr);

    Category category() const { return m_category; }
    const QList<Emoji>& emoji() const { return m_emoji; }
    // Replaces the cells: the rows that differ change, the rest is inserted or removed.
    void setEmoji(const QList<Emoji>& emoji);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    Category m_category;
    QList<Emoji> m_emoji;
};
