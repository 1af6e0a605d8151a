#include "server/core/Connections.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace larkserver {

namespace {

thread_local uint64_t t_connection = 0;

}  // namespace

ConnectionPool::~ConnectionPool() {
    Shutdown();
}

void ConnectionPool::Enqueue(uint64_t id, std::function<void()> serve) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_jobs.emplace_back(id, std::move(serve));
    if (m_idle < m_jobs.size() && m_threads.size() < m_max) {
        m_threads.emplace_back([this] { Work(); });
        ++m_idle;
    }
    m_wake.notify_one();
}

void ConnectionPool::Shutdown() {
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

ConnectionTable::~ConnectionTable() {
    for (const auto& [id, socket] : m_sockets) ::close(socket);
}

bool ConnectionTable::Add(uint64_t id, int socket) {
    const int own = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_sockets[id] = own;
    return true;
}

void ConnectionTable::Remove(uint64_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_sockets.find(id);
    if (found == m_sockets.end()) return;
    ::close(found->second);
    m_sockets.erase(found);
}

bool ConnectionTable::Drop(uint64_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_sockets.find(id);
    if (found == m_sockets.end()) return false;
    ::shutdown(found->second, SHUT_RDWR);
    return true;
}

bool ConnectionTable::PeerGone(uint64_t id) const {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_sockets.find(id);
    if (found == m_sockets.end()) return true;
    pollfd watch{found->second, POLLRDHUP, 0};
    if (poll(&watch, 1, 0) < 0) return true;
    return (watch.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void ConnectionTable::DropAll() {
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& [id, socket] : m_sockets) ::shutdown(socket, SHUT_RDWR);
}

std::size_t ConnectionTable::Open() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sockets.size();
}

}  // namespace larkserver
