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

// Matched on the text's own bytes: every chat of a load carries one.
MessageType LastMessage::typeFromJson(const FieldInput& in) {
    if (!in.raw() || !in.raw()->isText())
        return MessageType::text;
    return enumFromName<MessageType>(in.raw()->text()).value_or(MessageType::text);
}

}  // namespace fire
