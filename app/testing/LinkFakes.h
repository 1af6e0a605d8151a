#pragma once
// Stand-ins for the promotion links' tests: a loopback HTTP server, a link
// client that answers from memory, and the main loop's turns.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/MainThread.h"
#include "app/ShellLinks.h"

namespace shell_test {

// A one-request-at-a-time HTTP server on 127.0.0.1 answering every request
// with one body. It can hold its answers until the test lets them go, to
// stand for a slow server.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string body, bool hold = false) : mBody(std::move(body)), mHold(hold) {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(mSocket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        listen(mSocket, 4);
        mThread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        mStop = true;
        mHold = false;
        shutdown(mSocket, SHUT_RDWR);
        close(mSocket);
        mThread.join();
    }
    std::string Host() const { return "http://127.0.0.1:" + std::to_string(mPort); }
    std::string LastRequest() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLastRequest;
    }
    // Requests read so far (answered or held).
    int Requests() const { return mRequests.load(); }
    // Held answers go out.
    void Release() { mHold = false; }

private:
    void Serve() {
        while (!mStop) {
            const int client = accept(mSocket, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = read(client, buffer, sizeof(buffer));
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mLastRequest = request.substr(0, request.find("\r\n"));
            }
            ++mRequests;
            // A held answer waits for the test, at most 10 s so nothing hangs.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (mHold && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(mBody.size()) +
                                       "\r\nConnection: close\r\n\r\n" + mBody;
            (void)!write(client, answer.data(), answer.size());
            close(client);
        }
    }
    std::string mBody;
    std::atomic<bool> mHold;
    int mSocket = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mRequests{0};
    mutable std::mutex mMutex;
    std::string mLastRequest;
    std::thread mThread;
};

// Answers every request with `chunks`, on the request thread.
class ChunkClient : public app::LinkClient {
public:
    bool Get(const std::string& url, double, const std::atomic<bool>&,
             const std::function<void(const std::string&)>& onData) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_asked.push_back(url);
        }
        for (const auto& c : chunks) onData(c);
        return ok;
    }
    std::vector<std::string> Asked() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    // Set between requests only.
    std::vector<std::string> chunks;
    bool ok = true;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_asked;
};

// Runs the main loop's queue, one pass per frame, while `pending` holds (at
// most 10 s); returns the number of passes.
inline int RunLoopUntilAnswered(const std::function<bool()>& pending) {
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pending() && std::chrono::steady_clock::now() < until) {
        app::MainQueue().RunPending();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app::MainQueue().RunPending();
    return frames;
}

}  // namespace shell_test
