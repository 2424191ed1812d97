#include "core/infrastructure/firebase/models/LastMessage.h"

namespace fire {

qint64 LastMessage::sentAtFromJson(const FieldInput& in) {
    if (in.raw() && in.raw()->isNumber())
        return readers::asTruncatedInt(in);
    return in.context().time.nowMs();
}

MessageStatus LastMessage::statusFromJson(const FieldInput& in) {
    return readers::lenientEnum<MessageStatus, MessageStatus::sent>(in);
}

MessageType LastMessage::typeFromJson(const FieldInput& in) {
    if (const auto text = readers::lenientText(in))
        return MessageTypeToEnum(*text);
    return MessageType::text;
}

}  // namespace fire
