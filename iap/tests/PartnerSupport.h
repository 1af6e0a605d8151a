#pragma once
// What the partner services' tests share: a larkserver of the test's own
// (trusted process-wide while the rig lives) with an access token issued
// for the game's client, a service's update loop driven until something
// happens, and a finished request's event read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "iap/Event.h"
#include "iap/Result.h"
#include "iap/Service.h"
#include "master_libs/Kesto/testing/StepUntil.h"
#include "server/testing/ServerFixture.h"
#include "webtools/JsonReader.h"
#include "webtools/OvWebTools.h"

namespace iap_test {

inline constexpr const char* kClient = "larkhollow";

using kesto_test::StepUntil;

// Updates the service until `done` answers true; false after 20 s.
inline bool DriveUntil(iap::Service& service, const std::function<bool()>& done) {
    return StepUntil([&service] { service.Update(); }, done);
}

// A finished request's event with its result read.
struct Outcome {
    bool arrived = false;
    std::uint32_t requestId = 0;
    std::uint32_t requesterId = 0;
    std::string serviceName;
    std::string data;
    std::string resultText;
    int code = 0;
    std::string message;
};

inline Outcome Pop(iap::Service& service) {
    Outcome outcome;
    iap::EventHandle handle;
    if (service.PopEvent(handle) != iap::kOk) return outcome;
    const auto* event = handle.As<iap::ResultEvent>();
    if (event == nullptr) return outcome;
    outcome.arrived = true;
    outcome.requestId = event->m_requestId;
    outcome.requesterId = event->m_requesterId;
    outcome.serviceName = event->m_serviceName;
    outcome.data = event->m_data;
    outcome.resultText = event->m_result;
    iap::Result result;
    const ovwebtools::JsonReader reader(event->m_result);
    EXPECT_EQ(result.read(reader), iap::kOk) << event->m_result;
    outcome.code = result.m_errorCode;
    if (result.m_errorString.IsSet()) outcome.message = result.m_errorString.Get();
    return outcome;
}

// Updates the service until its next event and pops it.
inline Outcome Await(iap::Service& service) {
    EXPECT_TRUE(DriveUntil(service, [&service] { return service.HasEvent(); })) << "no event in 20 s";
    return Pop(service);
}

// The paths of the requests the server saw (after `since`).
inline std::vector<std::string> Paths(larkserver_test::ServerFixture& server, std::uint64_t since = 0) {
    std::vector<std::string> paths;
    for (const larkserver_test::LoggedRequest& request : server.requests(since))
        paths.push_back(request.path);
    return paths;
}

class PartnerRig {
public:
    PartnerRig() {
        started = server.start();
        if (!started) return;
        ovwebtools::SetCAFile(server.caFile());
        token = Token(kClient);
        server.clearLog();
    }
    ~PartnerRig() { ovwebtools::SetCAFile(""); }
    PartnerRig(const PartnerRig&) = delete;
    PartnerRig& operator=(const PartnerRig&) = delete;

    // A token of the password grant for a device credential, issued for `client`.
    std::string Token(const std::string& client) {
        ovwebtools::OvWebTools web;
        if (web.Initialize(ovwebtools::OvWebTools::CreationSettings()) != 0) return {};
        ovwebtools::UrlConnection connection = web.CreateUrlConnection();
        ovwebtools::UrlRequest request = web.CreateUrlRequest();
        request.SetUrl((server.servicesUrl() + "/authorize").c_str());
        request.SetMethod(ovwebtools::UrlRequest::kPost);
        request.SetData("client_id=" + client +
                        "&username=iphone:ABEiM0RV&password=pw&grant_type=password&scope=storage"
                        "&device_id=d&access_token_only=1");
        if (connection.StartRequest(request) != 0) return {};
        if (!StepUntil([] {}, [&connection] { return !connection.IsRunning(); })) return {};
        std::string text;
        const ovwebtools::UrlResponse response = connection.GetUrlResponse();
        if (response.GetResponseCode() != 200 || response.GetDataAsString(text) != 0) return {};
        return text;
    }

    larkserver_test::ServerFixture server;
    bool started = false;
    std::string token;
};

}  // namespace iap_test
