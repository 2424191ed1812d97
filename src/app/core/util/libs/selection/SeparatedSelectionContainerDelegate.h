#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

#include "core/Export.h"

// The messages a selection runs over, in list order: each row's key and its selectable text
// (empty for rows without text, such as pictures and files).
class PARLORA_APP_EXPORT SelectableRows {
public:
    virtual ~SelectableRows() = default;
    virtual int count() const = 0;
    virtual QString key(int row) const = 0;
    virtual QString text(int row) const = 0;
    // The row of a key, or -1 when the list no longer holds it.
    virtual int rowOf(const QString& key) const = 0;
};

// One end of a selection: an offset (UTF-16 units) into the text of the message with `key`.
struct SelectionEdge {
    QString key;
    int offset = 0;
    friend bool operator==(const SelectionEdge&, const SelectionEdge&) = default;
};

// A selection across the messages of a list, remembered by message key and offset rather
// than by the rows on screen, so it survives scrolling and the rebuilding or reuse of rows.
// Copying hands the selected piece of every message to `transform` separately.
class PARLORA_APP_EXPORT SeparatedSelectionContainerDelegate final {
public:
    using Transform = std::function<QString(const QStringList&)>;

    explicit SeparatedSelectionContainerDelegate(Transform transform);

    // A press: forgets the old selection and starts a new, empty one there.
    void startAt(const SelectionEdge& edge);
    // A drag: moves the end to `edge`; nothing without a start.
    void extendTo(const SelectionEdge& edge);
    // The word around `offset` in the row's text (a double click).
    void selectWord(const SelectableRows& rows, const QString& key, int offset);
    // The line around `offset` in the row's text (a triple click).
    void selectParagraph(const SelectableRows& rows, const QString& key, int offset);
    // From the start of the first row to the end of the last.
    void selectAll(const SelectableRows& rows);
    // Forgets both edges: nothing stays remembered that a later row could pick up.
    void clear();

    const std::optional<SelectionEdge>& start() const { return m_start; }
    const std::optional<SelectionEdge>& end() const { return m_end; }
    // Whether both edges exist and still name rows of the list.
    bool isValid(const SelectableRows& rows) const;

    // The selected range [first, second) of the row with `key`, or nothing.
    std::optional<std::pair<int, int>> rangeIn(const SelectableRows& rows,
                                               const QString& key) const;
    // The copied text: the non-empty pieces in list order through `transform`; nothing when no
    // row has a selected piece.
    std::optional<QString> getSelectedContent(const SelectableRows& rows) const;

    // Joins the pieces with line breaks.
    static QString separatedSelectionTransform(const QStringList& pieces);

private:
    struct Ordered {
        int firstRow, firstOffset, lastRow, lastOffset;
    };
    std::optional<Ordered> ordered(const SelectableRows& rows) const;

    Transform m_transform;
    std::optional<SelectionEdge> m_start;
    std::optional<SelectionEdge> m_end;
};
