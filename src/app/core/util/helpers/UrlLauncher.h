#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include "core/Export.h"

// Opens addresses that come from outside (links in messages, visitors' pages, listings) in the
// system's default handler. Only web, mail and phone addresses are opened; anything else is
// refused and logged, so a visitor cannot make the operator's desktop run a file or a custom
// handler. QML singleton `UrlLauncher`.
class PARLORA_APP_EXPORT UrlLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Whether `url` is an address this application opens: http and https with a host, mailto
    // and tel.
    static bool canOpenUrl(const QUrl& url);
    // The address typed or received as text, percent-encoded as a whole.
    static QUrl urlFromText(const QString& text);
    // Opens `url` when it may be opened; returns whether it was handed to the system. A refused
    // address is logged; one the system cannot open is reported as "Could not launch " + url.
    static bool openUrl(const QUrl& url);

    Q_INVOKABLE bool canOpen(const QUrl& url) const { return canOpenUrl(url); }
    Q_INVOKABLE bool open(const QUrl& url) const { return openUrl(url); }
    // The same for an address given as text (a listing's or a visitor page's address).
    Q_INVOKABLE bool openText(const QString& text) const { return openUrl(urlFromText(text)); }
};
