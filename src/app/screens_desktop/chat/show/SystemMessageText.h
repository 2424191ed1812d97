#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include "core/Export.h"

// The texts of system messages that are more than plain text (QML singleton
// `SystemMessageText`, no state): the visitor's introduction as rich text with its links, and
// auto-replies with their HTML character references decoded.
class PARLORA_APP_EXPORT SystemMessageText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "&amp;", "&#39;", "&#x44F;", "&nbsp;" ... as the characters they stand for.
    Q_INVOKABLE static QString decodeEntities(const QString& text);
    Q_INVOKABLE static QString escape(const QString& text) { return text.toHtmlEscaped(); }
    // The introduction: name in bold, then e-mail, phone and address lines where present,
    // each a link (mailto:, tel: with the phone as stored but shown masked, the address
    // unchanged). Every value is escaped; the address opens only when it is an http or https one.
    Q_INVOKABLE static QString introductionHtml(const QVariantMap& attributes);
};
