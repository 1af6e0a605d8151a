/*
 * Drives one exchange through the states of m_state, each Run() doing the work of the present
 * state and returning without waiting. Reset() has to come first, since Run() does nothing from
 * Idle or from an ended state. An address comes from the host cache or from a detached thread
 * whose result is polled; only then is a descriptor opened, connected, fed the owner's request and
 * read. StepReceive() drops the header and gathers the body, which Closing hands to the owner.
 * Errors after the socket is opened pass through Fail(), which closes it and leaves the state at
 * Failed.
 */
#include "lib/ovlive2/client/VonderSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "lib/ovlive2/client/HostCache.h"
#include "lib/ovlive2/client/Utility.h"

namespace ovlive {

// The values follow the field order of BuildNames: http, socket, phone, web, user. Sockets keep a
// reference to the table they are given, so it has to outlive them.
const BuildNames kTabletNames{"OVVonderHttpIPad", "OVVonderSocketIPad", "CIPhoneSocketIPad",
                              "OVVonderWebComponentIPad", "OVVonderUserIPad"};
const BuildNames kPhoneNames{"OVVonderHttp", "OVVonderSocket", "CIPhoneSocket", "OVVonderWebComponent",
                             "OVVonderUser"};

namespace {

constexpr int32_t kLookupMillis = 10000;
constexpr int32_t kConnectMillis = 30000;
// Bytes taken per Run() at most: a reply of 102400 bytes needs at least 50 receiving steps.
constexpr size_t kReceiveSize = 2048;

// Subtracting as unsigned keeps the interval right when the millisecond count wraps: from
// 2147483647 to -2147483648 is 1 ms.
int32_t Since(int32_t start) {
    return static_cast<int32_t>(static_cast<uint32_t>(GetTimeMs()) - static_cast<uint32_t>(start));
}

// Folds ASCII letters only, whatever the locale. Both texts must have n readable bytes, which the
// caller checks beforehand.
bool EqualsNoCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// One lookup thread's result; the thread holds it too, so a socket that goes
// away first leaves nothing dangling.
struct VonderSocket::Lookup {
    enum { Running, Found, NotFound };
    // Set before the thread starts and not changed afterwards, so both sides read it without a
    // lock.
    std::string name;
    // Stored after address, so whoever reads Found here also sees the finished address.
    std::atomic<int> status{Running};
    std::atomic<uint32_t> address{0};
};

VonderSocket::VonderSocket(const BuildNames& names, std::string host, int port, VonderSocketOwner* owner)
    : m_names(names), m_port(port), m_host(std::move(host)), m_owner(owner) {}

VonderSocket::~VonderSocket() {
    CloseSocket();
}

// Only a new name drops the known address; a new port alone keeps it. The comparison has to
// precede the move, which overwrites m_host. An attempt already started keeps its old port.
void VonderSocket::SetHost(std::string host, int port) {
    if (host != m_host) m_haveAddress = false;
    m_host = std::move(host);
    m_port = port;
}

// The old descriptor is closed first because CreateSocket() overwrites m_descriptor and would lose
// it. Clearing m_haveAddress makes the new exchange ask the host cache again.
void VonderSocket::Reset() {
    CloseSocket();
    m_ticket = ovwebtools::InFlightTicket(m_inFlight.load());
    m_state = Resolving;
    m_haveAddress = false;
    m_reply.clear();
    m_headerPending = false;
    m_contentLength = -1;
    m_sent = 0;
    m_connectStarted = false;
    // Only a failed lookup is dropped, so that HaveAddress() starts another. A running one is kept
    // and joined, together with its original start time, instead of starting a second thread for
    // the same name.
    if (m_lookup && m_lookup->status.load() == Lookup::NotFound) m_lookup.reset();
}

// Closing still counts as busy: the body is complete by then, but the owner receives it only on
// the next Run().
bool VonderSocket::IsBusy() const {
    return m_state != Idle && m_state != Done && m_state != Failed && m_state != Cancelled;
}

// An exchange that has already ended keeps its result, so a late Cancel() does not turn Failed or
// Done into Cancelled.
void VonderSocket::Cancel() {
    if (m_state == Idle || m_state == Done || m_state == Failed) return;
    m_state = Cancelled;
    CloseSocket();
    m_ticket.End();
}

void VonderSocket::Refuse() {
    CloseSocket();
    m_state = Failed;
    m_ticket.End();
}

void VonderSocket::CloseSocket() {
    if (m_descriptor < 0) return;
    Log("CloseSocket() [%d]\n", m_descriptor);
    ::close(m_descriptor);
    // Forgetting the number makes a second call harmless; otherwise it could close a descriptor
    // that the system has since given to someone else.
    m_descriptor = -1;
}

void VonderSocket::Fail(const char* why) {
    // errno is logged before CloseSocket(), since close() may change it. The ticket stays held
    // here, because the owner has yet to hear of the failure.
    Log("XSocket::Run() err = %d %s\n", errno, why);
    CloseSocket();
    m_state = Failed;
}

// Tries the address of this exchange, then the host cache, then its own lookup, and starts a
// thread only when none of them applies. False means either "not yet" or "failed"; Run() tells
// them apart by the lookup's status.
bool VonderSocket::HaveAddress() {
    if (m_haveAddress) return true;
    if (m_host.empty() || m_host.size() > 1024) return false;
    if (const HostEntry* entry = FindHost(m_host.c_str())) {
        Log("GetHostByName() Existed %s \n", m_host.c_str());
        m_address = entry->address;
        m_haveAddress = true;
        return true;
    }
    // The record counts only for the present name. After SetHost() with another host, it is
    // replaced below while its thread finishes on its own copy of the pointer.
    if (m_lookup && m_lookup->name == m_host) {
        const int status = m_lookup->status.load();
        if (status == Lookup::Running) return false;
        if (status == Lookup::Found) {
            // The cache was full: this socket keeps its own answer.
            m_address = m_lookup->address.load();
            m_haveAddress = true;
            return true;
        }
        return false;  // found nothing: this exchange fails, the next one looks again
    }
    auto lookup = std::make_shared<Lookup>();
    lookup->name = m_host;
    m_lookup = lookup;
    m_lookupStart = GetTimeMs();
    try {
        std::thread([lookup] {
            addrinfo hints{};
            // IPv4 only, because the result is kept in one uint32_t and Connect() fills a
            // sockaddr_in.
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            // This call may block for long, which is why it runs on a thread of its own.
            if (getaddrinfo(lookup->name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
                lookup->status.store(Lookup::NotFound);
                return;
            }
            // The first result is used, already in network order, and has to be copied out before
            // the list is freed.
            const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
            freeaddrinfo(found);
            lookup->address.store(address);
            if (AddHost(lookup->name.c_str(), address))
                Log("GetHostByName() - Add %s \n", lookup->name.c_str());
            lookup->status.store(Lookup::Found);
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started. Marking the lookup as failed lets Run() end the exchange at
        // once instead of waiting out the time limit.
        lookup->status.store(Lookup::NotFound);
    }
    return false;
}

bool VonderSocket::CreateSocket() {
    // Non-blocking from the start, so that connect, send and recv return at once and Run() never
    // stalls its caller.
    m_descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_descriptor < 0) {
        Log("CWin32Socket::CreateSocket() error [%d] \n", errno);
        m_state = Failed;
        return false;
    }
    return true;
}

// The first call starts the attempt and later calls check on it, so success is reported on the
// second call at the earliest, even if connect() finishes immediately.
int VonderSocket::Connect() {
    if (!m_connectStarted) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        address.sin_addr.s_addr = m_address;
        m_connectStarted = true;
        m_connectStart = GetTimeMs();
        if (::connect(m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
            errno != EINPROGRESS) {
            Log("%s::Connect() err = %d \n", m_names.phone, errno);
            Fail("connect");
            return -1;
        }
        return 0;
    }
    pollfd watch{m_descriptor, POLLOUT, 0};
    // A time-out of 0 only asks for the present state.
    const int ready = ::poll(&watch, 1, 0);
    if (ready < 0) {
        Fail("poll");
        return -1;
    }
    if (ready == 0) {
        // At exactly 30000 ms the attempt still goes on; from 30001 ms it fails.
        if (Since(m_connectStart) <= kConnectMillis) return 0;
        Fail("connect time-out");
        return -1;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // A socket turns writable when its connection fails too, so only SO_ERROR tells the outcome.
    if (::getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        // The pending error comes back as a value, not in errno, and Fail() logs errno.
        errno = error;
        Fail("connect");
        return -1;
    }
    return 1;
}

// The request is fetched again at each step and m_sent is an offset into it, so the owner must
// keep the same bytes until all are sent.
void VonderSocket::StepSend() {
    const char* data = m_owner ? m_owner->GetRequestData() : nullptr;
    const size_t length = m_owner ? m_owner->GetRequestLength() : 0;
    if (data == nullptr) {
        Fail("no request");
        return;
    }
    // The socket stays non-blocking: what the peer does not take now is sent
    // on a later step.
    while (m_sent < length) {
        // With MSG_NOSIGNAL a connection closed by the peer gives an error here instead of a
        // SIGPIPE, which would by default end the process.
        const ssize_t count = ::send(m_descriptor, data + m_sent, length - m_sent, MSG_NOSIGNAL);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (count <= 0) {
            Fail("send");
            return;
        }
        m_sent += static_cast<size_t>(count);
    }
    Log("%s::Send() [time:%d]\n[%d]\n", m_names.phone, GetTimeMs(), static_cast<int>(m_sent));
    Log("XSocket::Run(): Send successful. \n");
    m_reply.clear();
    m_headerPending = true;
    m_contentLength = -1;
    m_state = Receiving;
}

long VonderSocket::ReadContentLength(const std::string& header) {
    static const char kName[] = "content-length:";
    const size_t nameLength = sizeof kName - 1;
    size_t line = 0;
    long found = -1;
    while (line < header.size()) {
        size_t end = header.find("\r\n", line);
        // The caller cuts the block before its blank line, so the last line has no line end of its
        // own.
        if (end == std::string::npos) end = header.size();
        if (end - line > nameLength && EqualsNoCase(header.data() + line, kName, nameLength)) {
            size_t at = line + nameLength;
            while (at < end && (header[at] == ' ' || header[at] == '\t')) ++at;
            long value = 0;
            bool digits = false;
            // Stopping once the value passes 4194304 prevents overflow: it can reach 41943049 at
            // most. "99999999999" stops at 9999999, still above the limit.
            while (at < end && header[at] >= '0' && header[at] <= '9' &&
                   value <= static_cast<long>(kMaxExchangeBytes)) {
                value = value * 10 + (header[at] - '0');
                digits = true;
                ++at;
            }
            // A line without digits is ignored, and of several valid lines the last one counts.
            if (digits) found = value;
        }
        line = end + 2;
    }
    return found;
}

void VonderSocket::StepReceive() {
    pollfd watch{m_descriptor, POLLIN, 0};
    // Nothing ready and a failed poll both leave the state as it is for the next Run(); no time
    // limit is kept here.
    if (::poll(&watch, 1, 0) < 1) return;
    Log("XSocket::Run(): Have someting to receive. \n");
    char buffer[kReceiveSize];
    const ssize_t count = ::recv(m_descriptor, buffer, sizeof buffer, 0);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (count < 0) {
        Fail("recv");
        return;
    }
    if (count == 0) {
        // Without a length the body ends where the peer closes.
        if (!m_headerPending && m_contentLength < 0) {
            m_state = Closing;
        } else {
            // Reached when the header is incomplete or the body is short, such as 60 bytes of an
            // announced 100.
            Fail("closed by peer");
        }
        return;
    }
    // Checked before appending, so m_reply never exceeds the limit. Until the header is removed
    // its bytes count too.
    if (m_reply.size() + static_cast<size_t>(count) > kMaxExchangeBytes) {
        Fail("reply too large");
        return;
    }
    m_reply.append(buffer, static_cast<size_t>(count));
    if (m_headerPending) {
        // The whole text is searched each time, since the blank line may be split between two
        // receives.
        const size_t end = m_reply.find("\r\n\r\n");
        if (end == std::string::npos) return;  // the rest of the header comes later
        m_contentLength = ReadContentLength(m_reply.substr(0, end));
        // What stays is the start of the body that arrived along with the header. The status line
        // goes too: the owner sees only the body.
        m_reply.erase(0, end + 4);
        m_headerPending = false;
    }
    // A length of 0 completes at once, while -1 keeps reading until the peer closes.
    if (m_contentLength >= 0 && m_reply.size() >= static_cast<size_t>(m_contentLength)) {
        // Bytes past the announced length are dropped: with a length of 5 and 7 bytes received, 5
        // remain.
        m_reply.resize(static_cast<size_t>(m_contentLength));
        m_state = Closing;
    }
}

void VonderSocket::Run() {
    switch (m_state) {
        case Idle:
        case Failed:
        case Cancelled:
            Log("%s::Run(): m_state is: %d, quit Run()!!", m_names.socket, m_state);
            return;
        case Done:
            return;
        case Resolving:
            if (HaveAddress()) {
                // On failure CreateSocket() has set Failed itself, so the state must not be
                // touched here.
                if (CreateSocket()) m_state = Connecting;
            } else if (m_lookup && m_lookup->status.load() == Lookup::NotFound) {
                Fail("host not found");
            } else if (Since(m_lookupStart) >= kLookupMillis) {
                // The thread is not stopped: it may still add the host to the cache for a later
                // exchange.
                Fail("lookup time-out");
            }
            return;
        case Connecting: {
            const int connected = Connect();
            if (connected > 0) {
                Log("XSocket::Run(): Connected \n");
                m_state = Sending;
            } else if (connected == 0) {
                Log("XSocket::Run(): Connecting... \n");
            }
            return;
        }
        case Sending:
            StepSend();
            return;
        case Receiving:
            StepReceive();
            return;
        case Closing: {
            Log("XSocket::Run(): Close connection \n");
            CloseSocket();
            // The reply is moved to a local and Done is set before the owner is called, so an
            // owner that calls Reset() from OnResponse() neither clears the text it is reading nor
            // has its new state overwritten.
            std::string reply;
            reply.swap(m_reply);
            m_state = Done;
            if (m_owner) m_owner->OnResponse(reply.data(), reply.size());
            return;
        }
        default:
            return;
    }
}

}  // namespace ovlive
