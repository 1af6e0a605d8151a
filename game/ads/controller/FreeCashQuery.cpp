/*
 * Asks the redirect server which free-cash networks are on offer and keeps the resulting yes or no
 * between queries. IsShowFreeCashButton builds the address and starts a load; the loader's
 * callbacks then gather status and body, and DidFinish turns them into m_visible. The handle
 * m_load doubles as the running flag, so both end callbacks set it back to 0. A caller gets the
 * previous answer at once and sees the new one at a later call.
 */
#include "game/ads/controller/FreeCashQuery.h"

#include <cstdint>
#include <utility>

namespace game::ads {

namespace {

const char* const kNetworks[] = {"FLURRY", "BURSTLY", "TAPVIDEO", "ADCOLONY"};

}  // namespace

bool AnswerNamesFreeCashNetwork(const std::string& body) {
    if (!IsUtf8Text(body)) return false;
    for (const char* network : kNetworks)
        if (body.find(network) != std::string::npos) return true;
    return false;
}

std::string FreeCashQueryText(int languageIndex, const std::string& gameCode, const std::string& gameVersion,
                              const AdDeviceValues& device) {
    return "game_code=" + gameCode + "&udid=" + device.macUpper + "&idfa=" + device.advertisingId +
           "&idfv=" + device.vendorId + "&d=" + device.model + "&f=" + device.firmware +
           "&lg=" + AdLanguageCode(languageIndex) + "&freecash=1&game_ver=" + gameVersion;
}

FreeCashQuery::FreeCashQuery(platform::UrlLoader& loader, Settings settings)
    : m_loader(loader), m_settings(std::move(settings)) {}

FreeCashQuery::~FreeCashQuery() {
    // The loader was given this object as its delegate, so a load left running could call into a
    // destroyed object.
    if (m_load != 0) m_loader.Cancel(m_load);
}

bool FreeCashQuery::IsShowFreeCashButton(int languageIndex, const std::string& gameCode,
                                         const std::string& gameVersion) {
    if (m_load != 0) return m_visible;
    std::string address;
    if (!MakeScriptAddress(m_settings.redirectBase, "appleads.php",
                           FreeCashQueryText(languageIndex, gameCode, gameVersion, m_settings.device),
                           m_settings.key, address)) {
        m_failure = Failure::kNoCipher;
        return false;
    }
    platform::UrlLoadRequest request;
    request.url = address;
    request.timeoutSeconds = m_settings.timeoutSeconds;
    request.reloadIgnoringCache = true;
    m_load = m_loader.Start(request, *this);
    // m_visible is left alone here, so IsCashButtonVisible can still be true after this false.
    if (m_load == 0) {
        m_failure = Failure::kNotStarted;
        return false;
    }
    m_body.clear();
    m_status = 0;
    return m_visible;
}

void FreeCashQuery::DidReceiveResponse(platform::LoadHandle, int status, const platform::HeaderList&) {
    m_status = status;
    m_body.clear();
}

void FreeCashQuery::DidReceiveData(platform::LoadHandle, const std::string& bytes) {
    m_body += bytes;
}

void FreeCashQuery::DidFinish(platform::LoadHandle) {
    // A server error is no answer: the previous one stays.
    if (m_status >= 200 && m_status < 300) {
        // A 2xx answer that names no network sets false: an empty 204 hides the button, while a
        // 500 leaves it as it was.
        m_visible = AnswerNamesFreeCashNetwork(m_body);
        m_failure = Failure::kNone;
    } else {
        m_failure = Failure::kTransport;
    }
    m_load = 0;
    m_body.clear();
}

void FreeCashQuery::DidFail(platform::LoadHandle, const platform::WebError&) {
    m_failure = Failure::kTransport;
    m_load = 0;
    m_body.clear();
}

}  // namespace game::ads
