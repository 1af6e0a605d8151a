#pragma once
// What the listeners need below HTTP: the pool of handler threads, and the
// table of open TCP connections that the accept loop keeps, so a fault can
// close a connection without answering and a stopping server can end idle
// kept-alive ones.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace larkserver {

// One thread per connection at a time, started as connections need them, so
// held answers never starve the others; idle threads wait for the next one.
class ConnectionPool {
public:
    explicit ConnectionPool(std::size_t maxThreads) : m_max(maxThreads) {}
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // Runs `serve` for connection `id` on a handler thread.
    void Enqueue(uint64_t id, std::function<void()> serve);
    // Runs what is queued, then joins every thread.
    void Shutdown();

    // The id of the connection the calling handler thread serves (0 outside one).
    static uint64_t CurrentConnection();

private:
    void Work();

    const std::size_t m_max;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::pair<uint64_t, std::function<void()>>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

// The open connections by id: added as the accept loop takes them, removed
// once their handler closed them. The table keeps a descriptor of its own for
// each socket and closes it on removal, so the number it acts on can never be
// one the system already gave to another file.
class ConnectionTable {
public:
    ConnectionTable() = default;
    ~ConnectionTable();
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;

    // False when the socket could not be kept (out of descriptors): the
    // caller closes it unserved.
    bool Add(uint64_t id, int socket);
    void Remove(uint64_t id);
    // Ends the connection at once in both directions (the peer sees it
    // close); false when it is no longer open.
    bool Drop(uint64_t id);
    // True when the peer closed its side (it gave up), the socket failed or
    // the connection is no longer open.
    bool PeerGone(uint64_t id) const;
    // Drops every open connection.
    void DropAll();
    std::size_t Open() const;

private:
    mutable std::mutex m_lock;
    std::unordered_map<uint64_t, int> m_sockets;  // id -> the table's own descriptor
};

}  // namespace larkserver
