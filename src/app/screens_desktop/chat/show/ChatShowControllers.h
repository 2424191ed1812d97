#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "core/Export.h"
#include "screens_desktop/chat/show/DChatShowController.h"

class DChatListController;

// Where the chat list's conversation pane gets its controller (QML singleton
// `ChatShowControllers`, no state): the one registered under the chat's key, made and started
// when there is none. The chat list's closeChat removes it for good.
class PARLORA_APP_EXPORT ChatShowControllers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The chat list tells which chat is on screen and takes the pane back to its table; its
    // store and signed-in state are the conversation's.
    Q_INVOKABLE static DChatShowController* forChat(DChatListController* list,
                                                    const QString& chatKey, bool autoJoin);
};
