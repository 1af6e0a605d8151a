#pragma once
// What the tests of the billing service share: its "result" events as a
// test compares them, and the service initialised over a store of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "iap/Event.h"
#include "iap/IOSBilling.h"
#include "iap/Result.h"
#include "iap/tests/DeviceStoreSupport.h"
#include "webtools/JsonReader.h"

namespace iap_test {

// A "result" event as a test compares it.
struct Reported {
    std::uint32_t requestId;
    std::uint32_t requesterId;
    int code;
    std::string text;  // "iap_error_string", or "-" when absent
    std::string data;
    bool operator==(const Reported&) const = default;
};

inline void PrintTo(const Reported& r, std::ostream* os) {
    *os << "{" << r.requestId << ", " << r.requesterId << ", " << r.code << ", " << r.text << ", " << r.data
        << "}";
}

inline Reported Read(std::uint32_t requestId, std::uint32_t requesterId, const std::string& resultText,
                     const std::string& data) {
    iap::Result result;
    result.read(ovwebtools::JsonReader(resultText));
    return {requestId, requesterId, result.m_errorCode,
            result.m_errorString.IsSet() ? result.m_errorString.Get() : "-", data};
}

// Every event the service holds, oldest first.
inline std::vector<Reported> Events(iap::IOSBilling& service) {
    std::vector<Reported> out;
    while (service.HasEvent()) {
        iap::EventHandle event;
        if (service.PopEvent(event) != iap::kOk) break;
        const auto* result = event.As<iap::ResultEvent>();
        EXPECT_NE(result, nullptr);
        if (result == nullptr) break;
        EXPECT_EQ(result->m_serviceName, "IOSBilling");
        out.push_back(Read(result->m_requestId, result->m_requesterId, result->m_result, result->m_data));
    }
    return out;
}

inline int AsInt(iap::Code code) {
    return static_cast<int>(code);
}

// A service on a store of its own, initialised.
struct Billing {
    Billing() { EXPECT_EQ(service.Initialize("IOSBilling", "{}"), iap::kOk); }
    std::uint32_t Run(const char* request, const char* data, std::uint32_t requester,
                      iap::Code expected = iap::kOk) {
        std::uint32_t id = 77;
        EXPECT_EQ(service.RunRequest(request, data, requester, id), expected) << request;
        return id;
    }

    InstalledStore installed;
    iap::IOSBilling service;
};

}  // namespace iap_test
