// libFuzzer target: the file download's slot choice over arbitrary outcomes
// (transport code, status, headers, body length, bytes before a break),
// delivered through a stand-in transport after a few idle polls. Each
// download must end in exactly one observer call, inside an update, with the
// numbers of its outcome, and the response must answer its headers.
//
// Input: byte 0 picks the code (0: a complete answer), bytes 1-2 the status,
// byte 3 the idle polls, bytes 4-5 the body length, bytes 6-7 the bytes before
// a break; the rest is header lines "Name: value\n".

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "webtools/ErrorCodes.h"
#include "webtools/VonderFileDownload.h"

namespace {

using namespace ovwebtools;

class StandIn : public VonderTransport {
public:
    StandIn(VonderOutcome outcome, int idlePolls) : m_outcome(std::move(outcome)), m_idle(idlePolls) {}
    bool Start(const std::string&, const VonderHeaders&) override { return true; }
    bool Poll(VonderOutcome& outcome) override {
        if (m_idle-- > 0) return false;
        outcome = m_outcome;
        return true;
    }

private:
    VonderOutcome m_outcome;
    int m_idle;
};

struct Counting : OVVonderObserver {
    int calls = 0;
    VonderSlot slot = VonderSlot::NetworkError;
    int a = 0, b = 0;
    bool updating = false;
    void Seen(VonderSlot s, int first, int second) {
        if (!updating) __builtin_trap();
        ++calls;
        slot = s;
        a = first;
        b = second;
    }
    void OnNetworkError() override { Seen(VonderSlot::NetworkError, 0, 0); }
    void OnRequestTimeout() override { Seen(VonderSlot::RequestTimeout, 0, 0); }
    void OnDataReceived(int code, const char*, int length) override {
        Seen(VonderSlot::DataReceived, code, length);
    }
    void OnRequestFailure(int code, int detail) override { Seen(VonderSlot::RequestFailure, code, detail); }
    void OnRedirect(int status) override { Seen(VonderSlot::Redirect, status, 0); }
    void OnDownloadError(int count) override { Seen(VonderSlot::DownloadError, count, 0); }
};

const std::uint32_t kCodes[] = {kOk,
                                kErrorCancelled,
                                kErrorHostNotResolved,
                                kErrorConnectFailed,
                                kErrorTls,
                                kErrorTimeout,
                                kErrorConnectionClosed,
                                kErrorSendFailed,
                                kErrorUrlRefused,
                                kErrorBodyTooLarge,
                                kErrorTransferFailed};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    VonderOutcome outcome;
    outcome.error = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    outcome.status = (data[1] << 8 | data[2]) % 1000;
    const int idlePolls = data[3] % 4;
    const std::size_t bodyLength = static_cast<std::size_t>(data[4] << 8 | data[5]);
    outcome.brokenBodyBytes = static_cast<std::size_t>(data[6] << 8 | data[7]);
    const std::string rest(reinterpret_cast<const char*>(data + 8), size - 8);
    for (std::size_t start = 0; start < rest.size();) {
        std::size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        const std::string line = rest.substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            outcome.headers.emplace_back(line.substr(0, colon), line.substr(colon + 1));
        start = end + 1;
    }
    if (outcome.error == kOk) outcome.body.assign(bodyLength, 'b');

    OVVonderFileDownload download(std::make_unique<StandIn>(outcome, idlePolls));
    Counting observer;
    download.SetObserver(&observer);
    if (download.DownloadFile("https://127.0.0.1/files/f", 0, 9) != 1) __builtin_trap();
    for (int i = 0; i < 8; ++i) {
        observer.updating = true;
        download.Update();
        observer.updating = false;
    }
    if (observer.calls != 1 || download.IsBusy()) __builtin_trap();

    const VonderSlot slot = ChooseVonderSlot(outcome);
    if (observer.slot != slot) __builtin_trap();
    switch (slot) {
        case VonderSlot::DataReceived:
            if (observer.a != outcome.status || observer.b != static_cast<int>(outcome.body.size()))
                __builtin_trap();
            if (outcome.error != kOk) __builtin_trap();
            break;
        case VonderSlot::RequestFailure:
            if (observer.a != -100 || observer.b != 12 || !outcome.body.empty()) __builtin_trap();
            break;
        case VonderSlot::Redirect:
            if (observer.a != 301) __builtin_trap();
            break;
        case VonderSlot::DownloadError:
            if (observer.a != static_cast<int>(outcome.brokenBodyBytes) || outcome.status <= 0)
                __builtin_trap();
            break;
        case VonderSlot::NetworkError:
            if (outcome.error == kOk) __builtin_trap();
            break;
        case VonderSlot::RequestTimeout:
            if (outcome.error != kErrorTimeout) __builtin_trap();
            break;
    }
    // The response answers its headers while it is there.
    std::string value;
    const bool answered = outcome.status > 0;
    if (download.GetResponseStatus() != (answered ? outcome.status : 0)) __builtin_trap();
    for (const auto& [name, text] : outcome.headers) {
        if (name.find('\0') != std::string::npos) continue;  // not a name a C text can ask for
        const int found = download.GetHeaderKey(name.c_str(), value);
        if (found != (answered ? 1 : 0)) __builtin_trap();
    }
    return 0;
}
