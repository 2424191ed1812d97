/*
 * Holds a text selection that can span several rows of a model, and translates between scene
 * points, shown positions and offsets into the source text. Edges are kept in the delegate as a
 * row key plus an offset, not as row numbers, and the delegate reads the rows through the
 * ModelRows adapter. Edits of the selection end in changed(), which advances the revision and
 * notifies. Structural changes of the model pass through rowsChanged first, which drops the cached
 * row numbers and a selection that is no longer valid.
 */
#include "core/util/libs/selection/SelectionTransformer.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/util/libs/special_text/MyRegExpSpecialTextSpanBuilder.h"

// Presents the model's rows to the delegate by key and text. Role numbers are looked up once, at
// construction; the map from key to row is built lazily and thrown away after structural changes.
class SelectionTransformer::ModelRows final : public SelectableRows {
public:
    explicit ModelRows(QAbstractItemModel* model) : m_model(model) {
        const auto roles = model->roleNames();
        // A reverse lookup from role name to role number; -1 marks a role the model does not have.
        m_keyRole = roles.key("key", -1);
        m_typeRole = roles.key("type", -1);
        m_textRole = roles.key("text", -1);
    }

    int count() const override { return m_model->rowCount(); }
    QString key(int row) const override {
        return m_model->index(row, 0).data(m_keyRole).toString();
    }
    QString text(int row) const override {
        const QModelIndex index = m_model->index(row, 0);
        // Rows of another type count as empty text. A model without a "type" role has all its rows
        // taken as text.
        if (m_typeRole >= 0 && index.data(m_typeRole).toString() != QLatin1String("text"))
            return {};
        return index.data(m_textRole).toString();
    }
    int rowOf(const QString& key) const override {
        // One pass over the model serves the lookups until the next invalidate(). If a key occurs
        // twice, the later row wins; an unknown key gives -1.
        if (m_stale) {
            m_index.clear();
            for (int row = 0, n = count(); row < n; ++row) m_index.insert(this->key(row), row);
            m_stale = false;
        }
        return m_index.value(key, -1);
    }
    void invalidate() { m_stale = true; }

private:
    // Not owned. setModel replaces the whole adapter when the model changes.
    QAbstractItemModel* m_model;
    int m_keyRole = -1;
    int m_typeRole = -1;
    int m_textRole = -1;
    mutable QHash<QString, int> m_index;
    mutable bool m_stale = true;
};

SelectionTransformer::SelectionTransformer(QObject* parent)
    : QObject(parent)
    , m_delegate(&SeparatedSelectionContainerDelegate::separatedSelectionTransform) {}

SelectionTransformer::~SelectionTransformer() = default;

void SelectionTransformer::setModel(QAbstractItemModel* model) {
    if (model == m_model)
        return;
    // The previous model may live on, and its signals must no longer touch this selection.
    for (const auto& connection : std::as_const(m_connections)) disconnect(connection);
    m_connections.clear();
    m_model = model;
    m_rows.reset(model ? new ModelRows(model) : nullptr);
    // The edges name keys of the previous model, so they are dropped with it.
    m_delegate.clear();
    if (model) {
        m_connections << connect(model, &QAbstractItemModel::rowsInserted, this,
                                 &SelectionTransformer::rowsChanged);
        m_connections << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                 &SelectionTransformer::rowsChanged);
        m_connections << connect(model, &QAbstractItemModel::rowsMoved, this,
                                 &SelectionTransformer::rowsChanged);
        m_connections << connect(model, &QAbstractItemModel::modelReset, this,
                                 &SelectionTransformer::rowsChanged);
        m_connections << connect(model, &QAbstractItemModel::layoutChanged, this,
                                 &SelectionTransformer::rowsChanged);
        // A data change leaves the key-to-row map in place. This holds as long as a row keeps its
        // key for its lifetime; a model that changes keys through dataChanged would leave stale
        // entries.
        m_connections << connect(model, &QAbstractItemModel::dataChanged, this,
                                 &SelectionTransformer::changed);
    }
    emit modelChanged();
    changed();
}

bool SelectionTransformer::hasSelection() const {
    return m_rows && m_delegate.getSelectedContent(*m_rows).has_value();
}

// Just records the edge, so unlike selectWord and selectParagraph it needs no rows.
void SelectionTransformer::press(const QString& key, int offset) {
    m_delegate.startAt({key, offset});
    changed();
    emit started();
}

void SelectionTransformer::extend(const QString& key, int offset) {
    // A drag that no press or other selection came before has no start edge to extend from.
    if (!m_delegate.start())
        return;
    m_delegate.extendTo({key, offset});
    changed();
}

void SelectionTransformer::selectWord(const QString& key, int offset) {
    if (!m_rows)
        return;
    m_delegate.selectWord(*m_rows, key, offset);
    changed();
    emit started();
}

void SelectionTransformer::selectParagraph(const QString& key, int offset) {
    if (!m_rows)
        return;
    m_delegate.selectParagraph(*m_rows, key, offset);
    changed();
    emit started();
}

void SelectionTransformer::selectAll() {
    if (!m_rows)
        return;
    m_delegate.selectAll(*m_rows);
    changed();
    emit started();
}

void SelectionTransformer::clear() {
    // With neither edge set there is nothing to drop, and listeners are not woken.
    if (!m_delegate.start() && !m_delegate.end())
        return;
    m_delegate.clear();
    changed();
}

// -1 means that the row has no part in the selection, or that there is no model; selectionEnd
// answers the same way.
int SelectionTransformer::selectionStart(const QString& key) const {
    const auto range = m_rows ? m_delegate.rangeIn(*m_rows, key) : std::nullopt;
    return range ? range->first : -1;
}

int SelectionTransformer::selectionEnd(const QString& key) const {
    const auto range = m_rows ? m_delegate.rangeIn(*m_rows, key) : std::nullopt;
    return range ? range->second : -1;
}

QString SelectionTransformer::selectedText() const {
    if (!m_rows)
        return {};
    return m_delegate.getSelectedContent(*m_rows).value_or(QString());
}

bool SelectionTransformer::copy() const {
    const auto content = m_rows ? m_delegate.getSelectedContent(*m_rows) : std::nullopt;
    // Without a selection the clipboard keeps what it held.
    if (!content)
        return false;
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(*content);
    return true;
}

void SelectionTransformer::setArea(QQuickItem* area) {
    if (area == m_area)
        return;
    m_area = area;
    emit areaChanged();
}

namespace {

// The topmost shown item under `item` that `isText` accepts and that holds the point. Every
// branch is searched, not only the topmost child under the point: a row's overlays and the
// list's pills may lie over the gaps between texts.
template <typename IsText>
QQuickItem* textUnder(QQuickItem* item, QPointF scenePosition, const IsText& isText) {
    const QList<QQuickItem*> children = item->childItems();
    // Walked from last to first, as a later sibling is painted over an earlier one of the same z.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QQuickItem* child = *it;
        // Hiding or fading out an item does the same to its children, so the whole branch is
        // skipped.
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        const bool inside = child->contains(child->mapFromScene(scenePosition));
        // A text is never searched for further texts inside it; on a miss the search goes on with
        // the next sibling.
        if (isText(child)) {
            if (inside)
                return child;
            continue;
        }
        // A clipping item shows nothing outside its bounds. Without clipping, children may stick
        // out, so the branch is searched even when the point lies outside the item.
        if (child->clip() && !inside)
            continue;
        if (QQuickItem* found = textUnder(child, scenePosition, isText))
            return found;
    }
    return nullptr;
}

}  // namespace

QVariantMap SelectionTransformer::hitTest(QPointF scenePosition) const {
    if (!m_area)
        return {};
    // A text belongs to this selection when its "selection" property points to this object and it
    // has a "selectionKey"; texts tied to another transformer are passed over.
    QQuickItem* text = textUnder(m_area, scenePosition, [this](QQuickItem* item) {
        return item->property("selection").value<QObject*>() == this &&
               item->property("selectionKey").isValid();
    });
    if (!text)
        return {};
    const QPointF local = text->mapFromScene(scenePosition);
    QVariant offset;
    // Called by name with QVariant arguments, as functions written in QML take them. An item
    // without such a function gives an empty result.
    if (!QMetaObject::invokeMethod(text, "sourceOffsetAt", Q_RETURN_ARG(QVariant, offset),
                                   Q_ARG(QVariant, local.x()), Q_ARG(QVariant, local.y())))
        return {};
    return {{QStringLiteral("key"), text->property("selectionKey")},
            {QStringLiteral("offset"), offset.toInt()}};
}

namespace {

// The three builders are made once and reused. `emojiOnly` takes precedence, and `phoneLinks` then
// has no effect.
const MyRegExpSpecialTextSpanBuilder& builderFor(bool emojiOnly, bool phoneLinks) {
    static const MyRegExpSpecialTextSpanBuilder emoji(true);
    static const MyRegExpSpecialTextSpanBuilder links(false, false);
    static const MyRegExpSpecialTextSpanBuilder linksAndPhones(false, true);
    return emojiOnly ? emoji : phoneLinks ? linksAndPhones : links;
}

}  // namespace

// Walks the spans with two counters: `source` in UTF-16 units of the text, `document` in shown
// positions, where an emoji takes one. For "a👍b", split into three spans, position 2 passes "a" (1
// and 1) and the emoji (3 and 2), and so gives offset 3. A position at or past the end gives the
// full source length.
int SelectionTransformer::sourceOffset(const QString& text, bool emojiOnly, bool phoneLinks,
                                       int position) {
    int source = 0;
    int document = 0;
    for (const TextSpan& span : builderFor(emojiOnly, phoneLinks).build(text)) {
        const int length = int(span.text.size());
        const int shown = span.kind == TextSpan::Emoji ? 1 : length;
        if (position < document + shown)
            return span.kind == TextSpan::Emoji ? source : source + (position - document);
        source += length;
        document += shown;
    }
    return source;
}

// The reverse walk of sourceOffset. In "a👍b" offset 3 gives position 2, while offset 2, in the
// middle of the emoji's two units, falls back to the emoji's own position 1. An offset at or past
// the end gives the shown length.
int SelectionTransformer::documentPosition(const QString& text, bool emojiOnly, bool phoneLinks,
                                           int offset) {
    int source = 0;
    int document = 0;
    for (const TextSpan& span : builderFor(emojiOnly, phoneLinks).build(text)) {
        const int length = int(span.text.size());
        const int shown = span.kind == TextSpan::Emoji ? 1 : length;
        if (offset < source + length)
            return span.kind == TextSpan::Emoji ? document : document + (offset - source);
        source += length;
        document += shown;
    }
    return document;
}

void SelectionTransformer::changed() {
    // Advanced before the signal, so that a handler already sees the new revision.
    ++m_revision;
    emit selectionChanged();
}

void SelectionTransformer::rowsChanged() {
    // Must precede the validity check, which reads through these rows and could otherwise meet row
    // numbers from before the change.
    if (m_rows)
        m_rows->invalidate();
    // A selection whose message is gone is forgotten whole, edges included.
    if ((m_delegate.start() || m_delegate.end()) && !m_delegate.isValid(*m_rows))
        m_delegate.clear();
    // Runs even if the selection survived, since added or moved rows can alter what lies between
    // its edges.
    changed();
}
