// Feeds arbitrary frames to the Socket.IO packet decoder. Whatever the input, decoding either
// refuses it or yields a packet of a known type whose payload fits that type; a packet of any
// type but "disconnect" (whose payload is not sent) encodes to a frame that decodes to the same
// packet.

#include <QString>

#include <cstddef>
#include <cstdint>

#include "core/infrastructure/socketio/SocketIoPacket.h"
#include "core/util/records/Json.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString frame = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto packet = SocketIoPacket::decode(frame);
    if (!packet)
        return 0;
    using Type = SocketIoPacket::Type;
    const Json payload = packet->dataJson();
    switch (packet->type) {
        case Type::Event:
            check(payload.is_array() && !payload.empty() && payload.front().is_string());
            break;
        case Type::Ack:
            check(payload.is_array());
            break;
        case Type::Connect:
        case Type::ConnectError:
            check(payload.is_null() || payload.is_object());
            break;
        case Type::Disconnect:
            return 0;
    }
    check(!packet->id || *packet->id >= 0);
    const auto again = SocketIoPacket::decode(packet->encode());
    check(again.has_value());
    check(again->type == packet->type && again->nsp == packet->nsp && again->id == packet->id);
    check(again->dataJson().dump() == payload.dump());
    return 0;
}
