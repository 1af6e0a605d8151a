#include "server/testing/ServerFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "master_libs/Kesto/testing/TempDir.h"
#include "server/core/Certificates.h"
#include "server/core/Codec.h"
#include "server/core/DataStore.h"

namespace larkserver_test {

namespace {

using Clock = std::chrono::steady_clock;

// A start takes about 0.1 s; the limit only guards against a hang, and a
// busy machine (two cores under a whole test run) is far slower.
constexpr int kPortsLineSeconds = 60;
constexpr int kStopSeconds = 30;

const std::string* Find(const Fields& fields, const std::string& name, bool anyCase) {
    for (const auto& [key, value] : fields)
        if (anyCase ? strcasecmp(key.c_str(), name.c_str()) == 0 : key == name) return &value;
    return nullptr;
}

Fields ReadFields(const Json::Value& list) {
    Fields fields;
    if (!list.isArray()) return fields;
    for (const Json::Value& pair : list)
        if (pair.isArray() && pair.size() == 2 && pair[0].isString() && pair[1].isString())
            fields.emplace_back(pair[0].asString(), pair[1].asString());
    return fields;
}

LoggedRequest ReadRequest(const Json::Value& entry) {
    LoggedRequest request;
    request.seq = entry["seq"].asUInt64();
    request.listener = entry["listener"].asString();
    request.connection = entry["connection"].asUInt64();
    request.method = entry["method"].asString();
    request.path = entry["path"].asString();
    request.target = entry["target"].asString();
    request.query = entry["query"].asString();
    request.queryFields = ReadFields(entry["query_fields"]);
    request.headers = ReadFields(entry["headers"]);
    request.body = entry["body"].asString();
    request.bodySize = entry["body_size"].asUInt64();
    request.formFields = ReadFields(entry["form_fields"]);
    for (const Json::Value& part : entry["parts"])
        request.parts.push_back({part["name"].asString(), part["filename"].asString(),
                                 part["content_type"].asString(), part["content"].asString(),
                                 part["content_size"].asUInt64()});
    request.tls = entry["tls"].asBool();
    request.arrivalMillis = entry["arrival_ms"].asInt64();
    return request;
}

bool SanitizerReport(const std::string& text) {
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                             "runtime error:", "WARNING: ThreadSanitizer", "ERROR: ThreadSanitizer"})
        if (text.find(mark) != std::string::npos) return true;
    return false;
}

}  // namespace

std::string LoggedRequest::header(const std::string& name) const {
    const std::string* value = Find(headers, name, true);
    return value != nullptr ? *value : std::string();
}

std::string LoggedRequest::queryField(const std::string& name) const {
    const std::string* value = Find(queryFields, name, false);
    return value != nullptr ? *value : std::string();
}

std::string LoggedRequest::formField(const std::string& name) const {
    const std::string* value = Find(formFields, name, false);
    return value != nullptr ? *value : std::string();
}

ServerFixture::ServerFixture() : m_folder(std::make_unique<kesto_test::TempDir>()) {}

ServerFixture::~ServerFixture() {
    if (running() && !stop()) ADD_FAILURE() << "larkserver did not stop cleanly: " << m_error;
}

std::string ServerFixture::serverPath() {
    return LARKSERVER_PATH;
}

bool ServerFixture::fail(const std::string& why) {
    m_error = why;
    return false;
}

bool ServerFixture::makeCertificates() {
    if (!m_caFile.empty()) return true;
    if (m_folder->Path().empty()) return fail("no temporary folder");
    larkserver::CertificateSpec spec;
    spec.commonName = "larkserver test";
    spec.validDays = 1;
    larkserver::CertificateSpec other = spec;
    other.commonName = "unrelated authority";
    std::string error;
    if (!larkserver::WriteSelfSigned(spec, *m_folder / "ca.pem", *m_folder / "ca-key.pem", error) ||
        !larkserver::WriteSelfSigned(other, *m_folder / "other.pem", *m_folder / "other-key.pem", error))
        return fail("certificates: " + error);
    m_caFile = *m_folder / "ca.pem";
    m_keyFile = *m_folder / "ca-key.pem";
    m_otherCaFile = *m_folder / "other.pem";
    m_otherKeyFile = *m_folder / "other-key.pem";
    return true;
}

bool ServerFixture::start() {
    return start(StartOptions());
}

bool ServerFixture::start(const StartOptions& options) {
    if (running()) return fail("already running");
    if (!makeCertificates()) return false;
    m_lastOptions = options;
    m_dataDir = options.dataDir.empty() ? *m_folder / "data" : options.dataDir;

    std::vector<std::string> args = {serverPath(),   "--data", m_dataDir,        "--port", "0",
                                     "--https-port", "0",      "--control-port", "0",      "--cert",
                                     m_caFile,       "--key",  m_keyFile};
    if (options.logFile) {
        args.push_back("--log-file");
        args.push_back(logFile());
    }
    args.push_back("--online-settings");
    args.push_back(options.onlineSettings.empty() ? std::string(LARK_ONLINE_SETTINGS)
                                                  : options.onlineSettings);
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return fail("pipe");
    const std::string errorPath = *m_folder / "stderr.txt";
    const int err = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (err < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return fail("cannot write " + errorPath);
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes when the test process goes, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        dup2(out[1], STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(out[1]);
    ::close(err);
    if (pid < 0) {
        ::close(out[0]);
        return fail("fork");
    }
    m_pid = pid;
    m_stdout = out[0];

    // The first line is the ports line.
    std::string line;
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::seconds(kPortsLineSeconds);
    // Why no line came: the server's output closed (it ended), or the wait's end.
    std::string why = "it did not print one within " + std::to_string(kPortsLineSeconds) + " s";
    while (line.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd watch{m_stdout, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            if (ready < 0) why = std::string("poll failed: ") + std::strerror(errno);
            break;
        }
        char buffer[512];
        const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n == 0 ? "its output closed" : std::string("read failed: ") + std::strerror(errno);
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = line.find('\n');
    Json::Value ports;
    std::string error;
    if (end == std::string::npos || !larkserver::ReadJson(line.substr(0, end), ports, error) ||
        !ports.isObject() || !ports["http"].isInt() || !ports["https"].isInt() || !ports["control"].isInt()) {
        const long long waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        if (end != std::string::npos) why = "its first line is no ports line";
        // Its own output says why it ended, or that it was still starting.
        stop();
        return fail("no ports line from larkserver after " + std::to_string(waited) + " ms (" + why +
                    ", got \"" + line + "\"): " + errorOutput());
    }
    // The secret the server wrote into the data folder before it listened.
    m_controlSecret = ports["control_secret"].isString()
                          ? kesto_test::TempDir::Slurp(ports["control_secret"].asString())
                          : std::string();
    if (m_controlSecret.empty()) {
        stop();
        return fail("no control secret from larkserver (ports line \"" + line.substr(0, end) + "\")");
    }
    m_portsLine = line.substr(0, end);
    m_httpPort = ports["http"].asInt();
    m_httpsPort = ports["https"].asInt();
    m_controlPort = ports["control"].asInt();
    return true;
}

bool ServerFixture::stop() {
    if (!running()) return true;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    bool exited = false;
    const auto deadline = Clock::now() + std::chrono::seconds(kStopSeconds);
    while (Clock::now() < deadline) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!exited) {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    ::close(m_stdout);
    m_stdout = -1;
    const std::string errors = errorOutput();
    if (!exited)
        return fail("larkserver did not stop within " + std::to_string(kStopSeconds) +
                    " s of SIGTERM; killed. " + errors);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail("larkserver ended with status " + std::to_string(status) + ": " + errors);
    if (SanitizerReport(errors)) return fail("larkserver's sanitizers reported: " + errors);
    return true;
}

bool ServerFixture::kill() {
    if (!running()) return fail("the server is not running");
    ::kill(m_pid, SIGKILL);
    int status = 0;
    const pid_t reaped = waitpid(m_pid, &status, 0);
    m_pid = -1;
    ::close(m_stdout);
    m_stdout = -1;
    if (reaped < 0 || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return fail("larkserver ended otherwise than by SIGKILL: status " + std::to_string(status));
    return true;
}

bool ServerFixture::restart() {
    if (!stop()) return false;
    StartOptions options = m_lastOptions;
    options.dataDir = m_dataDir;
    return start(options);
}

std::string ServerFixture::bootstrapUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_httpPort);
}
std::string ServerFixture::servicesUrl() const {
    return "https://127.0.0.1:" + std::to_string(m_httpsPort);
}
std::string ServerFixture::servicesAddress() const {
    return "127.0.0.1:" + std::to_string(m_httpsPort);
}
std::string ServerFixture::logFile() const {
    return *m_folder / "requests.log";
}
std::string ServerFixture::errorOutput() const {
    return kesto_test::TempDir::Slurp(*m_folder / "stderr.txt");
}

std::unique_ptr<httplib::Client> ServerFixture::controlClient() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", m_controlPort);
    client->set_bearer_token_auth(m_controlSecret);
    return client;
}

bool ServerFixture::control(const std::string& method, const std::string& path, const Json::Value& body,
                            Json::Value* reply) {
    if (!running()) return fail("the server is not running");
    const std::unique_ptr<httplib::Client> own = controlClient();
    httplib::Client& client = *own;
    client.set_read_timeout(75, 0);  // past the longest log wait
    const std::string text = body.isNull() ? std::string() : larkserver::WriteJson(body);
    if (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE")
        return fail("control: no method " + method);
    httplib::Result result = method == "GET"    ? client.Get(path)
                             : method == "POST" ? client.Post(path, text, "application/json")
                             : method == "PUT"  ? client.Put(path, text, "application/json")
                                                : client.Delete(path);
    if (!result) return fail("control " + method + " " + path + ": " + httplib::to_string(result.error()));
    Json::Value parsed;
    std::string error;
    if (!larkserver::ReadJson(result->body, parsed, error)) parsed = Json::Value();
    if (reply != nullptr) *reply = parsed;
    if (result->status < 200 || result->status > 299)
        return fail("control " + method + " " + path + ": " + std::to_string(result->status) + " " +
                    result->body);
    return true;
}

bool ServerFixture::grantScopes(const std::string& credential, const std::vector<std::string>& scopes) {
    Json::Value body(Json::objectValue);
    body["scopes"] = Json::Value(Json::arrayValue);
    for (const std::string& scope : scopes) body["scopes"].append(scope);
    return control("PUT", "/accounts/" + larkserver::UrlEncode(credential) + "/scopes", body);
}

int ServerFixture::addScript(const std::string& json) {
    Json::Value script;
    std::string error;
    if (!larkserver::ReadJson(json, script, error)) {
        fail("script JSON: " + error);
        return -1;
    }
    return addScript(script);
}

int ServerFixture::addScript(const Json::Value& script) {
    Json::Value reply;
    return control("POST", "/scripts", script, &reply) ? reply["id"].asInt() : -1;
}

Json::Value ServerFixture::scripts() {
    Json::Value reply;
    return control("GET", "/scripts", Json::Value(), &reply) ? reply["scripts"] : Json::Value();
}

bool ServerFixture::removeScript(int id) {
    return control("DELETE", "/scripts/" + std::to_string(id), Json::Value());
}
bool ServerFixture::clearScripts() {
    return control("DELETE", "/scripts", Json::Value());
}

int ServerFixture::held() {
    Json::Value reply;
    return control("GET", "/held", Json::Value(), &reply) ? reply["held"].asInt() : -1;
}

bool ServerFixture::waitHeld(int count, int timeoutMillis) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
    while (true) {
        const int now = held();
        if (now >= count) return true;
        if (now < 0) return false;
        if (Clock::now() >= deadline)
            return fail(std::to_string(now) + " answers held, not " + std::to_string(count));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int ServerFixture::release(int count) {
    Json::Value body(Json::objectValue), reply;
    if (count >= 0) body["count"] = count;
    return control("POST", "/release", body, &reply) ? reply["released"].asInt() : -1;
}

std::vector<LoggedRequest> ServerFixture::requests(uint64_t since, const std::string& listeners) {
    return waitRequests(0, since, 0, listeners);
}

std::vector<LoggedRequest> ServerFixture::waitRequests(std::size_t count, uint64_t since, int timeoutMillis,
                                                       const std::string& listeners) {
    Json::Value reply;
    std::vector<LoggedRequest> found;
    const std::string path = "/log?since=" + std::to_string(since) + "&count=" + std::to_string(count) +
                             "&wait_ms=" + std::to_string(timeoutMillis) + "&listener=" + listeners +
                             "&unmasked=1";
    if (!control("GET", path, Json::Value(), &reply)) return found;
    for (const Json::Value& entry : reply["entries"]) found.push_back(ReadRequest(entry));
    if (found.size() < count)
        fail(std::to_string(found.size()) + " requests logged, not " + std::to_string(count));
    return found;
}

uint64_t ServerFixture::lastSeq() {
    Json::Value reply;
    return control("GET", "/log?since=9223372036854775807", Json::Value(), &reply) ? reply["last"].asUInt64()
                                                                                   : 0;
}

bool ServerFixture::clearLog() {
    return control("DELETE", "/log", Json::Value());
}

uint64_t ServerFixture::dropped() {
    Json::Value reply;
    return control("GET", "/log?since=9223372036854775807", Json::Value(), &reply)
               ? reply["dropped"].asUInt64()
               : 0;
}

int64_t ServerFixture::clockNow() {
    Json::Value reply;
    return control("GET", "/clock", Json::Value(), &reply) ? reply["now_ms"].asInt64() : -1;
}

bool ServerFixture::setClock(int64_t millis) {
    Json::Value body(Json::objectValue);
    body["set_ms"] = Json::Int64(millis);
    return control("POST", "/clock", body);
}

bool ServerFixture::shiftClock(int64_t millis) {
    Json::Value body(Json::objectValue);
    body["shift_ms"] = Json::Int64(millis);
    return control("POST", "/clock", body);
}

bool ServerFixture::setBootstrap(const Json::Value& members) {
    Json::Value body(Json::objectValue);
    body["members"] = members;
    return control("PUT", "/bootstrap", body);
}

bool ServerFixture::moveService(const std::string& key, const std::string& address) {
    Json::Value body(Json::objectValue);
    body["entries"][key] = address;
    return control("PUT", "/locator", body);
}

bool ServerFixture::resetLocator() {
    return control("DELETE", "/locator", Json::Value());
}

bool ServerFixture::putBlob(const std::string& name, const std::string& bytes,
                            const std::string& contentType) {
    return putBytes("blobs", name, bytes, contentType);
}

bool ServerFixture::putFile(const std::string& name, const std::string& bytes,
                            const std::string& contentType) {
    return putBytes("files", name, bytes, contentType);
}

bool ServerFixture::putPicture(const std::string& network, const std::string& id, const std::string& bytes) {
    return putBytes("simnet/" + network + "/pictures", id, bytes, "image/png");
}

bool ServerFixture::seedFriends(const std::string& network,
                                const std::vector<std::pair<std::string, std::string>>& accounts) {
    Json::Value seed;
    seed["accounts"] = Json::Value(Json::arrayValue);
    seed["friendships"] = Json::Value(Json::arrayValue);
    for (const auto& [id, handle] : accounts) {
        Json::Value account;
        account["id"] = id;
        account["handle"] = handle;
        account["name"] = handle;
        account["uses_app"] = true;
        seed["accounts"].append(account);
    }
    for (std::size_t a = 0; a < accounts.size(); ++a)
        for (std::size_t b = a + 1; b < accounts.size(); ++b) {
            Json::Value pair(Json::arrayValue);
            pair.append(accounts[a].first);
            pair.append(accounts[b].first);
            seed["friendships"].append(pair);
        }
    return control("POST", "/simnet/" + network + "/seed", seed);
}

bool ServerFixture::putBytes(const std::string& store, const std::string& name, const std::string& bytes,
                             const std::string& contentType) {
    return putBody("/" + store + "/" + larkserver::UrlEncode(name), bytes, contentType);
}

bool ServerFixture::putAsset(const std::string& client, const std::string& name, const std::string& bytes) {
    return putBody("/assets/" + larkserver::UrlEncode(client) + "/" + larkserver::UrlEncode(name), bytes,
                   "application/octet-stream");
}

bool ServerFixture::putFeed(const std::string& date, const std::string& lang, const std::string& document) {
    return putBody("/feeds/" + date + "?lang=" + larkserver::UrlEncode(lang), document, "application/xml");
}

bool ServerFixture::putContentList(const std::string& client, const std::string& body) {
    return putBody("/configs/" + larkserver::UrlEncode(client) + "/iap", body, "application/json");
}

int ServerFixture::closedPort() {
    // The socket stays bound, never listening, for the process's life: a
    // connection to it is refused, and while it is held no other server of a
    // parallel test can take the port, nor can a client's own ephemeral port
    // be it (a loopback connect to a free port can meet itself and succeed).
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (s >= 0) close(s);
        return -1;
    }
    return ntohs(address.sin_port);
}

int ServerFixture::connectFrom(const std::string& from, int port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{}, server{};
    local.sin_family = server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        if (s >= 0) close(s);
        return -1;
    }
    return s;
}

bool ServerFixture::putBody(const std::string& target, const std::string& bytes,
                            const std::string& contentType) {
    if (!running()) return fail("the server is not running");
    const httplib::Result result = controlClient()->Put(target, bytes, contentType);
    const std::string what = "storing " + target + ": ";
    if (!result) return fail(what + httplib::to_string(result.error()));
    if (result->status != 200) return fail(what + std::to_string(result->status) + " " + result->body);
    return true;
}

std::string ServerFixture::storeKeyFile() {
    Json::Value status;
    if (!control("GET", "/status", Json::Value(), &status)) return std::string();
    return status["store_key"].asString();
}

Json::Value ServerFixture::checkReceipt(const std::string& receipt) {
    if (!running()) {
        fail("the server is not running");
        return Json::Value();
    }
    const httplib::Result result =
        controlClient()->Post("/store/receipt", receipt, "application/octet-stream");
    Json::Value reply;
    std::string error;
    if (!result || result->status != 200 || !larkserver::ReadJson(result->body, reply, error)) {
        fail("checking a receipt: " + (result ? std::to_string(result->status) + " " + result->body
                                              : httplib::to_string(result.error())));
        return Json::Value();
    }
    return reply;
}

std::vector<std::vector<std::string>> ServerFixture::sql(const std::string& query,
                                                         const std::vector<std::string>& params) {
    std::vector<std::vector<std::string>> rows;
    larkserver::DataStore store;
    std::string error;
    if (!store.OpenReadOnly(databaseFile(), error)) {
        fail("sql: " + error);
        return rows;
    }
    std::vector<larkserver::SqlValue> values(params.begin(), params.end());
    std::vector<larkserver::SqlRow> found;
    if (!store.Run(query, values, &found, error)) {
        fail("sql: " + error);
        return rows;
    }
    for (const larkserver::SqlRow& row : found) {
        std::vector<std::string>& texts = rows.emplace_back();
        for (const larkserver::SqlValue& value : row) texts.push_back(larkserver::SqlText(value));
    }
    return rows;
}

}  // namespace larkserver_test
