/*
 * Serves one loopback client without a thread of its own: Listen opens the port, Poll accepts the
 * client and later discards its input, and Send pushes bytes out. The state moves from closed to
 * listening to connected, and Close takes it back from either. While a client is connected the
 * listening socket stays open but is not accepted from; once the client is gone, Listen must be
 * called again.
 */
#include "lib/ovot/src/TcpConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace ovot {

namespace {

// Whether `fd` is ready for `events` within `timeoutMs`: 1 ready, 0 not, -1 a failed wait.
int WaitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    int got = 0;
    do {
        got = ::poll(&entry, 1, timeoutMs);
    } while (got < 0 && errno == EINTR);
    // A signal only restarts the wait, so -1 from here never stands for EINTR.
    if (got < 0) return -1;
    if (got == 0) return 0;
    // A closed or failed socket counts as readable: the read that follows tells.
    return (entry.revents & (events | POLLHUP | POLLERR)) != 0 ? 1 : 0;
}

}  // namespace

TCPConnection::~TCPConnection() {
    Close();
}

int TCPConnection::Listen(int port) {
    if (port < 0 || port > 65535) return -1;
    Close();
    m_port = port;
    m_listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_listening < 0) return -1;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Loopback only: the log is for a tool on this machine.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // SO_REUSEADDR has to be set before bind to have an effect on it; getsockname then overwrites
    // `address`, which is how a request for port 0 learns the port the system chose.
    if (::setsockopt(m_listening, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(m_listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listening, 128) != 0 ||
        ::getsockname(m_listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Close();
        return -1;
    }
    m_port = ntohs(address.sin_port);
    m_state = kListening;
    return 0;
}

int TCPConnection::Poll() {
    if (m_state == kListening) {
        const int ready = WaitFor(m_listening, POLLIN, 0);
        if (ready < 0) {
            Close();
        } else if (ready > 0) {
            const int client = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept keeps the listening state, so a later Poll tries again.
            if (client >= 0) {
                m_client = client;
                m_state = kConnected;
            }
        }
        return 0;
    }
    if (m_state != kConnected) return 0;
    for (;;) {
        const int ready = WaitFor(m_client, POLLIN, 0);
        if (ready == 0) break;
        // The zero-timeout wait before each recv keeps this blocking socket from stalling the
        // caller. 2500 waiting bytes are read as 1024, 1024 and 452, then the wait gives 0 and
        // ends the loop.
        const ssize_t got = ready < 0 ? -1 : ::recv(m_client, m_buffer, sizeof m_buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            Close();
            break;
        }
    }
    return 0;
}

int TCPConnection::Send(const void* data, int length) {
    if (data == nullptr || length <= 0 || m_state != kConnected) return -1;
    if (WaitFor(m_client, POLLOUT, 1000) != 1) {
        Close();
        return -1;
    }
    ssize_t sent = 0;
    do {
        // MSG_NOSIGNAL turns a write to a departed client into an error return instead of a
        // SIGPIPE that would end the process.
        sent = ::send(m_client, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        Close();
        return -1;
    }
    return sent == length ? 0 : -1;
}

void TCPConnection::Close() {
    if (m_client >= 0) ::close(m_client);
    if (m_listening >= 0) ::close(m_listening);
    // Resetting both descriptors makes a second Close harmless, as happens when the destructor
    // follows a failed Send.
    m_client = -1;
    m_listening = -1;
    m_state = kClosed;
}

}  // namespace ovot
