#include "core/infrastructure/socketio/SocketIoPacket.h"

#include "core/util/records/JsonParse.h"

namespace {

bool payloadFits(SocketIoPacket::Type type, const Json& data) {
    switch (type) {
        case SocketIoPacket::Type::Connect:
        case SocketIoPacket::Type::ConnectError:
            return data.is_null() || data.is_object();
        case SocketIoPacket::Type::Disconnect:
            return true;
        case SocketIoPacket::Type::Event:
            return data.is_array() && !data.empty() && data.front().is_string();
        case SocketIoPacket::Type::Ack:
            return data.is_array();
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
    if (!data.is_null())
        out += QString::fromStdString(data.dump(-1, ' ', false, Json::error_handler_t::replace));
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
        // Answers hold maps of thousands of users or chats: the linear parser keeps that cheap.
        try {
            const QByteArray utf8 = text.mid(pos).toUtf8();
            packet.data = parseJson(std::string_view(utf8.constData(), utf8.size()));
        } catch (const Json::exception&) {
            return std::nullopt;
        }
    }
    if (!payloadFits(packet.type, packet.data))
        return std::nullopt;
    return packet;
}
