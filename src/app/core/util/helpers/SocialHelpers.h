#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "core/Export.h"
#include "core/util/OrderedMap.h"

// How the channel icon control draws one messaging channel.
struct PARLORA_APP_EXPORT SocialIcon {
    QColor color;    // the box behind the icon
    QString source;  // the icon file among the assets
    bool tinted;     // drawn white rather than in its own colours
    bool padded;     // inset by a fifth of the box on each side
    bool clipped;    // cut to the box's rounded corners
};

// The display names of the channels a visitor can write through, by channel code, in the order
// the screens list them. Facebook is "fb" here (and "facebook" for its icon).
PARLORA_APP_EXPORT OrderedMap<QString, QString> getSocialNames();

// For each integration type, the collection of the chat's integration data that lists its
// targets ("target_name") and the text shown when the chat's target is not among them
// ("target_delete_text").
PARLORA_APP_EXPORT OrderedMap<QString, OrderedMap<QString, QString>>
getIntegrationTypeToChannelVariable();

// The icon of a channel code, or nothing for a code without one.
PARLORA_APP_EXPORT std::optional<SocialIcon> socialIcon(const QString& code);

// The channel table for QML (singleton `SocialHelpers`).
class PARLORA_APP_EXPORT SocialHelpers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // {known, color, source, tinted, padded, clipped}; `known` is false for a code without an
    // icon, whose box stays transparent.
    Q_INVOKABLE QVariantMap icon(const QString& code) const;
    // The display name of a channel code, "" for one without a name.
    Q_INVOKABLE QString socialName(const QString& code) const;
};
