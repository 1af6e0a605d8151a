#pragma once
// What the facade tests share: a larkserver of the test's own, client
// settings over it (a fixed device identity, a device provider with a fixed
// install id, the test's clock, a short tick), callbacks that record what
// they got, the client's log lines, the wait for a queued request-style
// operation, and the check every test ends with: no request the server saw
// carries the token accessor's error texts; and the same with a client
// initialised for each test.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/DeviceIdentity.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/LogCapture.h"
#include "lib/zephra/source/tests/ServiceTestSupport.h"
#include "server/testing/ServerFixture.h"

namespace zephra_test {

// The texts that must never travel as a token.
inline const char* const kErrorTexts[] = {"Token NOT Available", "Zephra not Initialized"};

// Every callback of an argument-style call: operation code, response text
// and result, in arrival order.
struct Callbacks {
    struct Call {
        int operationCode;
        std::string response;
        int result;
    };
    static void Record(int operationCode, const std::string& response, int result, void* data) {
        auto* self = static_cast<Callbacks*>(data);
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_calls.push_back({operationCode, response, result});
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    std::size_t Count() { return Calls().size(); }

private:
    std::mutex m_lock;
    std::vector<Call> m_calls;
};

// A body from the C heap as text, freed; "(null)" for none, whose length must be 0.
inline std::string Body(char* bytes, std::int32_t length) {
    if (bytes == nullptr) return length == 0 ? "(null)" : "(null, length " + std::to_string(length) + ")";
    std::string text(bytes, static_cast<std::size_t>(length));
    std::free(bytes);
    return text;
}

// The request's bytes, "(null)" when empty; "(none)" unless its response is bytes.
inline std::string Bytes(const zephra::ZephraRequest& request) {
    const char* bytes = nullptr;
    std::int32_t length = 0;
    if (request.GetResponseState() != zephra::ZephraRequest::kResponseBytes ||
        request.GetResponseBytes(bytes, length) != 0)
        return "(none)";
    return bytes == nullptr ? "(null)" : std::string(bytes, static_cast<std::size_t>(length));
}

// The request's text; "(none)" unless its response is a text.
inline std::string Text(const zephra::ZephraRequest& request) {
    std::string text = "(none)";
    if (request.GetResponseState() == zephra::ZephraRequest::kResponseText) request.GetResponseText(text);
    return text;
}

// Runs an argument-style operation queued: `start` gets the callback and its
// data and answers what the queueing answered. The callback's result, or the
// queueing's code when it queued nothing (and no callback came).
inline int RunTask(Callbacks& calls, const std::function<int(zephra::OperationCallback, void*)>& start) {
    const std::size_t before = calls.Count();
    const int queued = start(&Callbacks::Record, &calls);
    if (queued != 0) {
        EXPECT_EQ(calls.Count(), before) << "a refused call calls back";
        return queued;
    }
    if (!WaitFor([&] { return calls.Count() > before; })) return -1000;
    return calls.Calls()[before].result;
}

// Hands `request`, marked asynchronous, to a request-style operation and
// waits (10 s at most) for its completion: the result it saw, or the code of
// a request that was not queued; -9999 when none came.
template <class Operation>
int RunQueued(zephra::ZephraRequest& request, Operation operation) {
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> result = done->get_future();
    request.SetRunAsynchronous([done](zephra::ZephraRequest r) { done->set_value(r.GetResponseCode()); },
                               nullptr);
    const int queued = operation(&request);
    if (queued != 0) return queued;
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return -9999;
    return result.get();
}

class FacadeTest : public ::testing::Test {
protected:
    static constexpr const char* kDeviceUser = "ABEiM0RVZneImaq7zN3u/w==";  // bytes 0, 17, 34, ...
    static constexpr const char* kDevicePassword = "device secret";

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        zephra::DeviceProvider provider;
        provider.installId = [](std::string& id) {
            id = "00112233445566778899aabbccddeeff";
            return true;
        };
        zephra::SetDeviceProvider(provider);
    }
    void TearDown() override {
        zephra::SetDeviceProvider({});
        for (const auto& request : server.requests()) {
            for (const char* text : kErrorTexts) {
                std::vector<std::string> seen = {request.path, request.body};
                for (const auto& field : request.queryFields) seen.push_back(field.second);
                for (const auto& field : request.formFields) seen.push_back(field.second);
                for (const std::string& value : seen)
                    EXPECT_EQ(value.find(text), std::string::npos) << request.target << " " << request.body;
            }
        }
    }

    static std::shared_ptr<zephra::SettableDeviceIdentity> Identity(const std::string& password) {
        auto identity = std::make_shared<zephra::SettableDeviceIdentity>();
        zephra::DeviceIdBytes id{};
        for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i * 17);
        identity->Set(id, password);
        return identity;
    }
    zephra::ClientSettings Settings(const std::string& password = kDevicePassword) {
        zephra::ClientSettings settings;
        settings.serverAddress = server.bootstrapUrl();
        settings.caFile = server.caFile();
        settings.tickMs = 5;
        settings.identity = Identity(password);
        settings.clockSeconds = [this] { return clock.load(); };
        // Each call's requests are counted: no re-locate of an earlier call's
        // may land among them (ClientTest checks the refresh itself).
        settings.refreshLinks = false;
        return settings;
    }
    // The requests to `path` after `since`.
    std::vector<larkserver_test::LoggedRequest> RequestsTo(const std::string& path, uint64_t since) {
        std::vector<larkserver_test::LoggedRequest> found;
        for (auto& request : server.requests(since))
            if (request.path == path) found.push_back(std::move(request));
        return found;
    }
    // What one operation sent after `since`: the scope asked at /authorize,
    // and its one request (the locate apart) with this method, path and
    // fields after its token. The path decoded, or with `asSent` as sent.
    void ExpectOneRequest(uint64_t since, const std::string& scope, const std::string& method,
                          const std::string& path, const std::string& fields, bool asSent = false) {
        const auto authorized = RequestsTo("/authorize", since);
        ASSERT_EQ(authorized.size(), 1u);
        EXPECT_EQ(authorized[0].formField("scope"), scope);
        std::vector<larkserver_test::LoggedRequest> sent;
        for (auto& logged : server.requests(since))
            if (logged.path != "/authorize" && logged.path != "/locate") sent.push_back(logged);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, method);
        EXPECT_EQ(asSent ? sent[0].target.substr(0, sent[0].target.find('?')) : sent[0].path, path);
        const bool post = method == "POST";
        const std::string token =
            post ? sent[0].formField("access_token") : sent[0].queryField("access_token");
        ASSERT_FALSE(token.empty());
        EXPECT_EQ(post ? sent[0].body : sent[0].query, "access_token=" + token + fields);
    }
    // Makes a credential of another type on the server.
    bool SeedAccount(const std::string& credential, const std::string& password) {
        Json::Value body(Json::objectValue);
        body["password"] = password;
        return server.control("PUT", "/accounts/" + credential, body);
    }

    larkserver_test::ServerFixture server;
    std::atomic<std::int64_t> clock{1000000};
};

// A FacadeTest with a client of its own, initialised before each test.
class InitializedFacadeTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        if (HasFatalFailure()) return;
        client = std::make_unique<zephra::Zephra>(Settings());
        ASSERT_EQ(client->Init("larkhollow"), 0);
    }
    void TearDown() override {
        client.reset();
        FacadeTest::TearDown();
    }

    // Outlives the client, which may still call back when a test stops early.
    Callbacks calls;
    std::unique_ptr<zephra::Zephra> client;
};

}  // namespace zephra_test
