#include "server/core/LarkServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "platform/devicestore/receipt/StoreReceipt.h"
#include "server/core/Certificates.h"
#include "server/core/Connections.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#error "larkserver needs cpp-httplib with TLS (OpenSSL): take it through pkg-config cpp-httplib"
#endif

namespace larkserver {

namespace {

// Headers the HTTP library adds to a request itself: not the client's.
bool AddedByLibrary(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

bool ValidHostText(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    for (const char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
              c == ']'))
            return false;
    return true;
}

constexpr std::size_t kMaxHandlerThreads = 1024;
constexpr int kReadTimeoutSeconds = 10;
// The library listens with a backlog of 5: a burst of clients (a test holding
// dozens of answers) would wait on SYN retries. Listening again on the bound
// socket sets a deeper one.
constexpr int kListenBacklog = 1024;

// The listening socket is the library's protected member; the server takes
// it back on stop, which also ends every kept-alive loop of the library.
template <typename Base>
class ListeningServer : public Base {
public:
    using Base::Base;
    int Socket() const { return this->svr_sock_; }
    int TakeSocket() { return this->svr_sock_.exchange(INVALID_SOCKET); }
};

// The library serves an accepted socket through a private virtual function
// that only its own accept loop calls, and that loop never shows the socket.
// The server runs the accept loop itself, so each connection enters the
// connection table as it is accepted, and names that function through an
// explicit instantiation (which the language exempts from access checks).
// A call through it dispatches to the TLS listener's own version.
using ServeSocket = bool (httplib::Server::*)(socket_t);
struct ServeSocketTag {};
ServeSocket ServeSocketMember(ServeSocketTag);
template <ServeSocket Member>
struct ExposeServeSocket {
    friend ServeSocket ServeSocketMember(ServeSocketTag) { return Member; }
};
template struct ExposeServeSocket<&httplib::Server::process_and_close_socket>;

int64_t SteadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The client's address as text: what the connections per address are counted by.
std::string PeerAddress(const sockaddr_storage& peer) {
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
    else if (peer.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text, sizeof text);
    return text;
}

constexpr const char* kTls12Suites =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:"
    "ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-CHACHA20-POLY1305";

// How often the late connections are looked for.
constexpr int kWatchMillis = 100;

// The TLS context's slot for the connection table: its handshakes report there.
int TableSlot() {
    static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return slot;
}

void OnTlsInfo(const SSL* ssl, int where, int) {
    if ((where & SSL_CB_HANDSHAKE_DONE) == 0) return;
    auto* table = static_cast<ConnectionTable*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), TableSlot()));
    // The handshake runs on the connection's handler thread.
    if (table != nullptr) table->HandshakeDone(ConnectionPool::CurrentConnection());
}

int64_t MillisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

constexpr std::size_t kMaxBody = 64u << 20;
constexpr std::size_t kReservedBody = 16u << 20;
// What a body may hold before a valid token is known (its query's, or its
// form's first fields', which is where the game's clients put it), and what
// all bodies being read may hold at once.
constexpr std::size_t kUnvouchedBody = 64u << 10;
constexpr std::size_t kBodiesInFlight = 128u << 20;
// The room a body of unknown size (chunked) is given at a time.
constexpr std::size_t kBodyStep = 64u << 10;
constexpr int kCheckpointMillis = 200;
constexpr int64_t kSlowStepMillis = 50;
constexpr std::size_t kControlSecretBytes = 32;

// A fresh control secret (hex) in `path`, readable by its owner only: written
// to a new file beside it, then moved over any earlier one.
bool WriteControlSecret(const std::string& path, std::string& secret, std::string& error) {
    unsigned char bytes[kControlSecretBytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        error = "no random bytes for the control secret";
        return false;
    }
    static const char kDigits[] = "0123456789abcdef";
    secret.clear();
    for (const unsigned char byte : bytes) {
        secret += kDigits[byte >> 4];
        secret += kDigits[byte & 15];
    }
    const std::string fresh = path + ".new";
    ::unlink(fresh.c_str());
    const int file = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool written = file >= 0 && ::fchmod(file, 0600) == 0 &&
                   ::write(file, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
    if (file >= 0 && ::close(file) != 0) written = false;
    if (!written || ::rename(fresh.c_str(), path.c_str()) != 0) {
        ::unlink(fresh.c_str());
        error = "cannot write the control secret " + path;
        return false;
    }
    return true;
}

// The access token among a form's fields read whole so far; empty when none.
std::string FormToken(const std::string& prefix) {
    const std::size_t end = prefix.rfind('&');
    if (end == std::string::npos) return {};
    for (const auto& [name, value] : ParseFields(std::string_view(prefix).substr(0, end)))
        if (name == "access_token") return value;
    return {};
}

// Bytes of the budget of bodies in flight, given back as it goes.
struct HeldBytes {
    BodyBudget& budget;
    std::size_t bytes = 0;
    ~HeldBytes() { budget.Give(bytes); }
};

}  // namespace

struct LarkServer::Listening {
    Listener listener;
    std::unique_ptr<httplib::Server> server;
    int socket = -1;  // the listening socket, closed by the accept loop as it ends
    std::thread thread;
    std::atomic<bool> accepting{true};
};

LarkServer::LarkServer(ServerOptions options, std::vector<SchemaStep> schema, RouteSetup routes)
    : m_options(std::move(options)),
      m_schema(std::move(schema)),
      m_routeSetup(std::move(routes)),
      m_bodies(kBodiesInFlight) {}

LarkServer::~LarkServer() {
    Stop();
    if (m_logFile != nullptr) std::fclose(m_logFile);
}

bool LarkServer::Start(std::string& error) {
    if (!KeepDataFolderPrivate(m_options.dataDir, error)) return false;
    if (!m_store.Open(m_options.dataDir + "/larkserver.sqlite", m_schema, error) ||
        !m_store.StartCheckpoints(kCheckpointMillis, error))
        return false;
    m_controlSecretFile = std::filesystem::absolute(m_options.dataDir + "/control-secret").string();
    if (!WriteControlSecret(m_controlSecretFile, m_controlSecret, error)) return false;

    m_certFile = m_options.certFile;
    m_keyFile = m_options.keyFile;
    if (m_certFile.empty()) {
        // Made once per data folder and kept, so a client keeps trusting it.
        m_certFile = m_options.dataDir + "/cert.pem";
        m_keyFile = m_options.dataDir + "/key.pem";
        if (!std::filesystem::exists(m_certFile) || !std::filesystem::exists(m_keyFile)) {
            CertificateSpec spec;
            if (!WriteSelfSigned(spec, m_certFile, m_keyFile, error)) return false;
        }
    }
    m_certFile = std::filesystem::absolute(m_certFile).string();

    m_storeKeyFile = m_options.storeKeyFile;
    if (m_storeKeyFile.empty()) {
        // Made once per data folder and kept, so receipts signed before a restart still check.
        m_storeKeyFile = m_options.dataDir + "/store-key";
        if (!platform::MakeStoreKeyFile(m_storeKeyFile, error)) return false;
    }
    m_storeKeyFile = std::filesystem::absolute(m_storeKeyFile).string();
    if (!platform::ReadStoreKeyFile(m_storeKeyFile, m_context.storeKey, error)) return false;
    // The files made above too.
    if (!KeepDataFolderPrivate(m_options.dataDir, error)) return false;
    if (!m_options.onlineSettingsFile.empty() &&
        !ReadSharedSettings(m_options.onlineSettingsFile, m_context.shared, error))
        return false;

    if (!m_options.logFile.empty()) {
        m_logFile = std::fopen(m_options.logFile.c_str(), "ae");
        if (m_logFile == nullptr) {
            error = "cannot write the log file " + m_options.logFile;
            return false;
        }
    }

    if (!StartListener(Listener::Http, m_options.httpPort, m_options.bindAddress, error) ||
        !StartListener(Listener::Https, m_options.httpsPort, m_options.bindAddress, error) ||
        !StartListener(Listener::Control, m_options.controlPort, "127.0.0.1", error)) {
        Stop();
        return false;
    }
    m_context.httpPort = m_ports[0];
    m_context.httpsPort = m_ports[1];
    m_context.bindAddress = m_options.bindAddress;
    AddControlRoutes();
    if (m_routeSetup) m_routeSetup(m_router, m_context);

    // Serving starts only now that every route is there; the sockets already
    // listen, so no client is refused meanwhile.
    for (auto& listening : m_listening) {
        Listening* l = listening.get();
        l->thread = std::thread([this, l] { Accept(*l); });
    }
    // Slow clients hold a handler no longer than their deadline.
    m_watch = std::thread([this] {
        while (!m_stopping.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWatchMillis));
            m_connections.DropLate(SteadyMillis());
        }
    });
    return true;
}

void LarkServer::ReadBody(Listener listener, const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& content) {
    const uint64_t connection = ConnectionPool::CurrentConnection();
    uint64_t announced = 0;
    const bool sized = ReadDecimal(request.get_header_value("Content-Length"), 19, announced);
    const bool form =
        request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
    // The control listener's requests carry the secret by now; a route with
    // its own check may allow more.
    std::size_t limit = listener == Listener::Control
                            ? kMaxBody
                            : std::clamp(m_router.AllowedBody(request.method, request.target, listener),
                                         kUnvouchedBody, kMaxBody);
    HeldBytes held{m_bodies};
    int refusal = 0;
    // Room for `total` bytes of the body, of which `prefix` arrived: past the
    // small limit only with a valid token, and never past the budget.
    const auto room = [&](uint64_t total, const std::string& prefix) {
        if (total > limit) {
            std::string token = request.get_param_value("access_token");
            if (token.empty() && form) token = FormToken(prefix);
            if (limit == kMaxBody || total > kMaxBody || token.empty() || !m_context.tokenValid ||
                !m_context.tokenValid(token)) {
                refusal = 413;
                return false;
            }
            limit = kMaxBody;
        }
        if (total <= held.bytes) return true;
        const std::size_t want =
            sized ? std::max<uint64_t>(total, std::min<uint64_t>(announced, limit))
                  : std::min(limit, std::max<std::size_t>(total, 2 * held.bytes + kBodyStep));
        if (!m_bodies.Take(want - held.bytes)) {
            refusal = 503;
            return false;
        }
        held.bytes = want;
        return true;
    };
    const auto refuse = [&] {
        m_connections.BodyRead(connection);
        // The rest of the body is never read: the connection ends with the answer.
        m_connections.EndAfterAnswer(connection);
        if (refusal == 0) return;  // the library has set the status (400, 413)
        response.status = refusal;
        response.set_header("Date", HttpDate(m_clock.NowMillis()));
        if (refusal == 503) response.set_header("Retry-After", "1");
        response.set_content(refusal == 413 ? "request body too large" : "too many request bodies at once",
                             "text/plain");
    };
    // A body that cannot be a form is refused before it is read; a form's
    // first fields are read for its token.
    if (sized && !room(form ? std::min<uint64_t>(announced, limit) : announced, std::string()))
        return refuse();
    m_connections.BodyDue(connection, SteadyMillis(), sized ? announced : 0);
    // Room for the body it announces (16 MiB at most), made once: a string
    // that grows by doubling holds up to twice a large body, and copies it
    // as it grows. Room not yet written takes no memory.
    std::string body;
    if (sized) body.reserve(std::min<uint64_t>(announced, std::min(limit, kReservedBody)));
    const auto append = [&](const char* data, size_t length) {
        if (!room(body.size() + length, body)) return false;
        if (body.capacity() < body.size() + length && sized)
            body.reserve(std::min<uint64_t>(announced, kReservedBody));
        body.append(data, length);
        return true;
    };
    // The library reads a multipart body into its parts only, and refuses
    // one that is not whole (no closing delimiter) with 400.
    auto& own = const_cast<httplib::Request&>(request);
    httplib::MultipartFormData* part = nullptr;
    uint64_t partBytes = 0;
    const bool read = request.is_multipart_form_data()
                          ? content(
                                [&own, &part](const httplib::MultipartFormData& header) {
                                    part = &own.files.emplace(header.name, header)->second;
                                    return true;
                                },
                                [&](const char* data, size_t length) {
                                    partBytes += length;
                                    if (!room(partBytes, std::string())) return false;
                                    part->content.append(data, length);
                                    return true;
                                })
                          : content(append);
    if (!read) return refuse();
    m_connections.BodyRead(connection);
    own.body = std::move(body);
    Handle(listener, request, response);
}

void LarkServer::Accept(Listening& listening) {
    ConnectionPool pool(kMaxHandlerThreads);
    const ServeSocket serve = ServeSocketMember(ServeSocketTag{});
    const timeval readTimeout{kReadTimeoutSeconds, 0};
    while (!m_stopping.load()) {
        pollfd watch{listening.socket, POLLIN, 0};
        const int ready = poll(&watch, 1, 100);
        if (m_stopping.load()) break;
        if (ready <= 0) continue;
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        const int socket =
            accept4(listening.socket, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
        if (socket < 0) {
            // Out of descriptors: the waiting client stays in the backlog a moment.
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof readTimeout);
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &readTimeout, sizeof readTimeout);
        const uint64_t id = ++m_nextConnection;
        // Refused (its address has its fill of connections): closed unserved.
        if (!m_connections.Add(id, socket, PeerAddress(peer), listening.listener == Listener::Https,
                               SteadyMillis())) {
            ::close(socket);
            continue;
        }
        httplib::Server* server = listening.server.get();
        pool.Enqueue(id, [this, server, serve, socket, id] {
            (server->*serve)(socket);  // closes the library's descriptor
            m_connections.Remove(id);
        });
    }
    listening.accepting = false;
    pool.Shutdown();
    ::close(listening.socket);
}

bool LarkServer::StartListener(Listener listener, int port, const std::string& address, std::string& error) {
    auto listening = std::make_unique<Listening>();
    listening->listener = listener;
    if (listener == Listener::Https) {
        auto secure =
            std::make_unique<ListeningServer<httplib::SSLServer>>(m_certFile.c_str(), m_keyFile.c_str());
        if (!secure->is_valid()) {
            error = "cannot use the certificate " + m_certFile + " with its key " + m_keyFile;
            return false;
        }
        SSL_CTX* context = secure->ssl_context();
        // TLS 1.2 and 1.3 only, and in 1.2 only the suites with forward
        // secrecy and authenticated encryption (1.3 has no others), in the
        // server's order of preference, not the client's.
        if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_cipher_list(context, kTls12Suites) != 1) {
            error = "the TLS library refused the protocol versions or the suites";
            return false;
        }
        SSL_CTX_set_options(context, SSL_OP_CIPHER_SERVER_PREFERENCE);
        // A connection's record buffers (about 34 KiB) go back between
        // requests: many kept-alive clients then share a few hot ones.
        SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS);
        SSL_CTX_set_ex_data(context, TableSlot(), &m_connections);
        SSL_CTX_set_info_callback(context, OnTlsInfo);
        listening->server = std::move(secure);
    } else {
        listening->server = std::make_unique<ListeningServer<httplib::Server>>();
    }
    httplib::Server& server = *listening->server;
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(kReadTimeoutSeconds);
    server.set_write_timeout(kReadTimeoutSeconds);
    server.set_payload_max_length(kMaxBody);
    server.set_tcp_nodelay(true);
    // The head has arrived whole once routing starts; the answer has gone
    // out once the library logs it.
    server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        m_connections.HeadRead(ConnectionPool::CurrentConnection());
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([this](const httplib::Request&, const httplib::Response&) {
        m_connections.Cork(ConnectionPool::CurrentConnection(), false);
        m_connections.Answered(ConnectionPool::CurrentConnection(), SteadyMillis());
    });
    const bool control = listener == Listener::Control;
    const auto handler = [this, listener, control](const httplib::Request& request,
                                                   httplib::Response& response) {
        if (control && !ControlAllowed(request)) return RefuseControl(request, response);
        Handle(listener, request, response);
    };
    // Requests with a body are read here: when the library reads a body
    // itself it refuses a form of more than 8 KiB (413), which a service's
    // form (a save, a message) easily is.
    const auto reading = [this, listener, control](const httplib::Request& request,
                                                   httplib::Response& response,
                                                   const httplib::ContentReader& content) {
        // A control request without the secret is answered before its body is read.
        if (control && !ControlAllowed(request)) return RefuseControl(request, response);
        ReadBody(listener, request, response, content);
    };
    server.Get(".*", handler);
    server.Post(".*", reading);
    server.Put(".*", reading);
    server.Patch(".*", reading);
    server.Delete(".*", reading);
    server.Options(".*", handler);

    int bound = port;
    if (port == 0) {
        bound = server.bind_to_any_port(address);
        if (bound <= 0) bound = -1;
    } else if (!server.bind_to_port(address, port)) {
        bound = -1;
    }
    if (bound < 0) {
        error = std::string("cannot listen for ") + ListenerName(listener) + " on " + address + ":" +
                std::to_string(port);
        return false;
    }
    const int socket = listener == Listener::Https
                           ? static_cast<ListeningServer<httplib::SSLServer>&>(server).Socket()
                           : static_cast<ListeningServer<httplib::Server>&>(server).Socket();
    ::listen(socket, kListenBacklog);
    listening->socket = socket;
    m_ports[static_cast<int>(listener)] = bound;
    m_listening.push_back(std::move(listening));
    return true;
}

std::string LarkServer::PortsLine() const {
    // Written by hand to keep the documented order of the members.
    return "{\"http\":" + std::to_string(m_ports[0]) + ",\"https\":" + std::to_string(m_ports[1]) +
           ",\"control\":" + std::to_string(m_ports[2]) + ",\"ca\":" + WriteJson(Json::Value(m_certFile)) +
           ",\"control_secret\":" + WriteJson(Json::Value(m_controlSecretFile)) + "}";
}

void LarkServer::Stop() {
    if (m_stopped.exchange(true)) return;
    const auto start = std::chrono::steady_clock::now();
    m_holds.Stop();
    m_log.Wake();
    m_stopping = true;
    for (auto& listening : m_listening) {
        if (!listening->thread.joinable()) {
            ::close(listening->socket);  // bound, never served: Start failed
            continue;
        }
        if (listening->listener == Listener::Https)
            static_cast<ListeningServer<httplib::SSLServer>&>(*listening->server).TakeSocket();
        else
            static_cast<ListeningServer<httplib::Server>&>(*listening->server).TakeSocket();
        ::shutdown(listening->socket, SHUT_RDWR);  // wakes the accept loop
    }
    if (m_watch.joinable()) m_watch.join();
    for (auto& listening : m_listening)
        while (listening->thread.joinable() && listening->accepting.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int64_t acceptMillis = MillisSince(start);
    // No connection comes any more. Idle kept-alive ones would keep their
    // handlers waiting for a next request: dropped.
    const std::size_t open = m_connections.Open();
    m_connections.DropAll();
    for (auto& listening : m_listening)
        if (listening->thread.joinable()) listening->thread.join();
    const int64_t handlerMillis = MillisSince(start) - acceptMillis;
    m_listening.clear();
    m_store.Close();
    const int64_t totalMillis = MillisSince(start);
    // One line on standard error: how long each phase of the stop took.
    std::fprintf(stderr,
                 "larkserver: stopped in %lld ms (listeners %lld, handlers of %zu connections %lld, data "
                 "%lld)\n",
                 static_cast<long long>(totalMillis), static_cast<long long>(acceptMillis), open,
                 static_cast<long long>(handlerMillis),
                 static_cast<long long>(totalMillis - acceptMillis - handlerMillis));
}

std::shared_ptr<LoggedRequest> LarkServer::Record(Listener listener, const httplib::Request& request) {
    auto logged = std::make_shared<LoggedRequest>();
    logged->listener = listener;
    logged->connection = ConnectionPool::CurrentConnection();
    logged->method = request.method;
    // httplib keeps an absolute-form target whole as the path.
    logged->path = request.path;
    if (OriginForm(request.path) != request.path) {
        const std::string origin = OriginForm(request.path);
        logged->path = origin.substr(0, origin.find('?'));
    }
    logged->target = request.target;
    const std::size_t question = request.target.find('?');
    if (question != std::string::npos) logged->query = request.target.substr(question + 1);
    logged->queryFields = ParseFields(logged->query);
    bool form = false;
    for (const auto& [name, value] : request.headers) {
        if (AddedByLibrary(name)) continue;
        logged->headers.emplace_back(name, value);
        if (strcasecmp(name.c_str(), "Content-Type") == 0)
            form = value.rfind("application/x-www-form-urlencoded", 0) == 0;
    }
    // The body moves to the entry: the routes read it there, and a large one
    // is held once.
    logged->body = std::move(const_cast<httplib::Request&>(request).body);
    logged->bodySize = logged->body.size();
    for (const auto& [name, part] : request.files)
        logged->parts.push_back(
            {part.name, part.filename, part.content_type, part.content, part.content.size()});
    if (form) logged->formFields = ParseFields(logged->body);
    logged->tls = listener == Listener::Https;
    logged->peerAddress = request.remote_addr;
    logged->arrivalMillis = m_clock.NowMillis();
    m_log.Add(logged);
    if (m_logFile != nullptr) {
        const std::string line =
            OverLoggedBytes(*logged) ? MaskedLogLine(LoggedPrefix(*logged)) : MaskedLogLine(*logged);
        std::lock_guard<std::mutex> hold(m_logFileLock);
        std::fprintf(m_logFile, "%s\n", line.c_str());
        std::fflush(m_logFile);
    }
    return logged;
}

bool LarkServer::ControlAllowed(const httplib::Request& request) const {
    const std::string given = request.get_header_value("Authorization");
    const std::string expected = "Bearer " + m_controlSecret;
    return !m_controlSecret.empty() && given.size() == expected.size() &&
           CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

void LarkServer::RefuseControl(const httplib::Request& request, httplib::Response& response) {
    Record(Listener::Control, request);
    // What the client sent after the head (a body) is no next request: the connection ends.
    m_connections.EndAfterAnswer(ConnectionPool::CurrentConnection());
    response.status = 401;
    response.set_header("Date", HttpDate(m_clock.NowMillis()));
    response.set_content("{\"error\":\"the control secret is missing or wrong\"}", "application/json");
}

std::string LarkServer::HostFor(const LoggedRequest& logged) const {
    for (const auto& [name, value] : logged.headers) {
        if (strcasecmp(name.c_str(), "Host") != 0) continue;
        std::string host = value;
        if (!host.empty() && host[0] == '[') {
            host = host.substr(0, host.find(']') == std::string::npos ? 0 : host.find(']') + 1);
        } else if (const std::size_t colon = host.find(':'); colon != std::string::npos) {
            host = host.substr(0, colon);
        }
        if (ValidHostText(host)) return host;
    }
    const std::string& bind = m_options.bindAddress;
    return bind == "0.0.0.0" || bind == "::" ? std::string("127.0.0.1") : bind;
}

void LarkServer::RouteAnswer(const LoggedRequest& logged, const std::string& host, Answer& answer) const {
    if (!m_router.Dispatch(logged, host, answer)) answer.Text(404, "no such path");
}

bool LarkServer::Faulted(int64_t delayMillis, bool hold, bool close) {
    if (delayMillis <= 0 && !hold && !close) return false;
    const uint64_t connection = ConnectionPool::CurrentConnection();
    bool drop = false;
    if (delayMillis > 0 && !m_holds.Sleep(delayMillis)) drop = true;
    if (!drop && hold && !m_holds.Hold([&] { return m_connections.PeerGone(connection); })) drop = true;
    if (!drop && !close) return false;
    m_connections.Drop(connection);
    return true;
}

void LarkServer::Handle(Listener listener, const httplib::Request& request, httplib::Response& response) {
    const std::shared_ptr<LoggedRequest> logged = Record(listener, request);
    // The routes serve ranges and encodings themselves: the library must not
    // cut or compress what they answer. The request object is the library's
    // own non-const one, handed over as const.
    auto& own = const_cast<httplib::Request&>(request);
    own.ranges.clear();
    own.headers.erase("Accept-Encoding");

    const std::string host = HostFor(*logged);
    Answer answer;
    std::optional<Script> script;
    if (listener != Listener::Control) script = m_scripts.Take(*logged);
    if (script && Faulted(script->delayMillis, script->hold, script->close)) {
        response.status = 500;  // never reaches the client: the connection is gone
        return;
    }
    if (script && script->answers) {
        answer.status = script->status;
        answer.headers = script->headers;
        answer.body = script->body;
    } else {
        RouteAnswer(*logged, host, answer);
        // A route's own faults come after its answer was made.
        if (Faulted(answer.delayMillis, answer.hold, answer.close)) {
            response.status = 500;
            return;
        }
        if (!answer.rawPieces.empty()) {
            const uint64_t connection = ConnectionPool::CurrentConnection();
            for (std::size_t i = 0; i < answer.rawPieces.size(); ++i) {
                if (i > 0 && answer.rawPauseMillis > 0 && !m_holds.Sleep(answer.rawPauseMillis)) break;
                if (!m_connections.SendRaw(connection, answer.rawPieces[i])) break;
            }
            m_connections.Drop(connection);
            response.status = 500;  // never reaches the client: the connection is gone
            return;
        }
    }

    response.status = answer.status;
    std::string contentType;
    for (const auto& [name, value] : answer.headers) {
        if (strcasecmp(name.c_str(), "Content-Length") == 0) continue;  // the library counts the body
        if (strcasecmp(name.c_str(), "Content-Type") == 0) contentType = value;
        response.set_header(name, value);
    }
    if (answer.Header("Date") == nullptr) response.set_header("Date", HttpDate(m_clock.NowMillis()));

    const int64_t cut = script ? script->cutAfter : -1;
    const int64_t speed = script ? script->bytesPerSecond : 0;
    if (cut < 0 && speed == 0) {
        response.body = std::move(answer.body);
        // The head and the body leave in one segment; the logger lets go.
        m_connections.Cork(ConnectionPool::CurrentConnection(), true);
        return;
    }
    // A faulted body goes out piece by piece: cut after `cut` bytes (the
    // connection then closes under a Content-Length that promised more), or
    // paced at `speed` bytes per second.
    response.headers.erase("Content-Type");
    auto body = std::make_shared<std::string>(std::move(answer.body));
    const std::size_t total = body->size();
    response.set_content_provider(
        total, contentType.empty() ? "application/octet-stream" : contentType,
        [this, body, cut, speed](size_t offset, size_t length, httplib::DataSink& sink) {
            if (cut >= 0 && offset >= static_cast<size_t>(cut)) return false;
            size_t piece = length;
            if (cut >= 0) piece = std::min(piece, static_cast<size_t>(cut) - offset);
            if (speed > 0) {
                piece = std::min<size_t>(piece, std::max<int64_t>(1, speed * kSlowStepMillis / 1000));
                if (!m_holds.Sleep(static_cast<int64_t>(piece) * 1000 / speed)) return false;
            }
            if (piece == 0) return false;
            return sink.write(body->data() + offset, piece);
        });
}

}  // namespace larkserver
