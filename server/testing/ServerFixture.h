#pragma once
// ServerFixture: a test's own larkserver. It starts the built program (its
// path comes from the build, never from PATH) on 127.0.0.1 with every port
// chosen by the system, a fresh data folder, a certificate it made (EC key,
// valid one day, for 127.0.0.1 and localhost) and the game's online settings
// (the shipped data/config/online.json unless told), reads the ports line
// (10 s at most), and drives the server's control interface. Stopping sends
// SIGTERM, waits 5 s, then kills; a non-zero exit or a sanitizer report in
// the server's error output makes stop() false (and the destructor fails the
// running test). The server also gets SIGTERM if the test process dies.
//
//   larkserver_test::ServerFixture server;
//   ASSERT_TRUE(server.start()) << server.lastError();
//   httplib::Client client(server.servicesUrl());      // "https://127.0.0.1:P"
//   client.set_ca_cert_path(server.caFile());
//   server.addScript(R"({"path": "/locate", "status": 503, "times": 1})");
//   auto seen = server.waitRequests(1);                 // what the client sent
//   EXPECT_TRUE(server.stop());
//
// Addresses: bootstrapUrl() "http://127.0.0.1:P" (the plain listener, which
// serves "/config/{client}" too), servicesUrl() "https://127.0.0.1:P",
// servicesAddress() "127.0.0.1:P" (what the locator answers). caFile() is the
// certificate to trust; otherCaFile() an unrelated one, for trust failures.
//
// Control (the JSON interface is described in server/core/LarkServer.h, the
// script form in server/core/Scripts.h): the operator's scopes of a
// credential (grantScopes), scripts and faults (addScript,
// scripts, removeScript, clearScripts), held answers (held, waitHeld,
// release), the request log (requests, waitRequests, lastSeq, clearLog,
// dropped), the clock (clockNow, setClock, shiftClock), bootstrap members
// and locator entries (setBootstrap, moveService, resetLocator), blobs,
// files and assets to download, news feeds and content lists (putBlob,
// putFile, putAsset, putFeed, putContentList), the simulated networks'
// pictures (putPicture), the device store's receipt key and a receipt's check
// with it (storeKeyFile, checkReceipt), any other control route (control),
// and read-only SQL on the data file (sql). Every call answers false, -1 or
// empty on failure, with the reason in lastError(). closedPort() is a
// loopback port that refuses connections.
//
// The control interface wants the server's control secret on every request:
// the fixture reads it from the data folder at each start (controlSecret())
// and sends it itself, and asks for the request log unmasked, as sent.

#include <json/value.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesto_test {
class TempDir;
}
namespace httplib {
class Client;
}

namespace larkserver_test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One request as the server logged it, before any script or route saw it.
struct LoggedRequest {
    uint64_t seq = 0;
    std::string listener;     // "http", "https" or "control"
    uint64_t connection = 0;  // one per TCP connection
    std::string method;
    std::string path;    // decoded, without the query
    std::string target;  // as sent
    std::string query;   // raw, without '?'
    Fields queryFields;  // decoded
    Fields headers;
    std::string body;       // raw bytes: the first MiB at most (the log keeps no more)
    uint64_t bodySize = 0;  // the whole body's size
    Fields formFields;      // decoded form body (the fields wholly inside `body`)
    // A multipart body's parts (the body itself is then empty), by name; their
    // contents together cut to a MiB.
    struct FormPart {
        std::string name, filename, contentType, content;
        uint64_t contentSize = 0;  // the whole content's size
    };
    std::vector<FormPart> parts;
    bool tls = false;
    int64_t arrivalMillis = 0;

    // The first value of that header (any case) or field; empty when absent.
    std::string header(const std::string& name) const;
    std::string queryField(const std::string& name) const;
    std::string formField(const std::string& name) const;
};

struct StartOptions {
    std::string dataDir;   // empty: the fixture's own folder (kept by restart())
    bool logFile = false;  // the masked log file at logFile()
    // The game's online settings the server reads (--online-settings);
    // empty: the shipped data/config/online.json.
    std::string onlineSettings;
    std::vector<std::string> extraArgs;
};

class ServerFixture {
public:
    ServerFixture();
    ~ServerFixture();
    ServerFixture(const ServerFixture&) = delete;
    ServerFixture& operator=(const ServerFixture&) = delete;

    bool start();
    bool start(const StartOptions& options);
    // True when the server exited with 0 and reported nothing to its sanitizers.
    bool stop();
    // stop(), then start() again on the same data folder.
    bool restart();
    // Ends the server at once with SIGKILL, as a crash would (start() again
    // with StartOptions::dataDir = dataDir() to go on with its data).
    bool kill();
    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const std::string& lastError() const { return m_error; }

    int httpPort() const { return m_httpPort; }
    int httpsPort() const { return m_httpsPort; }
    int controlPort() const { return m_controlPort; }
    std::string bootstrapUrl() const;
    std::string servicesUrl() const;
    std::string servicesAddress() const;
    const std::string& caFile() const { return m_caFile; }
    const std::string& otherCaFile() const { return m_otherCaFile; }
    const std::string& dataDir() const { return m_dataDir; }
    std::string databaseFile() const { return m_dataDir + "/larkserver.sqlite"; }
    std::string logFile() const;
    const std::string& portsLine() const { return m_portsLine; }  // the first line the server printed
    // What every control request carries: "Authorization: Bearer " and this.
    const std::string& controlSecret() const { return m_controlSecret; }
    std::string errorOutput() const;  // the server's standard error so far

    // Any control route; `reply` gets the JSON answer. True on a 2xx answer.
    bool control(const std::string& method, const std::string& path, const Json::Value& body,
                 Json::Value* reply = nullptr);
    // Lets `credential` ("TYPE:USER", made or not) hold the operator's
    // `scopes` ("storage_admin", "social_connection_override", "asset_upload",
    // "customer_care"), which /authorize grants no one else.
    bool grantScopes(const std::string& credential, const std::vector<std::string>& scopes);
    // A script in its JSON form; its id, or -1.
    int addScript(const std::string& json);
    int addScript(const char* json) { return addScript(std::string(json)); }
    int addScript(const Json::Value& script);
    Json::Value scripts();
    bool removeScript(int id);
    bool clearScripts();

    int held();
    // Until `count` answers are held, up to `timeoutMillis`.
    bool waitHeld(int count, int timeoutMillis = 5000);
    // Releases the `count` oldest held answers (all with -1); how many, or -1.
    int release(int count = -1);

    // The requests after `since` on `listeners` ("http,https", "all", ...).
    std::vector<LoggedRequest> requests(uint64_t since = 0, const std::string& listeners = "http,https");
    // The same, waiting up to `timeoutMillis` until `count` are there (fewer on time-out).
    std::vector<LoggedRequest> waitRequests(std::size_t count, uint64_t since = 0, int timeoutMillis = 5000,
                                            const std::string& listeners = "http,https");
    // The newest sequence number given out (any listener); 0 on failure.
    uint64_t lastSeq();
    bool clearLog();
    uint64_t dropped();

    int64_t clockNow();
    bool setClock(int64_t millis);
    bool shiftClock(int64_t millis);

    bool setBootstrap(const Json::Value& members);
    // Makes the locator answer `address` ("HOST:PORT") for `key`.
    bool moveService(const std::string& key, const std::string& address);
    bool resetLocator();
    // Stores `bytes` as the blob served at "/blobs/{name}" (ranges, ETag, HEAD).
    bool putBlob(const std::string& name, const std::string& bytes,
                 const std::string& contentType = "application/octet-stream");
    // Stores `bytes` as the file served at "/files/{name}" (ranges, ETag, HEAD).
    bool putFile(const std::string& name, const std::string& bytes,
                 const std::string& contentType = "application/octet-stream");
    // Stores `bytes` as client `client`'s own asset `name`, served at
    // "/assets/{client}/{name}" (ranges, ETag, HEAD, hash, size).
    bool putAsset(const std::string& client, const std::string& name, const std::string& bytes);
    // Stores `document` as the news feed of `date` ("YYYY/MM/DD") in `lang`.
    bool putFeed(const std::string& date, const std::string& lang, const std::string& document);
    // Stores `body` (a JSON object with "items") as client `client`'s purchase
    // content list, served at "/configs/users/me/iap" byte for byte.
    bool putContentList(const std::string& client, const std::string& body);
    // Stores `bytes` as the picture of account `id` of a simulated network
    // (server/routes/SimNet.h), served at the network's picture address.
    bool putPicture(const std::string& network, const std::string& id, const std::string& bytes);
    // Seeds accounts of a simulated network ({id, handle}: named as their
    // handle, using the application), each a friend of every other.
    bool seedFriends(const std::string& network,
                     const std::vector<std::pair<std::string, std::string>>& accounts);

    // The key file the server checks the device store's receipts with: hand
    // it to the simulated store (DeviceStore::LoadKey). Empty on failure.
    std::string storeKeyFile();
    // The server's check of a receipt's bytes: {"check": "valid", "forged"
    // or "unreadable", and what the receipt says}; null on failure.
    Json::Value checkReceipt(const std::string& receipt);

    // Read-only SQL on the data file with ?1, ?2, ... bound to `params`; the
    // rows as texts (NULL empty). Empty on failure (see lastError()).
    std::vector<std::vector<std::string>> sql(const std::string& query,
                                              const std::vector<std::string>& params = {});

    static std::string serverPath();
    // A TCP connection to 127.0.0.1:port from the loopback address `from`
    // ("127.0.0.2", ...: a client of another address); -1 on failure.
    static int connectFrom(const std::string& from, int port);
    // A loopback port nothing listens on (held bound, never listening, for
    // the process's life): for clients that must fail to connect; -1 on failure.
    static int closedPort();

private:
    bool makeCertificates();
    bool putBytes(const std::string& store, const std::string& name, const std::string& bytes,
                  const std::string& contentType);
    // PUT of `bytes` to a control path as they are.
    bool putBody(const std::string& target, const std::string& bytes, const std::string& contentType);
    bool fail(const std::string& why);
    // A client of the control listener that sends the control secret.
    std::unique_ptr<httplib::Client> controlClient() const;

    std::unique_ptr<kesto_test::TempDir> m_folder;
    std::string m_dataDir, m_caFile, m_keyFile, m_otherCaFile, m_otherKeyFile;
    std::string m_portsLine, m_error, m_controlSecret;
    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_httpPort = 0, m_httpsPort = 0, m_controlPort = 0;
    StartOptions m_lastOptions;
};

}  // namespace larkserver_test
