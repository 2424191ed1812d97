/*
 * Keeps a selection as two edges, each a message key and a text offset, and turns them into row
 * ranges only when asked. The edges stay in the order they were set, so the end may lie above the
 * start; ordered() sorts them and cuts their offsets to the current text on each query. rangeIn()
 * builds on that for one row, and getSelectedContent() builds on rangeIn() for the copied text.
 * The rows are passed in with each call, so no row index is kept between calls.
 */
#include "core/util/libs/selection/SeparatedSelectionContainerDelegate.h"

#include <QTextBoundaryFinder>

SeparatedSelectionContainerDelegate::SeparatedSelectionContainerDelegate(Transform transform)
    : m_transform(std::move(transform)) {}

void SeparatedSelectionContainerDelegate::startAt(const SelectionEdge& edge) {
    m_start = edge;
    m_end = edge;
}

void SeparatedSelectionContainerDelegate::extendTo(const SelectionEdge& edge) {
    if (m_start)
        m_end = edge;
}

void SeparatedSelectionContainerDelegate::selectWord(const SelectableRows& rows, const QString& key,
                                                     int offset) {
    // A key the list does not hold drops the old selection instead of leaving it in place.
    const int row = rows.rowOf(key);
    if (row < 0)
        return clear();
    const QString text = rows.text(row);
    offset = qBound(0, offset, int(text.size()));
    if (text.isEmpty())
        return startAt({key, 0});
    // An offset at the end of the text has no character after it, so the last character's word is
    // taken: in "hi you" offset 6 becomes 5 and gives 3 to 6.
    const int at = qMin(offset, int(text.size()) - 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(at);
    // On a boundary the position itself is the start; a step back from there would take in the
    // piece before it.
    int first = finder.isAtBoundary() ? at : int(finder.toPreviousBoundary());
    // The search backwards may have moved the finder, so it is set back before looking forward.
    finder.setPosition(at);
    int last = int(finder.toNextBoundary());
    if (first < 0)
        first = 0;
    if (last < 0)
        last = int(text.size());
    m_start = SelectionEdge{key, first};
    m_end = SelectionEdge{key, last};
}

void SeparatedSelectionContainerDelegate::selectParagraph(const SelectableRows& rows,
                                                          const QString& key, int offset) {
    const int row = rows.rowOf(key);
    if (row < 0)
        return clear();
    const QString text = rows.text(row);
    offset = qBound(0, offset, int(text.size()));
    // The line starts after the nearest break before the offset; with no break, -1 + 1 gives 0.
    // Offset 0 is kept apart because lastIndexOf() reads -1 as the last character. In "ab\ncd"
    // offset 4 gives 3 to 5, and offset 2, on the break itself, gives 0 to 2.
    const int first = offset == 0 ? 0 : int(text.lastIndexOf(u'\n', offset - 1)) + 1;
    int last = int(text.indexOf(u'\n', offset));
    if (last < 0)
        last = int(text.size());
    m_start = SelectionEdge{key, first};
    m_end = SelectionEdge{key, last};
}

void SeparatedSelectionContainerDelegate::selectAll(const SelectableRows& rows) {
    if (rows.count() == 0)
        return clear();
    const int last = rows.count() - 1;
    m_start = SelectionEdge{rows.key(0), 0};
    m_end = SelectionEdge{rows.key(last), int(rows.text(last).size())};
}

void SeparatedSelectionContainerDelegate::clear() {
    m_start.reset();
    m_end.reset();
}

bool SeparatedSelectionContainerDelegate::isValid(const SelectableRows& rows) const {
    return m_start && m_end && rows.rowOf(m_start->key) >= 0 && rows.rowOf(m_end->key) >= 0;
}

std::optional<SeparatedSelectionContainerDelegate::Ordered>
SeparatedSelectionContainerDelegate::ordered(const SelectableRows& rows) const {
    if (!isValid(rows))
        return std::nullopt;
    const int startRow = rows.rowOf(m_start->key);
    const int endRow = rows.rowOf(m_end->key);
    // The text may have become shorter since the edge was set, so a stored offset can lie past its
    // end.
    const auto clamp = [&](int row, int offset) {
        return qBound(0, offset, int(rows.text(row).size()));
    };
    const int startOffset = clamp(startRow, m_start->offset);
    const int endOffset = clamp(endRow, m_end->offset);
    // Pairs compare by row first and by offset only within one row, so a drag upwards from (3, 5)
    // to (1, 2) comes out as first (1, 2) and last (3, 5).
    if (std::pair(startRow, startOffset) <= std::pair(endRow, endOffset))
        return Ordered{startRow, startOffset, endRow, endOffset};
    return Ordered{endRow, endOffset, startRow, startOffset};
}

std::optional<std::pair<int, int>> SeparatedSelectionContainerDelegate::rangeIn(
    const SelectableRows& rows, const QString& key) const {
    const auto range = ordered(rows);
    const int row = rows.rowOf(key);
    // An unknown key has row -1, which lies before any first row and so gives nothing here.
    if (!range || row < range->firstRow || row > range->lastRow)
        return std::nullopt;
    const int first = row == range->firstRow ? range->firstOffset : 0;
    const int last = row == range->lastRow ? range->lastOffset : int(rows.text(row).size());
    // An empty stretch counts as none: a press without a drag, a row without text, or a first row
    // whose edge is at its end.
    if (first >= last)
        return std::nullopt;
    return std::pair(first, last);
}

std::optional<QString> SeparatedSelectionContainerDelegate::getSelectedContent(
    const SelectableRows& rows) const {
    const auto range = ordered(rows);
    if (!range)
        return std::nullopt;
    QStringList pieces;
    for (int row = range->firstRow; row <= range->lastRow; ++row) {
        // Rows without a selected piece are left out, so the transform gets no empty strings.
        if (const auto selected = rangeIn(rows, rows.key(row)))
            pieces.append(rows.text(row).mid(selected->first, selected->second - selected->first));
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return m_transform(pieces);
}

QString SeparatedSelectionContainerDelegate::separatedSelectionTransform(
    const QStringList& pieces) {
    return pieces.join(u'\n');
}
