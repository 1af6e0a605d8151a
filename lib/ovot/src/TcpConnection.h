#pragma once
// A one-client TCP server socket on the loopback address, over which the
// library log streams its lines to a desktop tool. Used from one thread at a
// time by its owner.

#include <cstddef>

namespace ovot {

class TCPConnection {
public:
    enum State { kClosed = 0, kListening = 1, kConnected = 2 };

    TCPConnection() = default;
    virtual ~TCPConnection();
    TCPConnection(const TCPConnection&) = delete;
    TCPConnection& operator=(const TCPConnection&) = delete;

    // Listens on 127.0.0.1:`port` (0: any free port, see GetPort): 0, or -1
    // with everything closed.
    int Listen(int port);
    // Accepts a waiting client, or drains what the client sent (a client
    // that left closes everything). Never waits. 0.
    int Poll();
    // All `length` bytes to the client within a second: 0; -1 otherwise
    // (before a client came, the listening socket stays; a failed send
    // closes everything).
    int Send(const void* data, int length);
    void Close();

    State GetState() const { return m_state; }
    // The port listened on, 0 when closed.
    int GetPort() const { return m_state == kClosed ? 0 : m_port; }

private:
    int m_port = 0;
    State m_state = kClosed;
    int m_listening = -1;
    int m_client = -1;
    char m_buffer[1024] = {};
};

}  // namespace ovot
