// The library log: "QADEBUG.txt" read and normalised, lines in
// "ovot_log.txt" up to each library's level, the debug socket on the
// loopback address with its waiting lines.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/ovot/src/LibLog.h"
#include "lib/ovot/src/TcpConnection.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// A missing file reads as an empty string, so callers that care about the difference also ask
// whether the file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A line as the log writes it at time 1700000000.
std::string Line(const char* library, int level, int type, const std::string& message) {
    // The message is one or more finished JSON members and is put in unquoted, for example
    // "Details":"one" with its own quotes. An empty message leaves out the comma too, which keeps
    // the object valid.
    return std::string("{\"log_lib\":\"") + library + "\",\"log_level\":" + std::to_string(level) +
           ",\"Type\":" + std::to_string(type) + ",\"TimeStamp\":1700000000" +
           (message.empty() ? "" : "," + message) + "}\n\n\n";
}

// A client of 127.0.0.1:`port` (or `address`); -1 when the connection was refused.
int Connect(int port, in_addr_t address = htonl(INADDR_LOOPBACK)) {
    // The address is expected in network byte order, which is how both htonl and the interface
    // list deliver it; the port is in host order and converted here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = address;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    // Only a guard against a hang: every read below expects bytes already sent.
    timeval guard{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    return fd;
}

// One recv may return just a part of what was sent, so this loops until the length is reached. It
// stops early on a closed connection, an error or the ten-second guard and returns what it has, so
// that the comparison fails visibly.
std::string Receive(int fd, std::size_t length) {
    std::string got(length, '\0');
    std::size_t have = 0;
    while (have < length) {
        const ssize_t n = ::recv(fd, got.data() + have, length - have, 0);
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    got.resize(have);
    return got;
}

class LibLogTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return mDir.Path() + "/" + name; }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // log is made.
    void Configure(const std::string& text) { std::ofstream(PathOf(ovot::kLogConfigurationFile)) << text; }
    std::unique_ptr<ovot::LibLog> Make() {
        // The fixed clock gives the TimeStamp that Line expects. A test that wants a configuration
        // must write it before this call.
        return std::make_unique<ovot::LibLog>(mDir.Path(), [] { return std::int64_t{1700000000}; });
    }
    kesto_test::TempDir mDir;
};

TEST_F(LibLogTest, TheConfigurationChoosesWhatIsWrittenToTheFile) {
    const std::string level4 = "\"Details\":\"deep\"";
    struct Case {
        const char* what;
        std::string configuration;  // empty: no file
        bool enabled;
        std::string written;  // "ovot_log.txt", empty: absent
    };
    // The configuration that is too large is valid JSON: 18 characters padded with 5103 spaces to
    // 5121. Its size alone must turn the log off.
    const Case cases[] = {
        {"no file: off", "", false, ""},
        {"a file too large: off", "{\"OVOT\":{\"LOG\":1}}" + std::string(5121 - 18, ' '), false, ""},
        {"OVOT to the file up to level 3, others by DEFAULT", "{\"OVOT\":{\"LOG\":1}}", true,
         Line("OVOT", 1, 12, "\"Details\":\"one\"") + Line("OVOT", 3, 2, "\"Data\":3 ") +
             Line("OVOT", 2, 0, "")},
        {"a level of its own, and DEFAULT for the others",
         "{\"OVOT\":{\"LOG\":1,\"LEVEL\":4},\"DEFAULT\":{\"LOG\":1,\"LEVEL\":1},\"CRM\":7}", true,
         Line("OVOT", 1, 12, "\"Details\":\"one\"") + Line("OVOT", 3, 2, "\"Data\":3 ") +
             Line("OVOT", 4, 12, level4) + Line("OVOT", 2, 0, "") + Line("X", 1, 5, "\"n\":1")},
        {"a text LOG counts as 0", "{\"OVOT\":{\"LOG\":\"1\",\"TCP\":0}}", false, ""},
    };
    for (const Case& c : cases) {
        // The cases share one directory, so lines or a configuration left by the previous case
        // would falsify this one.
        std::filesystem::remove(PathOf(ovot::kLogFile));
        std::filesystem::remove(PathOf(ovot::kLogConfigurationFile));
        if (!c.configuration.empty()) Configure(c.configuration);
        const auto log = Make();
        EXPECT_EQ(log->IsEnabled(), c.enabled) << c.what;
        // The expected results come from the configuration the log has read, which spares the
        // table another column.
        const bool ovotLevel4 = log->GetConfiguration().entries["OVOT"]["LEVEL"].asInt() >= 4;
        EXPECT_TRUE(log->Log("OVOT", 1, 12, "\"Details\":\"one\"")) << c.what;
        // A line break that ends the message becomes a space.
        EXPECT_TRUE(log->Log("OVOT", 3, 2, "\"Data\":3\n")) << c.what;
        // False means that the log is on and the line is above the library's level. With the log
        // off, the call succeeds and writes nothing.
        EXPECT_EQ(log->Log("OVOT", 4, 12, level4), !c.enabled || ovotLevel4) << c.what;
        EXPECT_TRUE(log->Log("OVOT", 2, 0, "")) << c.what;
        // An entry that is not an object has the defaults: level 3, no file.
        EXPECT_TRUE(log->Log("CRM", 2, 5, "\"n\":2")) << c.what;
        const bool defaultLevel1 = log->GetConfiguration().entries["DEFAULT"]["LEVEL"].asInt() == 1;
        EXPECT_TRUE(log->Log("X", 1, 5, "\"n\":1")) << c.what;
        // X has no entry and follows DEFAULT: with level 1 there, level 2 is refused; with the
        // usual level 3 it is accepted.
        EXPECT_EQ(log->Log("X", 2, 5, "\"n\":3"), !c.enabled || !defaultLevel1) << c.what;
        EXPECT_EQ(ReadFile(PathOf(ovot::kLogFile)), c.written) << c.what;
        // Reading alone can't tell an empty file from an absent one.
        EXPECT_EQ(std::filesystem::exists(PathOf(ovot::kLogFile)), !c.written.empty()) << c.what;
    }
}

TEST_F(LibLogTest, AConfigurationThatIsNotJsonGetsTheComplaintAndKeepsTheLogOff) {
    const std::string text = "{\"OVOT\":{\"LOG\":1,}";
    Configure(text);
    const auto log = Make();
    EXPECT_FALSE(log->IsEnabled());
    const std::string now = ReadFile(PathOf(ovot::kLogConfigurationFile));
    // The 8 is the length of "\nError:\n". Something must follow it, but the wording of the
    // complaint is left open.
    ASSERT_GT(now.size(), text.size() + 8);
    EXPECT_EQ(now.substr(0, text.size() + 8), text + "\nError:\n");
    EXPECT_FALSE(std::filesystem::exists(PathOf(ovot::kLogFile)));

    // What the entries become, and the members the client reads.
    const std::string normalised =
        R"({"OVOT":{"LOG":2,"LEVEL":"x","SEND":"INSTANT","PORT":0},"CRM":[1],"A":{"TCP":1}})";
    // LOG is 2 and not 1, PORT is an explicit 0, LEVEL has the wrong type and CRM isn't an object;
    // the checks below show what becomes of each.
    const ovot::LogConfiguration read = ovot::ReadLogConfiguration(normalised.data(), normalised.size());
    ASSERT_TRUE(read.read);
    EXPECT_TRUE(read.fileWanted);
    // The wish comes from A, whose TCP is 1. OVOT has no TCP and is given 0, so one library is
    // enough to want the socket.
    EXPECT_TRUE(read.socketWanted);
    EXPECT_TRUE(read.sendInstantly);
    EXPECT_EQ(read.port, 0);
    EXPECT_EQ(read.entries["OVOT"]["LEVEL"].asInt(), 3);
    EXPECT_EQ(read.entries["OVOT"]["TCP"].asInt(), 0);
    for (const char* name : {"CRM", "DEFAULT"}) {
        EXPECT_EQ(read.entries[name]["LOG"].asInt(), 0) << name;
        EXPECT_EQ(read.entries[name]["LEVEL"].asInt(), 3) << name;
    }
    EXPECT_FALSE(ovot::ReadLogConfiguration("[1]", 3).read);
    // Without an "OVOT" entry none is added.
    const ovot::LogConfiguration other = ovot::ReadLogConfiguration("{\"A\":1}", 7);
    EXPECT_EQ(other.entries.getMemberNames(), (std::vector<std::string>{"A", "DEFAULT"}));
    // The default port stands in just for a missing PORT; the explicit 0 above was kept.
    EXPECT_EQ(ovot::ReadLogConfiguration("{}", 2).port, ovot::kDebugSocketPort);
}

TEST_F(LibLogTest, ASocketClientGetsTheHeaderThenTheWaitingLinesOnLoopbackOnly) {
    // Port 0 lets the system pick a free port, so the test doesn't depend on a particular one. The
    // port must then be asked from the log.
    Configure("{\"OVOT\":{\"TCP\":1,\"LOG\":1,\"PORT\":0}}");
    const auto log = Make();
    ASSERT_TRUE(log->IsEnabled());
    const int port = log->GetSocketPort();
    ASSERT_GT(port, 0);
    log->SetHeader("\"UDID\":\"u\"", 0);
    // Setting the header also queues it as a line, so it is the first of the waiting ones.
    std::string expected = Line("OVOT", 2, 0, "\"UDID\":\"u\"");
    for (int i = 0; i < 100; ++i) {
        // Log returns true for the last line as well, although the full queue drops it.
        ASSERT_TRUE(log->Log("OVOT", 3, 2, "\"n\":" + std::to_string(i)));
        if (i < 99) expected += Line("OVOT", 3, 2, "\"n\":" + std::to_string(i));
    }
    // The header waits with the first 99; the 101st line is dropped.
    EXPECT_EQ(log->GetWaitingLineCount(), 100u);
    // Not reachable on the machine's other addresses.
    ifaddrs* addresses = nullptr;
    ASSERT_EQ(::getifaddrs(&addresses), 0);
    int others = 0;
    for (const ifaddrs* at = addresses; at != nullptr; at = at->ifa_next) {
        // An interface may be listed without an address, so the pointer is tested before the
        // family is read.
        if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_INET) continue;
        const in_addr_t address = reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr.s_addr;
        if ((ntohl(address) >> 24) == 127) continue;
        ++others;
        EXPECT_EQ(Connect(port, address), -1) << "the debug socket answers on " << at->ifa_name;
    }
    ::freeifaddrs(addresses);
    // On a machine with nothing but loopback the loop proves nothing; the printed count makes that
    // visible.
    std::printf("checked %d non-loopback addresses\n", others);

    // The system completes the connection while the log is merely listening. FlushSocket then
    // takes the client in and sends what waits.
    const int client = Connect(port);
    ASSERT_GE(client, 0);
    log->FlushSocket();
    EXPECT_EQ(log->GetWaitingLineCount(), 0u);
    const std::string header = Line("OVOT", 2, 0, "\"UDID\":\"u\"");
    // The header arrives twice: once as the greeting of a new connection, and once as the first
    // waiting line.
    EXPECT_EQ(Receive(client, header.size() + expected.size()), header + expected);
    // Connected: a line goes at once, to the file too.
    ASSERT_TRUE(log->Log("OVOT", 1, 12, "\"Details\":\"now\""));
    const std::string now = Line("OVOT", 1, 12, "\"Details\":\"now\"");
    EXPECT_EQ(Receive(client, now.size()), now);
    const std::string file = ReadFile(PathOf(ovot::kLogFile));
    // The file already holds the earlier lines, so its end is compared.
    EXPECT_EQ(file.substr(file.size() - now.size()), now);

    // A client that left is noticed; the next line listens again and waits.
    ::close(client);
    log->FlushSocket();
    // Port 0 means that no socket is open: noticing the loss closes it, and listening resumes with
    // the next line.
    EXPECT_EQ(log->GetSocketPort(), 0);
    ASSERT_TRUE(log->Log("OVOT", 1, 12, "\"Details\":\"later\""));
    EXPECT_GT(log->GetSocketPort(), 0);
    // Just the new line waits; the header isn't queued a second time.
    EXPECT_EQ(log->GetWaitingLineCount(), 1u);
}

TEST(TcpConnectionTest, SendingBeforeAClientFailsAndKeepsListening) {
    ovot::TCPConnection socket;
    EXPECT_EQ(socket.Listen(-1), -1);
    EXPECT_EQ(socket.Send("x", 1), -1);
    ASSERT_EQ(socket.Listen(0), 0);
    // A failed send must not disturb the listening socket, or no client could connect afterwards.
    EXPECT_EQ(socket.Send("x", 1), -1);
    EXPECT_EQ(socket.GetState(), ovot::TCPConnection::kListening);
    // Poll has to return at once when nobody is there; a blocking accept would hang here.
    socket.Poll();
    EXPECT_EQ(socket.GetState(), ovot::TCPConnection::kListening);
    const int client = Connect(socket.GetPort());
    ASSERT_GE(client, 0);
    // The client's connect has already succeeded, but the state changes to connected in this call.
    socket.Poll();
    ASSERT_EQ(socket.GetState(), ovot::TCPConnection::kConnected);
    // What the client sends is read and dropped.
    ASSERT_EQ(::send(client, "hello", 5, 0), 5);
    socket.Poll();
    EXPECT_EQ(socket.GetState(), ovot::TCPConnection::kConnected);
    // The null buffer is refused without losing the connection, as the next send shows.
    EXPECT_EQ(socket.Send(nullptr, 1), -1);
    EXPECT_EQ(socket.Send("ab", 2), 0);
    EXPECT_EQ(Receive(client, 2), "ab");
    ::close(client);
    // The end of the client's stream is found by polling, with no send needed.
    socket.Poll();
    EXPECT_EQ(socket.GetState(), ovot::TCPConnection::kClosed);
}

}  // namespace
