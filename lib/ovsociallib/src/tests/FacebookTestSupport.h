/*
 * Starts a seeded simulated network and drives a client against it, one request at a time.
 * FacebookNetwork must be started before a FacebookDevice is built, because the device takes the
 * server's address and CA file in its constructor. A request goes through the client's queue and
 * is pumped by Finish, while the presenter callbacks take their answers from the device's queues
 * and note each question in shown. To check traffic, a test reads server.lastSeq(), runs its
 * requests, calls Settle so that late ones land, and compares Since with a list of Sent.
 */
#pragma once
// What the Facebook tests share: a larkserver seeded with a player (alice),
// friends who use the application (bob, and carol with a 17-digit id),
// one who does not (dave) and a stranger (erin); and a device: its own key
// store, client package over that server with a scripted presenter, social
// client and Facebook adapter, with the pump that runs one request to its end.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/facebook/FacebookSNSWrapper.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/social/FacebookPackage.h"
#include "server/testing/ServerFixture.h"

namespace sociallib_test {

// The seed in FacebookNetwork::Start spells these ids out again as literals, so a change here has
// to be made there too.
constexpr const char* kAlice = "100000000000101";
constexpr const char* kBob = "100000000000102";
// Above 2^53 (9007199254740992) a double cannot hold every integer: this id would turn into
// 12345678901234568. Code that reads ids as floating-point numbers therefore fails on carol while
// passing for the others.
constexpr const char* kCarol = "12345678901234567";
constexpr const char* kDave = "100000000000104";
constexpr const char* kErin = "100000000000105";
constexpr const char* kApp = platform::FacebookPackageSettings::kDefaultAppId;
constexpr const char* kNetworkPrefix = "/simnet/facebook/";

// A request as the server logged it: method, decoded path, and the fields it
// carried (the query's, or a form body's).
struct Sent {
    std::string method;
    std::string path;
    larkserver_test::Fields fields;
    // The defaulted comparison covers method, path and the complete field list, so an extra or
    // missing field counts as a difference.
    bool operator==(const Sent&) const = default;
};

// Google Test uses this to print a mismatch, and finds it because it is in the same namespace as
// Sent. Values are cut to 120 characters in the output alone; the comparison uses them in full.
inline std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    out << sent.method << " " << sent.path << " {";
    for (const auto& [name, value] : sent.fields) out << name << "=" << value.substr(0, 120) << "; ";
    return out << "}";
}

// Gives "a,b" for two texts and an empty string for none, so a whole list can be compared with one
// literal.
inline std::string List(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ",") + text;
    return joined;
}

class FacebookNetwork {
public:
    // Returns false as soon as one step fails: starting the server, parsing the seed, loading it,
    // or storing alice's picture. The server may already be running by then, so the caller still
    // has to stop it.
    bool Start() {
        if (!server.start()) return false;
        Json::Value seed;
        std::string error;
        // The raw text is interrupted wherever the application id belongs, so the seed follows
        // kApp. The friendships all start at alice; erin has none but does have a score, which
        // lets a test show that strangers stay off a leaderboard.
        const std::string text = std::string(R"({
            "accounts": [
              {"id": "100000000000101", "handle": "alice", "name": "Alice", "gender": "female",
               "email": "alice@example.org", "birthday": "01/02/1990", "uses_app": true},
              {"id": "100000000000102", "handle": "bob", "name": "Bob", "gender": "male", "uses_app": true,
               "picture_time": 1700000000},
              {"id": "12345678901234567", "handle": "carol", "name": "Carol", "uses_app": true},
              {"id": "100000000000104", "handle": "dave", "name": "Dave", "gender": "male"},
              {"id": "100000000000105", "handle": "erin", "name": "Erin", "uses_app": true}],
            "friendships": [["100000000000101", "100000000000102"], ["100000000000101", "12345678901234567"],
                            ["100000000000101", "100000000000104"]],
            "applications": [{"id": ")") +
                                 kApp + R"(", "name": "Larkhollow",
              "fields": {"namespace": "larkhollow", "daily_active_users": 10, "categories": ["Games"]}}],
            "scores": [{"app": ")" +
                                 kApp + R"(", "account": "100000000000102", "score": 900},
                       {"app": ")" +
                                 kApp + R"(", "account": "100000000000105", "score": 10}],
            "achievement_types": [{"app": ")" +
                                 kApp + R"(", "url": "https://lark.example/a/first",
              "id": "5001", "title": "First harvest", "type": "game.achievement"}]})";
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(text.data(), text.data() + text.size(), &seed, &error)) return false;
        return server.control("POST", "/simnet/facebook/seed", seed) &&
               server.putPicture("facebook", kAlice, "\x89PNG alice");
    }
    // Fetches the server's state at the time of the call. The result is a copy, so a test has to
    // call again to see the effect of later requests.
    Json::Value Store() {
        Json::Value store;
        server.control("GET", "/simnet/facebook/store", Json::Value(), &store);
        return store;
    }
    // The simulated network's requests after `since`, in order.
    std::vector<Sent> Since(uint64_t since) {
        std::vector<Sent> sent;
        for (const larkserver_test::LoggedRequest& logged : server.requests(since)) {
            // With position 0, rfind tries a match at the start of the path alone, which makes
            // this a "starts with" test.
            if (logged.path.rfind(kNetworkPrefix, 0) != 0) continue;
            // A POST is represented by its form body and other methods by their query; a query on
            // a POST would not show up in the result.
            sent.push_back({logged.method, logged.path,
                            logged.method == "POST" ? logged.formFields : logged.queryFields});
        }
        return sent;
    }

    larkserver_test::ServerFixture server;
};

// One device signed in to the simulated network.
class FacebookDevice {
public:
    // `keyStore` empty: the device's own.
    FacebookDevice(FacebookNetwork& network, std::string account, bool shareDialog = true,
                   const std::string& keyStore = std::string())
        : m_account(std::move(account)) {
        // The callbacks set below keep a pointer to this device, so it must stay where it was
        // constructed for as long as its package or client can call them.
        platform::FacebookPackageSettings settings;
        settings.serverUrl = network.server.servicesUrl();
        settings.caFile = network.server.caFile();
        settings.keyStorePath = keyStore.empty() ? keys / "secure-items" : keyStore;
        settings.shareDialogAvailable = shareDialog;
        // Signs in as the device's account unless a decision is queued. A queued one replaces the
        // default completely, account included, so a scripted sign-in has to name its own account.
        settings.presenter.login = [this](const std::vector<std::string>& permissions) {
            shown.push_back("login " + Joined(permissions));
            platform::FacebookLoginDecision decision;
            decision.kind = platform::FacebookLoginDecision::kSignIn;
            decision.account = m_account;
            if (!logins.empty()) {
                decision = logins.front();
                logins.pop_front();
            }
            return decision;
        };
        settings.presenter.permissions = [this](const std::vector<std::string>& permissions, bool publish) {
            // The flag becomes the first word of the note, so a publish question for
            // publish_actions reads "publish publish_actions".
            shown.push_back(std::string(publish ? "publish " : "read ") + Joined(permissions));
            platform::FacebookPermissionDecision decision;
            decision.kind = platform::FacebookPermissionDecision::kGrant;
            if (!grants.empty()) {
                decision = grants.front();
                grants.pop_front();
            }
            return decision;
        };
        settings.presenter.dialog = [this](const std::string& dialog, const platform::FacebookParams&) {
            shown.push_back("dialog " + dialog);
            platform::FacebookDialogDecision decision;
            // The default carries no result address, which lets the dialog go on to the server. A
            // queued decision can bring its own address and so end the dialog on the device.
            decision.kind = platform::FacebookDialogDecision::kSend;
            if (!dialogs.empty()) {
                decision = dialogs.front();
                dialogs.pop_front();
            }
            return decision;
        };
        package = std::make_shared<platform::FacebookPackage>(settings);
        sociallib::FacebookiOSOVSocialLib::Settings platformSettings;
        // Picture downloads have limits of their own, apart from the package's settings. Just the
        // CA file is set, so the default time-out stays in force.
        platformSettings.downloadLimits.caFile = network.server.caFile();
        sociallib::ClientSNSInterface::Settings client;
        // Answers for whatever file is asked for with a minimal configuration that lists the one
        // network, so the tests need no file on disk.
        client.readFile = [](const char*) {
            return std::string(R"({"snsConfig":{"iPhone":{"Facebook":{}}}})");
        };
        client.makeAdapter = [this, platformSettings](int id) -> std::unique_ptr<sociallib::SNSWrapperBase> {
            if (id != sociallib::CLIENT_SNS_FACEBOOK) return nullptr;
            auto made = std::make_unique<sociallib::FacebookSNSWrapper>(package, platformSettings);
            // The client receives ownership through the returned pointer; this plain pointer is
            // kept so that tests can query the adapter and Settle can pump it.
            adapter = made.get();
            return made;
        };
        social = std::make_unique<sociallib::ClientSNSInterface>(std::move(client));
    }

    static std::string Joined(const std::vector<std::string>& texts) { return List(texts); }

    // Runs the front request to its end (`seconds` at most) and hands it back, removed from the queue.
    sociallib::SNSRequestState Finish(int seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!social->update()) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the request did not finish";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The copy must be taken before the removal, which ends the life of the queued request.
        sociallib::SNSRequestState done = *social->getCurrentActiveRequestState();
        social->removeCurrentRequestIfDone();
        return done;
    }
    // Pumps the adapter until work still in flight has landed: ten updates
    // in a row with nothing pending (10 s at most).
    void Settle() {
        // One quiet update is not enough, because handling a reply can start the next request. If
        // something is pending after seven quiet updates, the count drops to 0 and ten more are
        // needed. Reaching the ten seconds ends the wait without a failure.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int quiet = 0; quiet < 10 && std::chrono::steady_clock::now() < until;) {
            // Pumps the adapter directly because the client's queue may be empty here, while
            // replies from an earlier request are still on their way.
            adapter->update();
            quiet = package->Pending() == 0 ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    sociallib::SNSRequestState Run(int type, sociallib::SNSOperation operation,
                                   const std::function<void(sociallib::SNSRequestState&)>& params = {},
                                   int seconds = 20) {
        auto request = std::make_unique<sociallib::SNSRequestState>(sociallib::CLIENT_SNS_FACEBOOK, operation,
                                                                    type, sociallib::SNS_RESPONSE_NONE,
                                                                    sociallib::SNS_REQUEST_STATE_INACTIVE);
        // Parameters are written before the push, while the request still belongs to this
        // function; afterwards the queue owns it.
        if (params) params(*request);
        social->pushRequest(std::move(request));
        return Finish(seconds);
    }
    // INIT, and what its task sent (the installation report) lands.
    bool Init() {
        social->initSNS(sociallib::CLIENT_SNS_FACEBOOK);
        const bool done = Finish().m_state == sociallib::SNS_REQUEST_STATE_SUCCESS;
        // Because of this wait, a lastSeq read after Init leaves the installation report out of
        // the compared range.
        Settle();
        return done;
    }
    // Does not wait for follow-up traffic. After a login with the share dialog, permission checks
    // may still arrive, so call Settle before reading lastSeq.
    sociallib::SNSRequestState Login() {
        social->login(sociallib::CLIENT_SNS_FACEBOOK);
        return Finish();
    }
    // The login is tried only if INIT succeeded. As with Login, a Settle should follow where the
    // log is to be compared.
    bool SignIn() { return Init() && Login().m_state == sociallib::SNS_REQUEST_STATE_SUCCESS; }

    // Declared first and so destroyed last: the directory is still there while the client and the
    // package are being torn down.
    kesto_test::TempDir keys;
    std::shared_ptr<platform::FacebookPackage> package;
    std::unique_ptr<sociallib::ClientSNSInterface> social;
    sociallib::FacebookSNSWrapper* adapter = nullptr;
    // These three queues are taken from the front, one entry per question of their kind. An empty
    // queue means the default answer: sign in, grant or send.
    std::deque<platform::FacebookLoginDecision> logins;
    std::deque<platform::FacebookPermissionDecision> grants;
    std::deque<platform::FacebookDialogDecision> dialogs;
    std::vector<std::string> shown;  // what the presenter was asked, in order

private:
    std::string m_account;
};

}  // namespace sociallib_test
