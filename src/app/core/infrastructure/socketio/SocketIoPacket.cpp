#include "core/infrastructure/socketio/SocketIoPacket.h"

namespace {

bool payloadFits(SocketIoPacket::Type type, const ParsedJson* data) {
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
        const Json* tree = root.tree();
        const std::string text =
            (tree ? *tree : root.toJson()).dump(-1, ' ', false, Json::error_handler_t::replace);
        if (text != "null")
            out += QString::fromStdString(text);
    }
    return out;
}

std::optional<SocketIoPacket> SocketIoPacket::decode(QStringView text) {
    if (text.isEmpty() || text[0] < QLatin1Char('0') || text[0] > QLatin1Char('4'))
        return std::nullopt;
    SocketIoPacket packet;
    packet.type = static_cast<Type>(text[0].unicode() - '0');
    qsizetype pos = 1;
    if (pos < text.size() && text[pos] == QLatin1Char('/')) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), pos);
        const qsizetype end = comma < 0 ? text.size() : comma;
        packet.nsp = text.mid(pos, end - pos).toString();
        pos = comma < 0 ? end : comma + 1;
    }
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
            const QByteArray utf8 = text.mid(pos).toUtf8();
            packet.data = std::make_shared<const ParsedJson>(ParsedJson::parseBytes(utf8));
        } catch (const Json::exception&) {
            return std::nullopt;
        }
    }
    if (!payloadFits(packet.type, packet.data.get()))
        return std::nullopt;
    return packet;
}
