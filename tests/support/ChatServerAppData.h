#pragma once

#include <QString>
#include <QUrl>

#include <memory>

#include "domains/app/models/AppData.h"

// A signed-in operator whose live store is the chat server at `url` (service 5, account 6).
std::shared_ptr<const AppData> chatServerAppData(const QUrl& url, const QString& operatorKey,
                                                 bool visitorsEnabled);
