#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

#include <memory>

#include "core/Export.h"
#include "core/util/libs/selection/SeparatedSelectionContainerDelegate.h"

// The selection over a message list: the list's delegates report presses, drags and clicks by
// message key and text offset, and read back the range to show from here, so the selection
// does not live in any row. Copying joins the selected piece of every message with a line
// break. The rows are the model's, in its order: "key" names a row, and "text" is selectable
// where "type" is "text".
class PARLORA_APP_EXPORT SelectionTransformer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY modelChanged)
    // Changes with every change of the selection; delegates bind their ranges to it.
    Q_PROPERTY(int revision READ revision NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    // The view the messages are drawn in: a drag looks for the text under the pointer there.
    Q_PROPERTY(QQuickItem* area READ area WRITE setArea NOTIFY areaChanged)

public:
    explicit SelectionTransformer(QObject* parent = nullptr);
    ~SelectionTransformer() override;

    QAbstractItemModel* model() const { return m_model; }
    void setModel(QAbstractItemModel* model);
    QQuickItem* area() const { return m_area; }
    void setArea(QQuickItem* area);
    int revision() const { return m_revision; }
    bool hasSelection() const;

    Q_INVOKABLE void press(const QString& key, int offset);
    Q_INVOKABLE void extend(const QString& key, int offset);
    Q_INVOKABLE void selectWord(const QString& key, int offset);
    Q_INVOKABLE void selectParagraph(const QString& key, int offset);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clear();

    // The selected range of a message's text, or -1 for both when none of it is selected.
    Q_INVOKABLE int selectionStart(const QString& key) const;
    Q_INVOKABLE int selectionEnd(const QString& key) const;
    // The text a copy takes (empty when nothing is selected).
    Q_INVOKABLE QString selectedText() const;
    // Puts the selected text on the clipboard; false, and the clipboard untouched, when nothing
    // is selected.
    Q_INVOKABLE bool copy() const;

    // The message text of this selection under a point of the scene, searched in `area`:
    // {"key", "offset"} from the text's own `selectionKey` and `sourceOffsetAt(x, y)`; empty
    // where no such text is.
    Q_INVOKABLE QVariantMap hitTest(QPointF scenePosition) const;

    // Offsets between a message text and the rich-text document shown for it, where an emoji
    // picture is one position however many characters it stands for.
    Q_INVOKABLE static int sourceOffset(const QString& text, bool emojiOnly, bool phoneLinks,
                                        int position);
    Q_INVOKABLE static int documentPosition(const QString& text, bool emojiOnly, bool phoneLinks,
                                            int offset);

signals:
    void modelChanged();
    void areaChanged();
    void selectionChanged();
    // The operator began a selection (a press, a word, a line or everything): the list takes
    // the keyboard then, for Ctrl+C. A message arriving changes the selection but starts none.
    void started();

private:
    class ModelRows;

    void changed();
    void rowsChanged();

    QPointer<QAbstractItemModel> m_model;
    QPointer<QQuickItem> m_area;
    QList<QMetaObject::Connection> m_connections;
    std::unique_ptr<ModelRows> m_rows;
    SeparatedSelectionContainerDelegate m_delegate;
    int m_revision = 0;
};
