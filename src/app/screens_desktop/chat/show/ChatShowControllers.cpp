/*
 * Ties a conversation's controller to the chat list it was opened from, passing on the list's
 * store, session and two callbacks. Without a list or a chat key there is no controller and the
 * caller gets null.
 */
#include "screens_desktop/chat/show/ChatShowControllers.h"

#include <QPointer>
#include <QQmlEngine>

#include "core/infrastructure/firebase/service/DbService.h"
#include "screens_desktop/chat/list/DChatListController.h"
#include "screens_desktop/chat/show/DChatShowController.h"

DChatShowController* ChatShowControllers::forChat(DChatListController* chatList,
                                                  const QString& chatKey, bool autoJoin) {
    if (!chatList || chatKey.isEmpty())
        return nullptr;
    // The callbacks hold a guarded pointer, so once the list is destroyed they report no chat on
    // screen and closing does nothing.
    QPointer<DChatListController> list = chatList;
    DChatShowController::Hooks hooks{[list] { return list ? list->chatOnScreen() : QString(); },
                                     [list] {
                                         if (list)
                                             list->closeChat();
                                     }};
    ChatShowDependencies dependencies;
    dependencies.db = chatList->store();
    dependencies.session = &chatList->session();
    auto* controller =
        DChatShowController::forChat(chatKey, autoJoin, std::move(hooks), dependencies);
    // The registry owns it, never the QML engine.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}
