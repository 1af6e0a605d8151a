#pragma once
// What the listeners need below HTTP: the pool of handler threads that gives
// every TCP connection its id, and the sockets themselves, found by their
// addresses, so a fault can close a connection without answering and a
// stopping server can end idle kept-alive ones.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace larkserver {

// One thread per connection at a time, started as connections need them, so
// held answers never starve the others; idle threads wait for the next one.
class ConnectionPool : public httplib::TaskQueue {
public:
    ConnectionPool(std::atomic<uint64_t>& nextId, std::size_t maxThreads)
        : m_nextId(nextId), m_max(maxThreads) {}
    ~ConnectionPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // The id of the connection the calling handler thread serves (0 outside one).
    static uint64_t CurrentConnection();

private:
    void Work();

    std::atomic<uint64_t>& m_nextId;
    const std::size_t m_max;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::pair<uint64_t, std::function<void()>>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

// The connected socket whose local port is `localPort` and peer
// `remoteAddress`:`remotePort`; -1 when none.
int FindConnection(int localPort, const std::string& remoteAddress, int remotePort);
// Ends the connection at once in both directions: the peer sees it close.
void DropConnection(int fd);
// True when the peer has closed its side (it gave up) or the socket failed.
bool PeerGone(int fd);
// Drops every connected TCP socket of this process (all of them belong to
// the listeners: the server opens no connection of its own).
void DropAllConnections();

}  // namespace larkserver
