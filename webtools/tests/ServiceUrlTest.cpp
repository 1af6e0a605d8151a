// Which server addresses a client may send to: https anywhere, plain http
// only to a loopback host.

#include <gtest/gtest.h>

#include "webtools/ServiceUrl.h"

namespace {

TEST(ServiceUrlTest, PlainHttpOnlyToLoopback) {
    struct Row {
        const char* url;
        bool allowed;
    };
    const Row rows[] = {
        {"https://example.com:443", true},
        {"https://192.0.2.1/path", true},
        {"https://", false},
        {"http://127.0.0.1:20080", true},
        {"http://127.1.2.3/locate", true},
        {"http://localhost", true},
        {"http://localhost:1?x", true},
        {"http://[::1]:8080", true},
        {"http://[::1]", true},
        {"http://[::1]x:8080", false},
        {"http://[::1", false},
        {"http://127.0.0.1.example.com", false},
        {"http://127.0.0.1@192.0.2.1", false},
        {"http://1270.0.0.1", false},
        {"http://127.0.0", false},
        {"http://127..0.1", false},
        {"http://192.0.2.1:20001", false},
        {"http://", false},
        {"ftp://127.0.0.1", false},
        {"127.0.0.1:20443", false},
        {"", false},
    };
    for (const Row& row : rows) EXPECT_EQ(ovwebtools::IsAllowedServiceUrl(row.url), row.allowed) << row.url;
}

}  // namespace
