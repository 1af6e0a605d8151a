#pragma once
// What the facade tests share: a larkserver of the test's own, client
// settings over it (a fixed device identity, a device provider with a fixed
// install id, the test's clock, a short tick), callbacks that record what
// they got, and the check every test ends with: no request the server saw
// carries the token accessor's error texts.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/DeviceIdentity.h"
#include "lib/zephra/source/Zephra.h"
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
        return settings;
    }
    // The requests to `path` after `since`.
    std::vector<larkserver_test::LoggedRequest> RequestsTo(const std::string& path, uint64_t since) {
        std::vector<larkserver_test::LoggedRequest> found;
        for (auto& request : server.requests(since))
            if (request.path == path) found.push_back(std::move(request));
        return found;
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

}  // namespace zephra_test
