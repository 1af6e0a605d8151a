// The split of status and header lines as libcurl hands them over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "webtools/ResponseHead.h"

namespace {

ovwebtools::ResponseHead Split(const std::vector<std::string>& lines) {
    ovwebtools::ResponseHead head;
    for (const auto& line : lines) ovwebtools::AddHeaderLine(head, line.data(), line.size());
    return head;
}

TEST(ResponseHeadTest, StatusAndHeadersOfTheLastAnswer) {
    const ovwebtools::ResponseHead head =
        Split({"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "\r\n",
               "HTTP/2 200 \r\n", "content-type:  text/plain \r\n", "X-Long: one\r\n", "\t two\r\n",
               "Set-Cookie: a=1\r\n", "Set-Cookie: b=2\r\n", "\r\n"});
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.complete);
    std::string value;
    EXPECT_TRUE(ovwebtools::FindHeader(head, "Content-Type", value));
    EXPECT_EQ(value, "text/plain");
    EXPECT_TRUE(ovwebtools::FindHeader(head, "x-long", value));
    EXPECT_EQ(value, "one two");
    EXPECT_TRUE(ovwebtools::FindHeader(head, "SET-COOKIE", value));
    EXPECT_EQ(value, "a=1");
    EXPECT_FALSE(ovwebtools::FindHeader(head, "Location", value)) << "the redirect's headers are gone";
    EXPECT_EQ(value, "");
}

TEST(ResponseHeadTest, LinesOfNoKnownShapeAreIgnored) {
    const struct {
        std::vector<std::string> lines;
        int status;
        std::size_t headers;
    } cases[] = {
        {{"HTTP/1.1 20 OK\r\n", "A: b\r\n"}, 0, 0},    // two digits
        {{"HTTP/1.1 2000 OK\r\n", "A: b\r\n"}, 0, 0},  // four digits
        {{"HTTP/1.1 099 x\r\n"}, 0, 0},                // below 100
        {{"A: b\r\n", "HTTP/1.0 404\r\n"}, 404, 0},    // a header before any status
        {{"HTTP/1.1 204 No\r\n", ": v\r\n", "novalue\r\n", " folded first\r\n", "B:\r\n"}, 204, 1},
        {{"HTTP/1.1 500 E"}, 500, 0},  // no line end
        {{"HTTP/"}, 0, 0},
        {{""}, 0, 0},
    };
    for (const auto& c : cases) {
        const ovwebtools::ResponseHead head = Split(c.lines);
        EXPECT_EQ(head.status, c.status) << testing::PrintToString(c.lines);
        EXPECT_EQ(head.headers.size(), c.headers) << testing::PrintToString(c.lines);
    }
    ovwebtools::ResponseHead head;
    ovwebtools::AddHeaderLine(head, nullptr, 4);
    EXPECT_EQ(head.status, 0);
}

}  // namespace
