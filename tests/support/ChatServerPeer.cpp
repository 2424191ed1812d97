/*
 * Runs a node script as a child process and exchanges JSON lines with it: requests go to its
 * stdin, answers come back on its stdout. A launch is complete once the script has reported the
 * port it listens on. After that, command() writes a request with a fresh id and reads lines until
 * the answer with that id arrives; frames(), fixture() and emitEvent() are built on it.
 */
#include "support/ChatServerPeer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <stdexcept>

ChatServerPeer::ChatServerPeer(Options options) : m_options(std::move(options)) {}

ChatServerPeer::~ChatServerPeer() {
    kill();
}

QUrl ChatServerPeer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

bool ChatServerPeer::start() {
    return launch(0);
}

bool ChatServerPeer::restart() {
    // Before a first successful start the port is 0, which makes this the same as start().
    // Afterwards, clients that hold the old url() can reach the new process.
    const quint16 port = m_port;
    kill();
    return launch(port);
}

void ChatServerPeer::kill() {
    if (!m_process)
        return;
    thaw();
    m_process->kill();
    // Waits for the exit so that the process is gone before restart() asks for the same port
    // again.
    m_process->waitForFinished(5000);
    m_process.reset();
    // Output left over from the old process would otherwise be taken for the first line of the
    // next launch.
    m_buffer.clear();
}

void ChatServerPeer::freeze() {
    // processId() is 0 when nothing runs, and kill() with pid 0 would signal the test's own
    // process group.
    if (m_process && m_process->processId() > 0)
        ::kill(static_cast<pid_t>(m_process->processId()), SIGSTOP);
}

void ChatServerPeer::thaw() {
    if (m_process && m_process->processId() > 0)
        ::kill(static_cast<pid_t>(m_process->processId()), SIGCONT);
}

bool ChatServerPeer::launch(quint16 port) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        qWarning("node is not installed");
        return false;
    }
    QStringList arguments{QStringLiteral(PARLORA_SOURCE_DIR "/tests/peers/chat-server.js"),
                          QStringLiteral("--port"),
                          QString::number(port),
                          QStringLiteral("--token"),
                          QString::fromUtf8(m_options.token),
                          QStringLiteral("--ping-interval"),
                          QString::number(m_options.pingIntervalMs),
                          QStringLiteral("--ping-timeout"),
                          QString::number(m_options.pingTimeoutMs)};
    if (!m_options.fixturesPath.isEmpty())
        arguments << QStringLiteral("--fixtures") << m_options.fixturesPath;
    m_process = std::make_unique<QProcess>();
    // The script's stderr goes straight to the test's stderr, which leaves stdout to the protocol
    // lines that readLine() parses.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setWorkingDirectory(QStringLiteral(PARLORA_SOURCE_DIR));
    m_process->start(node, arguments);
    if (!m_process->waitForStarted(10000)) {
        qWarning("node did not start");
        m_process.reset();
        return false;
    }
    const auto first = readLine(15000);
    if (!first || !first->contains("listening")) {
        qWarning("the chat server peer did not report its port");
        // Ends the process here, so a failed launch leaves none running.
        kill();
        return false;
    }
    m_port = static_cast<quint16>((*first)["listening"].get<int>());
    return true;
}

std::optional<ChatServerPeer::Json> ChatServerPeer::readLine(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Buffered lines are served before the deadline or the process is looked at, since one
        // read may bring several lines. They are still delivered after the process has exited.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            // With exceptions turned off, text that is not JSON comes back as discarded and is
            // skipped, so stray output does not end the wait.
            Json parsed = Json::parse(line.toStdString(), nullptr, false);
            if (parsed.is_discarded())
                continue;
            return parsed;
        }
        if (!m_process || deadline.hasExpired())
            return std::nullopt;
        // Keep the test's own event loop turning while we wait: its sockets talk to this peer.
        QEventLoop loop;
        QTimer tick;
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, &loop,
                         &QEventLoop::quit);
        QObject::connect(m_process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Wakes the loop at least every 200 ms to check the deadline again: 5000 ms left gives a
        // tick of 200, 50 left gives 50, and 0 left gives 1.
        tick.start(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 200)));
        // Output that arrived before the connections above were made may not signal again, so it
        // is read at once instead of waited for.
        if (m_process->bytesAvailable() == 0)
            loop.exec();
        m_buffer += m_process->readAllStandardOutput();
        if (m_process->state() == QProcess::NotRunning && m_buffer.indexOf('\n') < 0)
            return std::nullopt;
    }
}

ChatServerPeer::Json ChatServerPeer::command(const QString& name, Json arguments) {
    if (!m_process)
        throw std::runtime_error("chat server peer is not running");
    const int id = m_nextId++;
    Json request = Json::object();
    request["id"] = id;
    request["cmd"] = name.toStdString();
    // Arguments sit beside id and cmd at the top level, so they must not use those names: they
    // would overwrite them.
    for (auto& [key, value] : arguments.items()) request[key] = value;
    m_process->write(QByteArray::fromStdString(request.dump() + '\n'));
    for (;;) {
        const auto line = readLine(10000);
        if (!line)
            throw std::runtime_error("chat server peer did not answer " + name.toStdString());
        // Skips lines that belong to no request or to an earlier one, such as a late answer to a
        // command that had timed out.
        if (!line->contains("id") || (*line)["id"] != id)
            continue;
        if (line->contains("error"))
            throw std::runtime_error((*line)["error"].dump());
        return (*line)["result"];
    }
}

QStringList ChatServerPeer::frames() {
    QStringList out;
    for (const auto& frame : command(QStringLiteral("frames")))
        out << QString::fromStdString(frame.get<std::string>());
    return out;
}

void ChatServerPeer::fixture(const QString& name, Json value) {
    command(QStringLiteral("fixture"),
            Json{{"name", name.toStdString()}, {"value", std::move(value)}});
}

void ChatServerPeer::emitEvent(const QString& event, Json payload, const QString& room) {
    Json arguments{{"event", event.toStdString()}, {"payload", std::move(payload)}};
    if (!room.isEmpty())
        arguments["room"] = room.toStdString();
    command(QStringLiteral("emit"), std::move(arguments));
}
