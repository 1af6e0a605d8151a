// larkserver under the load players make: device registrations (the first
// /authorize of a new account), logins of existing accounts, storage writes
// and reads of a 2 KiB value, profile reads, inbox sends and fetches. Each
// runs 16 or 64 clients over HTTPS kept alive for a few seconds and gives
// requests per second, the median and the 99th-percentile latency. The
// server (the built program, its data as shipped) runs on 1, 2 or 4 cores of
// its own (sched_setaffinity on each of its threads, what taskset sets; the
// last allowed ones, LARK_BENCH_SERVER_CPU names the first of them), the
// clients on the others. Then the server's peak memory through 100 bodies of
// 8 MiB, through 32 bodies of 60 MiB sent without a token, through 1,100 slow
// clients and 1,100 unfinished TLS handshakes, and through 1,500 slow clients
// from six addresses, and how long a client waits meanwhile.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/core/Codec.h"
#include "server/testing/ServerFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxClients = 64;
constexpr int kMaxServerCores = 4;

int g_clients = 16;             // of the running benchmark
std::vector<int> g_serverCpus;  // the server may use the first few of these
constexpr double kSeconds = 3.0;

larkserver_test::ServerFixture* g_server = nullptr;
int g_run = 0;  // keeps the credentials of repeated runs apart

std::unique_ptr<httplib::Client> Secure() {
    auto client = std::make_unique<httplib::Client>(g_server->servicesUrl());
    client->set_ca_cert_path(g_server->caFile());
    client->enable_server_certificate_verification(true);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    client->set_read_timeout(30, 0);
    return client;
}

// The first failure's status and answer, for the error the run stops with.
std::mutex g_failureLock;
std::string g_failure;

bool Failed(const httplib::Result& answer) {
    if (answer && answer->status == 200) return false;
    std::lock_guard<std::mutex> hold(g_failureLock);
    if (g_failure.empty())
        g_failure = answer ? std::to_string(answer->status) + " " + answer->body.substr(0, 200)
                           : httplib::to_string(answer.error());
    return true;
}

bool Posted(httplib::Client& client, const std::string& path, const std::string& form,
            std::string* body = nullptr) {
    const httplib::Result answer = client.Post(path, form, "application/x-www-form-urlencoded");
    if (Failed(answer)) return false;
    if (body != nullptr) *body = answer->body;
    return true;
}

bool Got(httplib::Client& client, const std::string& target) {
    return !Failed(client.Get(target));
}

std::string AuthorizeForm(const std::string& credential, const std::string& password,
                          const std::string& scope) {
    return "client_id=larkhollow&username=" + larkserver::UrlEncode(credential) +
           "&password=" + larkserver::UrlEncode(password) +
           "&grant_type=password&scope=" + larkserver::UrlEncode(scope) +
           "&device_id=bench&access_token_only=1";
}

// A token of each client's own device account, for the service routes.
std::vector<std::string> ClientTokens() {
    std::vector<std::string> tokens(kMaxClients);
    auto client = Secure();
    for (int c = 0; c < g_clients; ++c)
        Posted(*client, "/authorize",
               AuthorizeForm("iphone:player-" + std::to_string(c), "pw", "storage message"), &tokens[c]);
    return tokens;
}

std::string PlayerName(int c) {
    return "iphone:player-" + std::to_string(c);
}

// The CPU time the server has used, in seconds (all its threads).
double ServerCpuSeconds() {
    std::ifstream stat("/proc/" + std::to_string(g_server->pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i)
        if (i >= 14) ticks += std::atof(field.c_str());  // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs `one` (client number, request number, its connection) on g_clients
// threads for kSeconds and reports requests per second and latencies.
void Measure(benchmark::State& state, const std::function<bool(int, int, httplib::Client&)>& one) {
    std::vector<std::vector<double>> latencies(g_clients);
    std::atomic<int> failed{0};
    const double cpuBefore = ServerCpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(kSeconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < g_clients; ++c) {
        threads.emplace_back([&, c] {
            auto client = Secure();
            for (int n = 0; Clock::now() < end; ++n) {
                const auto sent = Clock::now();
                if (!one(c, n, *client)) {
                    ++failed;
                    client = Secure();
                }
                latencies[c].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ServerCpuSeconds() - cpuBefore;
    std::vector<double> all;
    for (const auto& some : latencies) all.insert(all.end(), some.begin(), some.end());
    std::sort(all.begin(), all.end());
    if (all.empty() || failed > 0)
        state.SkipWithError(
            ("failed requests: " + std::to_string(failed.load()) + ", the first: " + g_failure).c_str());
    g_failure.clear();
    const auto at = [&all](double share) {
        return all.empty() ? 0.0 : all[static_cast<std::size_t>(share * (all.size() - 1))];
    };
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / elapsed;
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    // On a shared machine the server's core also runs others' work: the share
    // of it the server had, and its requests per second of its own CPU time.
    state.counters["server_cpu_share"] = cpu / elapsed;
    state.counters["per_server_cpu_s"] = cpu > 0 ? static_cast<double>(all.size()) / cpu : 0.0;
}

// Pins every thread of the server (those it starts later inherit it) to
// the first `cores` of its CPUs.
bool PinServer(int cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < cores && i < static_cast<int>(g_serverCpus.size()); ++i)
        CPU_SET(g_serverCpus[i], &set);
    const std::string tasks = "/proc/" + std::to_string(g_server->pid()) + "/task";
    bool pinned = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        const pid_t thread = std::atoi(task.path().filename().c_str());
        pinned = sched_setaffinity(thread, sizeof set, &set) == 0 || pinned;
    }
    return pinned;
}

// A load benchmark's clients and server cores: its arguments.
void UseLoad(benchmark::State& state) {
    g_clients = static_cast<int>(state.range(0));
    if (!PinServer(static_cast<int>(state.range(1)))) state.SkipWithError("the server could not be pinned");
}

void LoadArgs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"clients", "cores"});
    for (const int cores : {1, 2, 4})
        for (const int clients : {16, kMaxClients}) bench->Args({clients, cores});
    bench->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void Registrations(benchmark::State& state) {
    UseLoad(state);
    for (auto _ : state) {
        const std::string run = std::to_string(++g_run);
        Measure(state, [&run](int c, int n, httplib::Client& client) {
            const std::string device =
                "iphone:new-" + run + "-" + std::to_string(c) + "-" + std::to_string(n);
            return Posted(client, "/authorize", AuthorizeForm(device, "secret-" + device, "storage"));
        });
    }
}
BENCHMARK(Registrations)->Apply(LoadArgs);

void Logins(benchmark::State& state) {
    UseLoad(state);
    constexpr int kAccounts = 256;
    auto setup = Secure();
    for (int i = 0; i < kAccounts; ++i)
        Posted(*setup, "/authorize",
               AuthorizeForm("iphone:known-" + std::to_string(i), "pw-" + std::to_string(i), "storage"));
    for (auto _ : state) {
        Measure(state, [](int c, int n, httplib::Client& client) {
            const int i = (c * 37 + n) % kAccounts;
            return Posted(
                client, "/authorize",
                AuthorizeForm("iphone:known-" + std::to_string(i), "pw-" + std::to_string(i), "storage"));
        });
    }
}
BENCHMARK(Logins)->Apply(LoadArgs);

const std::string& Value2KiB() {
    static const std::string value = [] {
        std::string text;
        for (int i = 0; i < 2048; ++i) text += static_cast<char>('a' + (i * 7) % 26);
        return text;
    }();
    return value;
}

void StorageWrites(benchmark::State& state) {
    UseLoad(state);
    const std::vector<std::string> tokens = ClientTokens();
    for (auto _ : state) {
        Measure(state, [&tokens](int c, int n, httplib::Client& client) {
            return Posted(client, "/data/me/slot" + std::to_string(n % 16),
                          "access_token=" + tokens[c] + "&data=" + Value2KiB());
        });
    }
}
BENCHMARK(StorageWrites)->Apply(LoadArgs);

void StorageReads(benchmark::State& state) {
    UseLoad(state);
    const std::vector<std::string> tokens = ClientTokens();
    auto setup = Secure();
    for (int c = 0; c < g_clients; ++c)
        for (int slot = 0; slot < 16; ++slot)
            Posted(*setup, "/data/me/slot" + std::to_string(slot),
                   "access_token=" + tokens[c] + "&data=" + Value2KiB());
    for (auto _ : state) {
        Measure(state, [&tokens](int c, int n, httplib::Client& client) {
            return Got(client, "/data/me/slot" + std::to_string(n % 16) + "?access_token=" + tokens[c]);
        });
    }
}
BENCHMARK(StorageReads)->Apply(LoadArgs);

void ProfileReads(benchmark::State& state) {
    UseLoad(state);
    const std::vector<std::string> tokens = ClientTokens();
    auto setup = Secure();
    const std::string profile = larkserver::UrlEncode(
        R"({"name":"Mossy","level":17,"town":"Larkhollow","pets":["cat","owl"],"gems":420})");
    for (int c = 0; c < g_clients; ++c)
        Posted(*setup, "/profiles/me/myprofile",
               "access_token=" + tokens[c] + "&object=" + profile + "&visibility=public");
    for (auto _ : state) {
        Measure(state, [&tokens](int c, int, httplib::Client& client) {
            return Got(client, "/profiles/me/myprofile?access_token=" + tokens[c]);
        });
    }
}
BENCHMARK(ProfileReads)->Apply(LoadArgs);

std::string Message(int c) {
    return "message=" +
           larkserver::UrlEncode(R"({"from_name":"player )" + std::to_string(c) +
                                 R"(","body":"a present for your town","params":{"item":"owl"}})");
}

void InboxSends(benchmark::State& state) {
    UseLoad(state);
    const std::vector<std::string> tokens = ClientTokens();
    for (auto _ : state) {
        Measure(state, [&tokens](int c, int, httplib::Client& client) {
            return Posted(client, "/messages/inbox/" + PlayerName((c + 1) % g_clients),
                          "access_token=" + tokens[c] + "&" + Message(c));
        });
    }
}
BENCHMARK(InboxSends)->Apply(LoadArgs);

void InboxFetches(benchmark::State& state) {
    UseLoad(state);
    const std::vector<std::string> tokens = ClientTokens();
    auto setup = Secure();
    // Each inbox holds ten messages: what earlier runs sent is taken away first.
    for (int c = 0; c < g_clients; ++c) Got(*setup, "/messages/inbox/me?delete=1&access_token=" + tokens[c]);
    for (int c = 0; c < g_clients; ++c)
        for (int i = 0; i < 10; ++i)
            Posted(*setup, "/messages/inbox/" + PlayerName((c + 1) % g_clients),
                   "access_token=" + tokens[c] + "&" + Message(c));
    for (auto _ : state) {
        Measure(state, [&tokens](int c, int, httplib::Client& client) {
            return Got(client, "/messages/inbox/me?access_token=" + tokens[c]);
        });
    }
}
BENCHMARK(InboxFetches)->Apply(LoadArgs);

// The server's resident memory and its peak since the last ResetPeak, in MB.
double ServerMegabytes(const char* field) {
    std::ifstream status("/proc/" + std::to_string(g_server->pid()) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::string(field).size()) / 1024.0;
    return -1;
}
void ResetPeak() {
    std::ofstream("/proc/" + std::to_string(g_server->pid()) + "/clear_refs") << "5";
}

void LargeBodies(benchmark::State& state) {
    PinServer(1);
    constexpr int kBodies = 100;
    constexpr int kSenders = 8;
    // Bodies past 64 KiB want a valid token.
    const std::string nowhere = "/nowhere?access_token=" + ClientTokens()[0];
    for (auto _ : state) {
        ResetPeak();
        const double before = ServerMegabytes("VmRSS:");
        std::atomic<int> next{0}, answered{0};
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s) {
            senders.emplace_back([&] {
                auto client = Secure();
                const std::string body(8u << 20, 'x');
                while (next++ < kBodies) {
                    const httplib::Result answer = client->Post(nowhere, body, "application/octet-stream");
                    if (answer && answer->status == 404)
                        ++answered;
                    else
                        client = Secure();
                }
            });
        }
        for (std::thread& sender : senders) sender.join();
        if (answered != kBodies) state.SkipWithError("a body was not answered 404");
        state.counters["rss_before_mb"] = before;
        state.counters["peak_rss_mb"] = ServerMegabytes("VmHWM:");
        state.counters["rss_after_mb"] = ServerMegabytes("VmRSS:");
    }
}
BENCHMARK(LargeBodies)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// 1,100 clients sending a header byte every 2 s and 1,100 TLS connections
// that never say hello, all from one address; a client from another asks
// meanwhile. The attack lasts 12 s, past every deadline.
void SlowClients(benchmark::State& state) {
    PinServer(1);
    constexpr int kEach = 1100;
    for (auto _ : state) {
        ResetPeak();
        std::vector<int> slow, silent;
        for (int i = 0; i < kEach; ++i) {
            slow.push_back(larkserver_test::ServerFixture::connectFrom("127.0.0.2", g_server->httpPort()));
            silent.push_back(larkserver_test::ServerFixture::connectFrom("127.0.0.2", g_server->httpsPort()));
        }
        for (const int s : slow)
            if (s >= 0) send(s, "GET /locate/auth HTTP/1.1\r\nX-Slow: ", 35, MSG_NOSIGNAL);
        double longestWait = 0;
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(12)) {
            for (const int s : slow)
                if (s >= 0) send(s, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            const auto asked = Clock::now();
            auto client = Secure();
            if (!Got(*client, "/locate/auth")) state.SkipWithError("the other client was not answered");
            longestWait = std::max(longestWait,
                                   std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        for (const int s : slow) close(s);
        for (const int s : silent) close(s);
        state.counters["peak_rss_mb"] = ServerMegabytes("VmHWM:");
        state.counters["other_client_longest_wait_ms"] = longestWait;
    }
}
BENCHMARK(SlowClients)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// 32 POSTs at once of 60 MiB each without a token, to a path no route has:
// each is refused (413, the connection closed) before its body is held.
void UntokenedBodies(benchmark::State& state) {
    PinServer(1);
    constexpr int kSenders = 32;
    constexpr std::size_t kBody = 60u << 20;
    for (auto _ : state) {
        ResetPeak();
        const double before = ServerMegabytes("VmRSS:");
        std::atomic<int> refused{0}, cut{0};
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s) {
            senders.emplace_back([&] {
                const int socket =
                    larkserver_test::ServerFixture::connectFrom("127.0.0.1", g_server->httpPort());
                const std::string head =
                    "POST /nowhere HTTP/1.1\r\nContent-Type: application/octet-stream\r\n"
                    "Content-Length: " +
                    std::to_string(kBody) + "\r\n\r\n";
                const std::string piece(1u << 20, 'x');
                bool open = socket >= 0 && send(socket, head.data(), head.size(), MSG_NOSIGNAL) > 0;
                std::size_t sent = 0;
                std::string answer;
                while (open && sent < kBody) {
                    pollfd watch{socket, POLLIN | POLLOUT, 0};
                    if (poll(&watch, 1, 10000) <= 0) break;
                    if (watch.revents & POLLIN) {
                        char buffer[512];
                        const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
                        if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
                        break;
                    }
                    const ssize_t n = send(socket, piece.data(), std::min(piece.size(), kBody - sent),
                                           MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n < 0 && errno != EAGAIN) open = false;
                    if (n > 0) sent += static_cast<std::size_t>(n);
                }
                if (answer.rfind("HTTP/1.1 413", 0) == 0)
                    ++refused;
                else if (sent < kBody)
                    ++cut;
                if (socket >= 0) close(socket);
            });
        }
        for (std::thread& sender : senders) sender.join();
        if (refused + cut != kSenders) state.SkipWithError("a body without a token was read whole");
        state.counters["rss_before_mb"] = before;
        state.counters["refused_413"] = refused.load();
        state.counters["closed_unanswered"] = cut.load();
        state.counters["peak_rss_mb"] = ServerMegabytes("VmHWM:");
    }
}
BENCHMARK(UntokenedBodies)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// 1,500 clients from six addresses (250 each, under the cap of one address)
// sending a header byte every 2 s, and connecting again when dropped; a
// client from another address asks twice a second for 15 s.
void SlowAddresses(benchmark::State& state) {
    PinServer(1);
    constexpr int kAddresses = 6;
    constexpr int kEach = 250;
    for (auto _ : state) {
        ResetPeak();
        const double before = ServerMegabytes("VmRSS:");
        std::atomic<bool> done{false};
        std::atomic<int> reconnects{0};
        std::vector<std::thread> attackers;
        for (int a = 0; a < kAddresses; ++a) {
            attackers.emplace_back([&, a] {
                const std::string from = "127.0.0." + std::to_string(2 + a);
                const auto open = [&] {
                    const int s = larkserver_test::ServerFixture::connectFrom(from, g_server->httpPort());
                    if (s >= 0) send(s, "GET /locate/auth HTTP/1.1\r\nX-Slow: ", 35, MSG_NOSIGNAL);
                    return s;
                };
                std::vector<int> sockets;
                for (int i = 0; i < kEach; ++i) sockets.push_back(open());
                while (!done) {
                    for (int& s : sockets) {
                        if (s >= 0 && send(s, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) continue;
                        if (s >= 0) close(s);
                        s = open();
                        ++reconnects;
                    }
                    for (int i = 0; i < 20 && !done; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                for (const int s : sockets)
                    if (s >= 0) close(s);
            });
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        int asked = 0, answered = 0;
        std::vector<double> waits;
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(15)) {
            const auto sent = Clock::now();
            auto client = Secure();
            client->set_read_timeout(10, 0);
            ++asked;
            if (Got(*client, "/locate/auth")) ++answered;
            waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        g_failure.clear();
        done = true;
        for (std::thread& attacker : attackers) attacker.join();
        std::sort(waits.begin(), waits.end());
        if (answered != asked) state.SkipWithError("the other client was not always answered");
        state.counters["other_client_answered"] = answered;
        state.counters["other_client_asked"] = asked;
        state.counters["other_client_median_ms"] = waits.empty() ? 0 : waits[waits.size() / 2];
        state.counters["other_client_longest_ms"] = waits.empty() ? 0 : waits.back();
        state.counters["slow_reconnects"] = reconnects.load();
        state.counters["rss_before_mb"] = before;
        state.counters["peak_rss_mb"] = ServerMegabytes("VmHWM:");
    }
}
BENCHMARK(SlowAddresses)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

bool Pin(int cpu, bool only) {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    if (only) {
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
    } else {
        CPU_CLR(cpu, &set);
    }
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::signal(SIGPIPE, SIG_IGN);
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    const int serverCores = std::min<int>(kMaxServerCores, static_cast<int>(cpus.size()) - 1);
    std::size_t first = cpus.size() - std::max(serverCores, 0);
    if (const char* chosen = std::getenv("LARK_BENCH_SERVER_CPU"))
        first = std::find(cpus.begin(), cpus.end(), std::atoi(chosen)) - cpus.begin();
    if (serverCores < 1 || first >= cpus.size() || !Pin(cpus[first], true)) {
        std::fprintf(stderr, "larkserver_load_bench: needs two CPUs, one for the server\n");
        return 1;
    }
    for (std::size_t i = first; i < cpus.size() && g_serverCpus.size() < std::size_t(serverCores); ++i)
        g_serverCpus.push_back(cpus[i]);
    // The server is started from a thread on its first CPU; the clients take the others.
    larkserver_test::ServerFixture server;
    const bool started = server.start();
    sched_setaffinity(0, sizeof allowed, &allowed);
    for (const int cpu : g_serverCpus) Pin(cpu, false);
    if (!started) {
        std::fprintf(stderr, "larkserver did not start: %s\n", server.lastError().c_str());
        return 1;
    }
    std::ifstream status("/proc/" + std::to_string(server.pid()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Cpus_allowed_list:", 0) == 0)
            std::fprintf(stderr, "larkserver on CPU %s\n", line.c_str() + 18);
    g_server = &server;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server = nullptr;
    return server.stop() ? 0 : 1;
}
