#pragma once
// Stand-ins for the tracking client's host: an online-services client that
// answers what it is told and keeps the locates and the server-time requests
// until the test replies, and a log and error recorder.

#include <json/value.h>

#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OnlineServices.h"

namespace ovot_test {

class FakeOnline : public ovot::OnlineServices {
public:
    void AddUser() override { ++users; }
    bool IsInitialized() override { return initialized; }
    int RequestServiceUrl(const std::string& service, ServiceUrlReply reply) override {
        if (!initialized) return -21;
        std::lock_guard<std::mutex> lock(mutex);
        locates.emplace_back(service, std::move(reply));
        return 0;
    }
    // Answers the oldest locate: the tracking server for "ets", nothing for
    // the others (`result` non-zero: no address); false when none waits.
    bool Locate(int result = 0) {
        std::pair<std::string, ServiceUrlReply> locate;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (locates.empty()) return false;
            locate = std::move(locates.front());
            locates.erase(locates.begin());
        }
        locate.second(result, result == 0 && locate.first == "ets" ? trackingServer : std::string());
        return true;
    }
    // Drops what waits (a client that went will not hear it).
    void Forget() {
        std::lock_guard<std::mutex> lock(mutex);
        pending.clear();
        locates.clear();
    }
    std::size_t Locating() {
        std::lock_guard<std::mutex> lock(mutex);
        return locates.size();
    }
    int GetCredentialDetails(int type, int form, std::string& out) override {
        if (!initialized) return -21;
        if (type != 16 || form != 2) return -19;
        out = credential;
        return 0;
    }
    int RequestServerTime(ServerTimeReply reply) override {
        if (!initialized) return -21;
        std::lock_guard<std::mutex> lock(mutex);
        pending.push_back(std::move(reply));
        return 0;
    }
    // Answers the oldest request; false when none waits.
    bool Reply(int result, std::int32_t time) {
        ServerTimeReply reply;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (pending.empty()) return false;
            reply = std::move(pending.front());
            pending.erase(pending.begin());
        }
        reply(3001, result, time);
        return true;
    }
    std::size_t Waiting() {
        std::lock_guard<std::mutex> lock(mutex);
        return pending.size();
    }

    int users = 0;
    bool initialized = false;
    std::string trackingServer = "https://127.0.0.1:9/ets";
    std::string credential = "anonymous:device-1";

private:
    std::mutex mutex;
    std::vector<ServerTimeReply> pending;
    std::vector<std::pair<std::string, ServiceUrlReply>> locates;
};

// A dispatcher that keeps its listeners and calls them when told.
class FakeDispatcher : public ovot::EventDispatcher {
public:
    void RegisterEventListener(int eventId, Listener listener, void* user) override {
        for (const auto& entry : listeners) {
            if (std::get<0>(entry) == eventId && std::get<1>(entry) == listener && std::get<2>(entry) == user)
                return;
        }
        listeners.emplace_back(eventId, listener, user);
    }
    // The answers of the listeners of `eventId`, in order.
    std::vector<bool> Dispatch(int eventId, const Json::Value& data) {
        std::vector<bool> answers;
        for (const auto& [id, listener, user] : listeners) {
            if (id == eventId) answers.push_back(listener(user, true, data));
        }
        return answers;
    }
    std::vector<std::tuple<int, Listener, void*>> listeners;
};

// The host's log lines and error reports, from any thread.
class Recorder {
public:
    struct Line {
        std::string library;
        int level;
        int type;
        std::string text;
    };
    struct Error {
        int code;
        int severity;
        std::string text;
    };
    void Attach(ovot::TrackingHost& host) {
        host.log = [this](const std::string& library, int level, int type, const std::string& text) {
            std::lock_guard<std::mutex> lock(mMutex);
            mLines.push_back({library, level, type, text});
        };
        host.errors = [this](int code, int severity, const std::string& text) {
            std::lock_guard<std::mutex> lock(mMutex);
            mErrors.push_back({code, severity, text});
            if (onError) onError(code);
        };
    }
    std::vector<Line> Lines() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    std::vector<Error> Errors() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mErrors;
    }
    bool Logged(const std::string& part) {
        for (const Line& line : Lines()) {
            if (line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Called with each code as it is reported.
    std::function<void(int)> onError;

private:
    std::mutex mMutex;
    std::vector<Line> mLines;
    std::vector<Error> mErrors;
};

}  // namespace ovot_test
