/*
 * Presents one list of emoji to a QML grid as rows with named roles. setEmoji() brings the rows to
 * a new list in three steps, removing the surplus, changing what differs and appending the rest,
 * so the view keeps its cells instead of being reset.
 */
#include "core/util/libs/emoji_picker/EmojiGridModel.h"

#include "screens/common/rich_text/RichText.h"

EmojiGridModel::EmojiGridModel(Category category, QObject* parent)
    : QAbstractListModel(parent), m_category(category) {}

void EmojiGridModel::setEmoji(const QList<Emoji>& emoji) {
    // Rows are compared by position, not by searching for moves. From [A, B, C] to [X, B, Y, Z]
    // the first three are compared, and Z is inserted as row 3.
    const int common = int(qMin(m_emoji.size(), emoji.size()));
    if (emoji.size() < m_emoji.size()) {
        beginRemoveRows({}, common, int(m_emoji.size()) - 1);
        m_emoji.resize(common);
        endRemoveRows();
    }
    int firstChanged = -1;
    int lastChanged = -1;
    for (int row = 0; row < common; ++row) {
        if (m_emoji[row] == emoji[row])
            continue;
        m_emoji[row] = emoji[row];
        if (firstChanged < 0)
            firstChanged = row;
        lastChanged = row;
    }
    // One signal spans the first to the last difference, including equal rows between them: rows 0
    // to 2 in the example above.
    if (firstChanged >= 0)
        emit dataChanged(index(firstChanged), index(lastChanged));
    // After a removal both sizes are equal, so rows are inserted only when the new list is longer
    // than the old one was.
    if (emoji.size() > m_emoji.size()) {
        beginInsertRows({}, common, int(emoji.size()) - 1);
        m_emoji.append(emoji.mid(common));
        endInsertRows();
    }
}

int EmojiGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_emoji.size());
}

QVariant EmojiGridModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid, out-of-range and foreign indexes, so the row can be used for the list
    // unchecked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Emoji& emoji = m_emoji[index.row()];
    switch (role) {
        case EmojiRole:
            return emoji.emoji();
        case NameRole:
            return emoji.name();
        case HasSkinToneRole:
            return emoji.hasSkinTone();
        case SourceRole:
            return RichText::emojiSource(emoji.emoji());
        default:
            return {};
    }
}

QHash<int, QByteArray> EmojiGridModel::roleNames() const {
    return {{EmojiRole, "emoji"},
            {NameRole, "name"},
            {HasSkinToneRole, "hasSkinTone"},
            {SourceRole, "source"}};
}
