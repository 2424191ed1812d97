/*
 * Converts Socket.IO packets to and from text: a type digit, an optional namespace, an optional
 * id, then an optional JSON payload. decode() cuts off these parts in that order, parses the rest
 * with parsePayload() and accepts the packet only when payloadFits() finds the shape its type
 * needs, which lets the event dispatch read the name without checking again.
 */
#include "core/infrastructure/socketio/SocketIoPacket.h"

#include <algorithm>
#include <array>

namespace {

// A payload's JSON text parsed. Event frames are short and nearly always ASCII: those are
// narrowed into a buffer on the stack (the parsed document keeps copies of its texts) instead
// of an encoded copy on the heap. Raises what ParsedJson::parse raises.
ParsedJson parsePayload(QStringView text) {
    constexpr qsizetype kOnStack = 2048;
    if (text.size() <= kOnStack) {
        std::array<char, kOnStack + ParsedJson::kReadAhead> bytes;
        char16_t seen = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // Collects the bits of every character so that one test after the loop suffices: "é"
            // (0x00E9) sets bit 0x80, the narrowed bytes are abandoned and the text goes through
            // UTF-8 instead.
            seen |= c;
            bytes[std::size_t(i)] = char(c);
        }
        if ((seen & 0xFF80) == 0) {
            // Fills the room after the text that the parser is told it may read; the length passed
            // on leaves it out.
            std::fill_n(bytes.begin() + text.size(), ParsedJson::kReadAhead, ' ');
            return ParsedJson::parse(std::string_view(bytes.data(), std::size_t(text.size())),
                                     ParsedJson::kReadAhead);
        }
    }
    return ParsedJson::parseBytes(text.toUtf8());
}

bool payloadFits(SocketIoPacket::Type type, const ParsedJson* data) {
    // Only events and acknowledgements must carry a payload.
    if (!data)
        return type != SocketIoPacket::Type::Event && type != SocketIoPacket::Type::Ack;
    const JsonNode root = data->root();
    switch (type) {
        case SocketIoPacket::Type::Connect:
        case SocketIoPacket::Type::ConnectError:
            return root.isNull() || root.isObject();
        case SocketIoPacket::Type::Disconnect:
            return true;
        case SocketIoPacket::Type::Event: {
            if (!root.isList() || root.size() == 0)
                return false;
            bool named = false;
            bool first = true;
            root.forEachElement([&](const JsonNode& element) {
                // Only the first element can name the event: ["a",1] passes, [1,"a"] does not.
                named = named || (first && element.isText());
                first = false;
            });
            return named;
        }
        case SocketIoPacket::Type::Ack:
            return root.isList();
    }
    return false;
}

}  // namespace

QString SocketIoPacket::encode() const {
    QString out = QString::number(static_cast<int>(type));
    if (nsp != QStringLiteral("/"))
        out += nsp + QLatin1Char(',');
    if (id)
        out += QString::number(*id);
    if (data) {
        const JsonNode root = data->root();
        // A payload already held as a tree is written without copying it. Invalid UTF-8 in a text
        // is replaced rather than raised as an exception.
        const Json* tree = root.tree();
        const std::string text =
            (tree ? *tree : root.toJson()).dump(-1, ' ', false, Json::error_handler_t::replace);
        if (text != "null")
            out += QString::fromStdString(text);
    }
    return out;
}

std::optional<SocketIoPacket> SocketIoPacket::decode(QStringView text) {
    // Types above 4, the binary ones among them, are rejected here, which also keeps the cast
    // below within the enum.
    if (text.isEmpty() || text[0] < QLatin1Char('0') || text[0] > QLatin1Char('4'))
        return std::nullopt;
    SocketIoPacket packet;
    packet.type = static_cast<Type>(text[0].unicode() - '0');
    qsizetype pos = 1;
    if (pos < text.size() && text[pos] == QLatin1Char('/')) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), pos);
        // Without a comma the namespace runs to the end of the text. In 2/chat,7["a"] the
        // namespace is "/chat", the id 7 and the payload starts at the bracket.
        const qsizetype end = comma < 0 ? text.size() : comma;
        packet.nsp = text.mid(pos, end - pos).toString();
        pos = comma < 0 ? end : comma + 1;
    }
    // At most 15 digits are taken, which always fit a qint64; a sixteenth makes the packet
    // invalid.
    const qsizetype digitsStart = pos;
    while (pos < text.size() && text[pos].isDigit() && pos - digitsStart < 15) ++pos;
    if (pos > digitsStart) {
        if (pos < text.size() && text[pos].isDigit())
            return std::nullopt;  // an id longer than any real counter
        packet.id = text.mid(digitsStart, pos - digitsStart).toLongLong();
    }
    if (pos < text.size()) {
        // Answers hold maps of thousands of users or chats: their records are read straight
        // from the parsed frame.
        try {
            packet.data = std::make_shared<const ParsedJson>(parsePayload(text.mid(pos)));
        } catch (const Json::exception&) {
            // Broken JSON from the server becomes nullopt, so no parse exception reaches the
            // caller.
            return std::nullopt;
        }
    }
    if (!payloadFits(packet.type, packet.data.get()))
        return std::nullopt;
    return packet;
}
