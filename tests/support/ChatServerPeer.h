#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// The node chat server of tests/peers/chat-server.js, started for one test: on a free port,
// stopped (killed) when this goes away. Commands go over the script's stdin/stdout channel and
// are answered synchronously; every wait is bounded so that a broken peer fails the test
// instead of hanging it.
class ChatServerPeer final {
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        QByteArray token = "test-token";
        QString fixturesPath;  // empty: no answers until fixture() sets them
        int pingIntervalMs = 25000;
        int pingTimeoutMs = 20000;
    };

    explicit ChatServerPeer(Options options);
    ChatServerPeer() : ChatServerPeer(Options{}) {}
    ~ChatServerPeer();
    ChatServerPeer(const ChatServerPeer&) = delete;
    ChatServerPeer& operator=(const ChatServerPeer&) = delete;

    // Starts node and waits for it to listen; false (with a warning) when it does not.
    bool start();
    // Kills the process at once, like a crashed server.
    void kill();
    // Kills it and starts it again on the same port; records and fixtures start afresh.
    bool restart();
    // Stops and resumes the process (SIGSTOP/SIGCONT): a frozen server that answers nothing.
    void freeze();
    void thaw();

    quint16 port() const { return m_port; }
    QUrl url() const;
    const QByteArray& token() const { return m_options.token; }

    // Sends one control command; throws std::runtime_error when it fails or times out.
    Json command(const QString& name, Json arguments = Json::object());
    // The text frames received, e.g. "421[\"operator/getAllUsers\"]".
    QStringList frames();
    void fixture(const QString& name, Json value);
    void emitEvent(const QString& event, Json payload, const QString& room = {});

private:
    bool launch(quint16 port);
    std::optional<Json> readLine(int timeoutMs);

    Options m_options;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_buffer;
    quint16 m_port = 0;
    int m_nextId = 1;
};
