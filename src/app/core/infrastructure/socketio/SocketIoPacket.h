#pragma once

#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <optional>

#include "core/Export.h"

// One Socket.IO 5 packet as it travels inside an Engine.IO "message" packet over the
// websocket, e.g. `2["chat.updated",{...}]` or `31[{...}]`. Binary packets are not spoken.
struct PARLORA_APP_EXPORT SocketIoPacket {
    enum class Type { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4 };

    Type type = Type::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> id;
    nlohmann::ordered_json data;  // null when the packet carries none

    // The text after the Engine.IO type digit "4".
    QString encode() const;
    // nullopt for anything that is not a well-formed text packet of the types above.
    static std::optional<SocketIoPacket> decode(QStringView text);
};
