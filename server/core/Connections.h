#pragma once
// What the listeners need below HTTP: the pool of handler threads, and the
// table of open TCP connections that the accept loop keeps, so a fault can
// close a connection without answering and a stopping server can end idle
// kept-alive ones.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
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

// What a client may take of the server: connections at once from one
// address, the time a TLS handshake may take from the accept, the time a
// request head may take to arrive whole, from the accept or from the answer
// before it on a kept-alive connection, and the time its body may take (a
// base, and as much again per MiB announced). Connections whose request has
// not arrived whole (handshake, head or body still due, or idle between
// requests) are at most `unfinished` at once, well below the handler threads:
// past that, the oldest of the address that holds the most of them is dropped.
struct ConnectionLimits {
    std::size_t perAddress = 256;
    int64_t handshakeMillis = 5000;
    int64_t headMillis = 10000;
    int64_t bodyMillis = 10000;
    std::size_t unfinished = 512;
};

// The bytes of request bodies all connections may hold at once while they
// arrive. Thread-safe.
class BodyBudget {
public:
    explicit BodyBudget(std::size_t total) : m_left(total) {}
    // False (nothing taken) when fewer than `bytes` are left.
    bool Take(std::size_t bytes);
    void Give(std::size_t bytes);

private:
    std::atomic<std::size_t> m_left;
};

// The open connections by id: added as the accept loop takes them, removed
// once their handler closed them. The table keeps a descriptor of its own for
// each socket and closes it on removal, so the number it acts on can never be
// one the system already gave to another file.
//
// Each connection is waiting for its TLS handshake, for a request head, for
// a request body, or busy (a route answers, holds, or the answer goes out); a
// wait has a deadline, and DropLate ends the connections past theirs. So a
// client that sends a byte now and then holds a handler no longer than a
// deadline, and the waiting ones never take every handler (limits.unfinished).
class ConnectionTable {
public:
    explicit ConnectionTable(ConnectionLimits limits = {});
    ~ConnectionTable();
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;

    // A connection accepted at `nowMillis` from `address`, waiting for its
    // handshake (`tls`) or its first request head. False when it is not
    // kept (its address has limits.perAddress connections open, or no
    // descriptor is left): the caller closes it unserved. `socket` stays the
    // handler's; the table keeps a descriptor of its own.
    bool Add(uint64_t id, int socket, const std::string& address, bool tls, int64_t nowMillis);
    void Remove(uint64_t id);
    // The handshake is done: the first head is due by the accept plus limits.headMillis.
    void HandshakeDone(uint64_t id);
    // A request head arrived whole: no deadline until its answer went out.
    void HeadRead(uint64_t id);
    // Its body of `announced` bytes (0: unknown) is being read from
    // `nowMillis` on: due limits.bodyMillis later, and as much again per whole MiB.
    void BodyDue(uint64_t id, int64_t nowMillis, uint64_t announced);
    // The body has been read (or refused): no deadline until the answer went out.
    void BodyRead(uint64_t id);
    // The connection ends once its next answer went out: what the client
    // sent after that answer's request head is never read.
    void EndAfterAnswer(uint64_t id);
    // An answer went out at `nowMillis`: the next head is due limits.headMillis
    // later (or the connection ends, EndAfterAnswer). Called on the handler's thread.
    void Answered(uint64_t id, int64_t nowMillis);
    // Holds back (or lets go) the connection's partial segments: an answer's
    // head and body, written apart, then leave as one. Called on the
    // connection's handler thread (the one that removes it).
    void Cork(uint64_t id, bool on);
    // Ends (as Drop) every connection past its deadline; how many.
    std::size_t DropLate(int64_t nowMillis);
    // Ends the connection at once in both directions (the peer sees it
    // close); false when it is no longer open.
    bool Drop(uint64_t id);
    // Writes `bytes` on the connection as they are, below HTTP; false when it
    // is no longer open or the write failed.
    bool SendRaw(uint64_t id, const std::string& bytes);
    // True when the peer closed its side (it gave up), the socket failed or
    // the connection is no longer open.
    bool PeerGone(uint64_t id) const;
    // Drops every open connection.
    void DropAll();
    std::size_t Open() const;

private:
    enum class Phase { Handshake, Head, Body, Busy };
    struct Entry {
        int socket = -1;  // the table's own descriptor
        int served = -1;  // the handler's descriptor
        std::string address;
        Phase phase = Phase::Head;
        int64_t acceptedMillis = 0;
        int64_t deadlineMillis = 0;
        bool dropped = false;
        bool endAfterAnswer = false;
    };
    // Enters (or leaves) the unfinished connections; entering past
    // limits.unfinished drops the oldest of the address holding the most.
    void Unfinished(uint64_t id, Entry& entry);
    void Finished(uint64_t id, const Entry& entry);
    void DropLocked(uint64_t id, Entry& entry);

    const ConnectionLimits m_limits;
    mutable std::mutex m_lock;
    std::unordered_map<uint64_t, Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_perAddress;
    // The unfinished connections by address, oldest (smallest id) first.
    std::unordered_map<std::string, std::set<uint64_t>> m_unfinished;
    std::size_t m_unfinishedCount = 0;
    int m_ended = -1;  // what a connection's handler reads once it is to end after its answer
};

}  // namespace larkserver
