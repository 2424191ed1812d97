#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>

#include "core/Export.h"

// Shows the emoji of an editable text (the composer's input) in the colour emoji font of the
// same Noto artwork as the message pictures. The characters stay in the document as they are,
// so the cursor, selection, copying and the text sent see the emoji itself.
class PARLORA_APP_EXPORT EmojiHighlighter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)

public:
    static constexpr auto emojiFamily = "Noto Color Emoji";

    explicit EmojiHighlighter(QObject* parent = nullptr);
    ~EmojiHighlighter() override;

    QQuickTextDocument* document() const { return document_; }
    void setDocument(QQuickTextDocument* document);

signals:
    void documentChanged();

private:
    class Highlighter;

    QPointer<QQuickTextDocument> document_;
    QPointer<Highlighter> highlighter_;
};
