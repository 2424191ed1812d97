#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

#include "core/Export.h"
#include "core/util/records/Json.h"
#include "core/util/records/ParsedJson.h"

// One Socket.IO 5 packet as it travels inside an Engine.IO "message" packet over the
// websocket, e.g. `2["chat.updated",{...}]` or `31[{...}]`. Binary packets are not spoken.
struct PARLORA_APP_EXPORT SocketIoPacket {
    enum class Type { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4 };

    Type type = Type::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> id;
    // The payload; nullptr when the packet carries none. A decoded packet's is parsed on the
    // fast path and shared with whoever reads its arguments.
    std::shared_ptr<const ParsedJson> data;

    // A packet to send with `payload`.
    void setData(Json payload) { data = std::make_shared<const ParsedJson>(std::move(payload)); }
    // The payload as a tree of its own (null for none).
    Json dataJson() const { return data ? data->root().toJson() : Json(); }

    // The text after the Engine.IO type digit "4".
    QString encode() const;
    // nullopt for anything that is not a well-formed text packet of the types above.
    static std::optional<SocketIoPacket> decode(QStringView text);
};
