#include "server/core/Connections.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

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

bool BodyBudget::Take(std::size_t bytes) {
    std::size_t left = m_left.load();
    do {
        if (left < bytes) return false;
    } while (!m_left.compare_exchange_weak(left, left - bytes));
    return true;
}

void BodyBudget::Give(std::size_t bytes) {
    m_left += bytes;
}

ConnectionTable::ConnectionTable(ConnectionLimits limits) : m_limits(limits) {
    // One end of a pair whose other end is closed: it reads as a connection at its end.
    int ended[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ended) == 0) {
        ::close(ended[1]);
        m_ended = ended[0];
    }
}

ConnectionTable::~ConnectionTable() {
    for (const auto& [id, entry] : m_entries) ::close(entry.socket);
    if (m_ended >= 0) ::close(m_ended);
}

void ConnectionTable::Unfinished(uint64_t id, Entry& entry) {
    if (entry.dropped || !m_unfinished[entry.address].insert(id).second) return;
    ++m_unfinishedCount;
    while (m_unfinishedCount > m_limits.unfinished) {
        // The address holding the most; of equals, the one with the oldest.
        const std::set<uint64_t>* most = nullptr;
        for (const auto& [address, ids] : m_unfinished)
            if (most == nullptr || ids.size() > most->size() ||
                (ids.size() == most->size() && *ids.begin() < *most->begin()))
                most = &ids;
        const uint64_t oldest = *most->begin();
        DropLocked(oldest, m_entries.at(oldest));
    }
}

void ConnectionTable::Finished(uint64_t id, const Entry& entry) {
    const auto found = m_unfinished.find(entry.address);
    if (found == m_unfinished.end() || found->second.erase(id) == 0) return;
    --m_unfinishedCount;
    if (found->second.empty()) m_unfinished.erase(found);
}

void ConnectionTable::DropLocked(uint64_t id, Entry& entry) {
    ::shutdown(entry.socket, SHUT_RDWR);
    entry.dropped = true;
    Finished(id, entry);
}

bool ConnectionTable::Add(uint64_t id, int socket, const std::string& address, bool tls, int64_t nowMillis) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::size_t& open = m_perAddress[address];
    if (open >= m_limits.perAddress) return false;
    const int own = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        if (open == 0) m_perAddress.erase(address);
        return false;
    }
    ++open;
    Entry& entry = m_entries[id];
    entry.socket = own;
    entry.served = socket;
    entry.address = address;
    entry.phase = tls ? Phase::Handshake : Phase::Head;
    entry.acceptedMillis = nowMillis;
    entry.deadlineMillis = nowMillis + (tls ? m_limits.handshakeMillis : m_limits.headMillis);
    Unfinished(id, entry);
    return true;
}

void ConnectionTable::Remove(uint64_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) return;
    Finished(id, found->second);
    ::close(found->second.socket);
    const auto open = m_perAddress.find(found->second.address);
    if (open != m_perAddress.end() && --open->second == 0) m_perAddress.erase(open);
    m_entries.erase(found);
}

void ConnectionTable::HandshakeDone(uint64_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || found->second.phase != Phase::Handshake) return;
    found->second.phase = Phase::Head;
    found->second.deadlineMillis = found->second.acceptedMillis + m_limits.headMillis;
}

void ConnectionTable::HeadRead(uint64_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) return;
    found->second.phase = Phase::Busy;
    Finished(id, found->second);
}

void ConnectionTable::BodyDue(uint64_t id, int64_t nowMillis, uint64_t announced) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) return;
    Entry& entry = found->second;
    entry.phase = Phase::Body;
    const uint64_t mebibytes = std::min<uint64_t>(announced >> 20, 1u << 20);
    entry.deadlineMillis = nowMillis + m_limits.bodyMillis * static_cast<int64_t>(1 + mebibytes);
    Unfinished(id, entry);
}

void ConnectionTable::BodyRead(uint64_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) return;
    found->second.phase = Phase::Busy;
    Finished(id, found->second);
}

void ConnectionTable::EndAfterAnswer(uint64_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found != m_entries.end()) found->second.endAfterAnswer = true;
}

void ConnectionTable::Answered(uint64_t id, int64_t nowMillis) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) return;
    Entry& entry = found->second;
    if (entry.endAfterAnswer) {
        // The answer is out: the client sees the end after it. The handler's
        // descriptor becomes a socket at its end, so the handler reads no
        // further request and closes; nothing unread is taken for one.
        ::shutdown(entry.socket, SHUT_WR);
        if (m_ended >= 0) dup3(m_ended, entry.served, O_CLOEXEC);
        entry.phase = Phase::Busy;
        DropLocked(id, entry);
        return;
    }
    entry.phase = Phase::Head;
    entry.deadlineMillis = nowMillis + m_limits.headMillis;
    Unfinished(id, entry);
}

void ConnectionTable::Cork(uint64_t id, bool on) {
    int socket = -1;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_entries.find(id);
        if (found != m_entries.end()) socket = found->second.socket;
    }
    // Outside the lock: letting go sends the answer, loopback's delivery
    // included, which every other connection's step would wait for. Only
    // this connection's own handler calls this and removes the entry, so its
    // descriptor stays open meanwhile (a drop only shuts it down).
    const int value = on ? 1 : 0;
    if (socket >= 0) setsockopt(socket, IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

std::size_t ConnectionTable::DropLate(int64_t nowMillis) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::size_t dropped = 0;
    for (auto& [id, entry] : m_entries) {
        if (entry.phase == Phase::Busy || entry.dropped || nowMillis < entry.deadlineMillis) continue;
        DropLocked(id, entry);
        ++dropped;
    }
    return dropped;
}

bool ConnectionTable::Drop(uint64_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) return false;
    DropLocked(id, found->second);
    return true;
}

bool ConnectionTable::SendRaw(uint64_t id, const std::string& bytes) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) return false;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(found->second.socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

bool ConnectionTable::PeerGone(uint64_t id) const {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) return true;
    pollfd watch{found->second.socket, POLLRDHUP, 0};
    if (poll(&watch, 1, 0) < 0) return true;
    return (watch.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void ConnectionTable::DropAll() {
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& [id, entry] : m_entries) ::shutdown(entry.socket, SHUT_RDWR);
}

std::size_t ConnectionTable::Open() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_entries.size();
}

}  // namespace larkserver
