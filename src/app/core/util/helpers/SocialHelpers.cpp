/*
 * Answers two questions about a channel code from tables written in code: what it is called and
 * how its icon is drawn. The SocialHelpers methods wrap these lookups for QML, turning the
 * optional icon into a map with fixed keys. The tables cover different codes: "yandex" has a name
 * but no icon, "whatsapp" an icon but no name.
 */
#include "core/util/helpers/SocialHelpers.h"

OrderedMap<QString, QString> getSocialNames() {
    return {
        {QStringLiteral("vk"), QStringLiteral("Вконтакте")},
        {QStringLiteral("viber"), QStringLiteral("Viber")},
        {QStringLiteral("fb"), QStringLiteral("Facebook")},
        {QStringLiteral("telegram"), QStringLiteral("Telegram")},
        {QStringLiteral("yandex"), QStringLiteral("Яндекс.Диалоги")},
        {QStringLiteral("wazzup"), QStringLiteral("Wazzup")},
        {QStringLiteral("avito"), QStringLiteral("Avito")},
        {QStringLiteral("max"), QStringLiteral("MAX")},
    };
}

OrderedMap<QString, OrderedMap<QString, QString>> getIntegrationTypeToChannelVariable() {
    // Only "wazzup" has an entry, so a caller must expect other integration types to be absent.
    return {
        {QStringLiteral("wazzup"),
         {
             {QStringLiteral("target_name"), QStringLiteral("channels")},
             {QStringLiteral("target_delete_text"), QStringLiteral("Канал не подключен")},
         }},
    };
}

// Codes are compared exactly, case included, so "VK" finds nothing.
std::optional<SocialIcon> socialIcon(const QString& code) {
    const auto path = [](const char* file) {
        return QStringLiteral("qrc:/assets/icons/social/") + QLatin1String(file);
    };
    // code, colour, file, tinted white, padded, clipped to the corners
    if (code == u"vk")
        return SocialIcon{QColor(0x00, 0x77, 0xFF), path("vk.svg"), true, true, false};
    if (code == u"viber")
        return SocialIcon{QColor(0x8F, 0x5D, 0xB7), path("viber.svg"), true, true, false};
    if (code == u"facebook")
        return SocialIcon{QColor(0x18, 0x77, 0xF2), path("facebook.svg"), true, true, false};
    if (code == u"whatsapp")
        return SocialIcon{QColor(0x25, 0xD3, 0x66), path("whatsapp.svg"), true, true, false};
    // Neither tinted nor padded: the picture keeps its own colours and takes up the whole box.
    if (code == u"wazzup")
        return SocialIcon{QColor(0x4C, 0xAF, 0x50), path("wz.png"), false, false, false};
    if (code == u"instagram")
        return SocialIcon{QColor(0xC1, 0x35, 0x84), path("instagram.svg"), true, true, false};
    if (code == u"telegram")
        return SocialIcon{QColor(0x00, 0x88, 0xCC), path("tg.svg"), true, true, false};
    // Left untinted, since a white icon would vanish on this white box.
    if (code == u"avito")
        return SocialIcon{QColor(0xFF, 0xFF, 0xFF), path("avito.svg"), false, true, false};
    // The one clipped icon: the box is transparent and there is no padding, so the picture itself
    // has to show the rounded corners.
    if (code == u"max")
        return SocialIcon{QColor(Qt::transparent), path("max.svg"), false, false, true};
    return std::nullopt;
}

QVariantMap SocialHelpers::icon(const QString& code) const {
    const auto found = socialIcon(code);
    // Carries the same keys as a found icon, so QML reads no undefined value for an unknown code.
    if (!found)
        return {{QStringLiteral("known"), false},
                {QStringLiteral("color"), QColor(Qt::transparent)},
                {QStringLiteral("source"), QString()},
                {QStringLiteral("tinted"), false},
                {QStringLiteral("padded"), false},
                {QStringLiteral("clipped"), false}};
    return {{QStringLiteral("known"), true},           {QStringLiteral("color"), found->color},
            {QStringLiteral("source"), found->source}, {QStringLiteral("tinted"), found->tinted},
            {QStringLiteral("padded"), found->padded}, {QStringLiteral("clipped"), found->clipped}};
}

QString SocialHelpers::socialName(const QString& code) const {
    // Follows the codes of the name table, so "fb" gives "Facebook" while "facebook", the icon's
    // code, gives "".
    return getSocialNames().value(code);
}
