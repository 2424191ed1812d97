#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "core/Export.h"

// Message text for Qt Quick's rich text: links, e-mails, phones (where asked) and emoji
// pictures as spans, and what a tap or a long press on a link does. QML singleton `RichText`;
// it holds no state.
class PARLORA_APP_EXPORT RichText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Rich text (HTML subset) of a message text: plain text escaped with its blanks and line
    // breaks kept, links underlined at `linkPixelSize` in `color` with their address as the
    // anchor, emoji as `emojiSize` pictures. With `emojiOnly` only emoji are special.
    Q_INVOKABLE static QString toHtml(const QString& text, bool emojiOnly, bool phoneLinks,
                                      const QColor& color, int linkPixelSize = 14,
                                      int emojiSize = 20);
    // "qrc:/assets/images/smiles/<code>.png" of one emoji (the fallback picture for an unknown
    // one).
    Q_INVOKABLE static QString emojiSource(const QString& emoji);
    // Where Backspace at `cursor` starts deleting: the start of an emoji that ends at the
    // cursor, so a whole emoji goes at once; otherwise -1 (the input deletes as usual).
    Q_INVOKABLE static int emojiStartBefore(const QString& text, int cursor);

    // A tap on a link: opens its address (only http, https, mailto and tel).
    Q_INVOKABLE static bool openLink(const QString& address);
    // A long press on a link: Linux has no share sheet, so the link goes to the clipboard
    // (the e-mail or phone itself for mailto: and tel:). Returns the text copied.
    Q_INVOKABLE static QString copyLink(const QString& address);
};
