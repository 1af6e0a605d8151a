/*
 * Tests once whether a server accepts a TCP connection, without sending it a request. The
 * constructor's thread calls Reachable, which splits the address, resolves the host and tries the
 * resolved addresses in turn until one connects. A failure at any step gives the same false, and
 * the thread then prints its one line; the destructor joins it.
 */
#include "larkhollow/ServerProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace app {

namespace {

// The host (without an IPv6 address's brackets) and the port of a server
// address, its scheme's port when it names none.
bool HostAndPort(const std::string& url, std::string& host, std::string& port) {
    const bool plain = url.rfind("http://", 0) == 0;
    if (!plain && url.rfind("https://", 0) != 0) return false;
    std::string rest = url.substr(plain ? 7 : 8);
    port = plain ? "80" : "443";
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        // In "[::1]:8443" the bracket closes at 4, so the host is "::1" and the port "8443"; with
        // no colon after the bracket the scheme's port stays.
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
    } else {
        const std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string::npos) port = rest.substr(colon + 1);
    }
    return !host.empty() && !port.empty();
}

bool Connects(const addrinfo& address, int timeoutMs) {
    const int fd =
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) return false;
    bool connected = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    // A non-blocking connect is usually still under way here. A refused one wakes the poll too, so
    // SO_ERROR has to tell whether it succeeded.
    if (!connected && errno == EINPROGRESS) {
        pollfd wait{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::poll(&wait, 1, timeoutMs) == 1 &&
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
    return connected;
}

}  // namespace

bool ServerProbe::Reachable(const std::string& url, int timeoutMs) {
    std::string host, port;
    if (!HostAndPort(url, host, port)) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool reached = false;
    for (const addrinfo* a = found; a != nullptr && !reached; a = a->ai_next)
        reached = Connects(*a, timeoutMs);
    ::freeaddrinfo(found);
    return reached;
}

// The thread owns its copy of the address and touches no member, so nothing here depends on the
// object being fully built.
ServerProbe::ServerProbe(std::string url)
    : m_thread([url = std::move(url)] {
          if (Reachable(url, kTimeoutMs)) return;
          std::fprintf(stderr, "larkhollow: playing offline: no server at %s\n", url.c_str());
          std::fflush(stderr);
      }) {}

ServerProbe::~ServerProbe() {
    // Destroying a std::thread that is still joinable would terminate the program.
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace app
