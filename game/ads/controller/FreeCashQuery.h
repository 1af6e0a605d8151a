#pragma once
// Whether the free-cash button may show: a query of its own to the redirect
// server's "appleads.php", remembered as whether the answer names one of the
// outside free-cash networks ("FLURRY", "BURSTLY", "TAPVIDEO", "ADCOLONY",
// case-sensitive). One query at a time, 13 s each, through the main loop's
// URL loader; only the final response's body counts; a failure keeps the
// previous answer (a server error too); a body that is not UTF-8 hides the
// button. Main thread.

#include <string>

#include "game/ads/controller/AdQuery.h"
#include "platform/web/UrlLoader.h"

namespace game::ads {

// True when `body` is UTF-8 text holding one of the networks' names.
bool AnswerNamesFreeCashNetwork(const std::string& body);
// The query's plain text.
std::string FreeCashQueryText(int languageIndex, const std::string& gameCode, const std::string& gameVersion,
                              const AdDeviceValues& device);

class FreeCashQuery : private platform::UrlLoaderDelegate {
public:
    struct Settings {
        std::string redirectBase;  // the online settings' redirect server
        std::string key;           // the ad-server query key
        AdDeviceValues device;
        double timeoutSeconds = 13.0;
    };
    enum class Failure { kNone, kNoCipher, kNotStarted, kTransport };

    FreeCashQuery(platform::UrlLoader& loader, Settings settings);
    ~FreeCashQuery() override;
    FreeCashQuery(const FreeCashQuery&) = delete;
    FreeCashQuery& operator=(const FreeCashQuery&) = delete;

    // Starts a query unless one runs; the answer so far, false when no query
    // could be started.
    bool IsShowFreeCashButton(int languageIndex, const std::string& gameCode, const std::string& gameVersion);
    bool IsCashButtonVisible() const { return m_visible; }
    bool IsRunning() const { return m_load != 0; }
    // Why the last query gave no answer (kNone after one that did).
    Failure LastFailure() const { return m_failure; }

private:
    void DidReceiveResponse(platform::LoadHandle load, int status,
                            const platform::HeaderList& headers) override;
    void DidReceiveData(platform::LoadHandle load, const std::string& bytes) override;
    void DidFinish(platform::LoadHandle load) override;
    void DidFail(platform::LoadHandle load, const platform::WebError& error) override;

    platform::UrlLoader& m_loader;
    Settings m_settings;
    platform::LoadHandle m_load = 0;
    std::string m_body;
    int m_status = 0;
    bool m_visible = false;
    Failure m_failure = Failure::kNone;
};

}  // namespace game::ads
