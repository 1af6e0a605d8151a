// The tracking client's debug socket in a headless program run: the user
// folder's "QADEBUG.txt" asks for the log in "ovot_log.txt" and on the
// socket, on any free port, which the program names on standard error. A
// client that comes once more than a hundred lines were logged gets the
// session header, then the first hundred lines that waited, then every
// line as it is logged, each as "ovot_log.txt" has it; the socket takes no
// client on the machine's other addresses.
// Its own binary: one program run per process.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/application/Game.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "lib/ovot/src/LibLog.h"
#include "lib/ovot/src/TrackingManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kReward = 13056;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The log's lines, without the empty lines between them.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// A TCP connection to `address`:`port`: its descriptor, or -1 with errno set.
int Connect(in_addr address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr = address;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The machine's IPv4 addresses outside 127.0.0.0/8.
std::vector<in_addr> OtherAddresses() {
    std::vector<in_addr> found;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return found;
    for (const ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) != 127) found.push_back(address);
    }
    ::freeifaddrs(all);
    return found;
}

// The client's side: connects once the log is long enough and reads what
// arrives, never waiting.
struct DebugClient {
    std::string stderrPath;
    std::string logPath;
    int port = 0;
    int fd = -1;
    std::string received;
    // Each other address tried, with what connecting to it there gave.
    std::vector<std::pair<std::string, int>> otherAddresses;

    ~DebugClient() {
        if (fd >= 0) ::close(fd);
    }
    void Step() {
        if (fd < 0) {
            if (port == 0) port = PortNamed(ReadText(stderrPath));
            if (port == 0 || Lines(ReadText(logPath)).size() <= ovot::kMostWaitingLines + 10) return;
            for (const in_addr address : OtherAddresses()) {
                const int other = Connect(address, port);
                otherAddresses.emplace_back(inet_ntoa(address), other >= 0 ? 0 : errno);
                if (other >= 0) ::close(other);
            }
            fd = Connect(in_addr{htonl(INADDR_LOOPBACK)}, port);
            if (fd < 0)
                ADD_FAILURE() << "no connection to 127.0.0.1:" << port << ": " << std::strerror(errno);
            return;
        }
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            received.append(buffer, static_cast<std::size_t>(got));
    }
    static int PortNamed(const std::string& text) {
        const std::string said = "ovot: the debug socket listens on 127.0.0.1:";
        const std::size_t at = text.find(said);
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + said.size());
    }
};

TEST(DebugSocketRun, AClientGetsTheHeaderTheFirstWaitingLinesThenEveryLineOnlyOnLoopback) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    std::ofstream(user + "/documents/" + ovot::kLogConfigurationFile)
        << R"({"OVOT":{"LOG":1,"TCP":1,"LEVEL":5,"PORT":0}})";
    DebugClient client;
    client.stderrPath = dir / "stderr.txt";
    client.logPath = user + "/documents/" + ovot::kLogFile;

    const app::ApplicationFactory factory = [&client] {
        Game::Services services;
        // After every update step, once the game configured the client: an
        // event (its lines fill the log) and the client's turn.
        services.isOverlayUp = [&client] {
            const ovot::TrackingManager* tracking = ovot::TrackingManager::GetExisting();
            if (tracking == nullptr || !tracking->IsInitialised()) return false;
            larktest::RunTracking()->SendEvent(kReward, {5, 0, 4111, 2, 1, 3, 1});
            client.Step();
            return false;
        };
        return larktest::WithServices(std::make_unique<Game>(), services);
    };
    // Standard error goes to a file for the run, where the client reads the port.
    std::fflush(stderr);
    const int savedStderr = ::dup(2);
    const int runStderr = ::open(client.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(savedStderr, 0);
    ASSERT_GE(runStderr, 0);
    ::dup2(runStderr, 2);
    const int result = larktest::RunInProcess({"--headless", "--frames", "200", "--size", "64x48",
                                               "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
                                              factory);
    std::fflush(stderr);
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    ::close(runStderr);
    EXPECT_EQ(result, 0) << ReadText(client.stderrPath);
    ASSERT_GT(client.port, 0) << "no port named:\n" << ReadText(client.stderrPath);
    ASSERT_GE(client.fd, 0) << "the log never grew past a hundred lines";
    client.Step();

    const std::vector<std::string> logged = Lines(ReadText(client.logPath));
    const std::vector<std::string> received = Lines(client.received);
    ASSERT_FALSE(received.empty());
    // The header went out again to the client as it came, so the log has it
    // twice: at the start and where the client was taken.
    EXPECT_NE(received[0].find("\"GAME_VERSION\""), std::string::npos) << received[0];
    // The client came once the log held more than a hundred lines, so its copy
    // of the header is looked for there: the same text can stand earlier in the
    // log too.
    std::size_t taken = 0;
    for (std::size_t i = ovot::kMostWaitingLines + 1; i < logged.size() && taken == 0; ++i)
        if (logged[i] == received[0]) taken = i;
    ASSERT_GT(taken, ovot::kMostWaitingLines)
        << "the client's header is not a line of the log after the first hundred";
    std::vector<std::string> expected{logged[taken]};
    expected.insert(expected.end(), logged.begin(), logged.begin() + ovot::kMostWaitingLines);
    expected.insert(expected.end(), logged.begin() + static_cast<std::ptrdiff_t>(taken) + 1, logged.end());
    EXPECT_GT(expected.size(), ovot::kMostWaitingLines + 2) << "no line was logged after the client came";
    EXPECT_EQ(received, expected);

    for (const auto& [address, error] : client.otherAddresses)
        EXPECT_EQ(error, ECONNREFUSED)
            << address << ": " << (error == 0 ? "connected" : std::strerror(error));
    std::printf(
        "debug socket run: port %d, %zu lines logged, the client taken after line %zu, %zu received; "
        "other addresses tried: %zu\n",
        client.port, logged.size(), taken, received.size(), client.otherAddresses.size());
    for (const auto& [address, error] : client.otherAddresses)
        std::printf("  %s: %s\n", address.c_str(), error == 0 ? "connected" : std::strerror(error));
}

}  // namespace
