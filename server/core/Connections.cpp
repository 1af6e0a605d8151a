#include "server/core/Connections.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace larkserver {

namespace {

thread_local uint64_t t_connection = 0;

bool Endpoint(const sockaddr_storage& address, std::string& host, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    } else {
        return false;
    }
    host = text;
    return true;
}

// Calls `visit(fd, local port, peer host, peer port)` for each connected TCP socket.
template <typename Visit>
void ForEachConnection(Visit visit) {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return;
    std::vector<int> fds;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == 0 && fd != dirfd(folder)) fds.push_back(static_cast<int>(fd));
    }
    closedir(folder);
    for (const int fd : fds) {
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        std::string localHost, peerHost;
        int localPort = 0, peerPort = 0;
        if (!Endpoint(local, localHost, localPort) || !Endpoint(peer, peerHost, peerPort)) continue;
        if (visit(fd, localPort, peerHost, peerPort)) return;
    }
}

}  // namespace

ConnectionPool::~ConnectionPool() {
    shutdown();
}

void ConnectionPool::enqueue(std::function<void()> fn) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_jobs.emplace_back(++m_nextId, std::move(fn));
    if (m_idle < m_jobs.size() && m_threads.size() < m_max) {
        m_threads.emplace_back([this] { Work(); });
        ++m_idle;
    }
    m_wake.notify_one();
}

void ConnectionPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& thread : threads) thread.join();
}

uint64_t ConnectionPool::CurrentConnection() {
    return t_connection;
}

void ConnectionPool::Work() {
    std::unique_lock<std::mutex> hold(m_lock);
    while (true) {
        m_wake.wait(hold, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) return;  // stopping with nothing left
        auto [id, job] = std::move(m_jobs.front());
        m_jobs.pop_front();
        --m_idle;
        hold.unlock();
        t_connection = id;
        job();
        t_connection = 0;
        hold.lock();
        ++m_idle;
    }
}

int FindConnection(int localPort, const std::string& remoteAddress, int remotePort) {
    int found = -1;
    ForEachConnection([&](int fd, int local, const std::string& peerHost, int peerPort) {
        if (local != localPort || peerPort != remotePort || peerHost != remoteAddress) return false;
        found = fd;
        return true;
    });
    return found;
}

void DropConnection(int fd) {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

bool PeerGone(int fd) {
    if (fd < 0) return true;
    pollfd watch{fd, POLLRDHUP, 0};
    if (poll(&watch, 1, 0) < 0) return true;
    return (watch.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void DropAllConnections() {
    ForEachConnection([](int fd, int, const std::string&, int) {
        ::shutdown(fd, SHUT_RDWR);
        return false;
    });
}

}  // namespace larkserver
