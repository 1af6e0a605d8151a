#pragma once
// What the loader's and the web view's tests share: pumping on the test's
// own thread until a condition holds, and a page answer for the server.

#include <json/value.h>
#include <json/writer.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace webtest {

// Calls `pump` every 2 ms until `done` holds (true) or `seconds` pass (false).
inline bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                      double seconds = 20.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A script answering `path` with an HTML page (or another status and headers).
inline std::string PageScript(const std::string& path, const std::string& html, int status = 200,
                              const Json::Value& extraHeaders = Json::Value(Json::objectValue)) {
    Json::Value script(Json::objectValue);
    script["path"] = path;
    script["status"] = status;
    Json::Value headers = extraHeaders;
    headers["Content-Type"] = "text/html; charset=utf-8";
    script["headers"] = headers;
    script["body"] = html;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, script);
}

}  // namespace webtest
