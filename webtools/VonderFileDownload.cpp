#include "webtools/VonderFileDownload.h"

#include <mutex>

#include "webtools/ErrorCodes.h"
#include "webtools/ResponseHead.h"

namespace ovwebtools {

namespace {

bool HasHeader(const VonderHeaders& headers, const char* name) {
    for (const auto& header : headers)
        if (SameHeaderName(header.first, name)) return true;
    return false;
}

}  // namespace

VonderSlot ChooseVonderSlot(const VonderOutcome& outcome) {
    if (outcome.error == kErrorTimeout) return VonderSlot::RequestTimeout;
    // A broken transfer counts as a download error once its answer began.
    if (outcome.error != kOk)
        return outcome.status > 0 ? VonderSlot::DownloadError : VonderSlot::NetworkError;
    if (outcome.status == 301 && HasHeader(outcome.headers, "Location")) return VonderSlot::Redirect;
    if (outcome.body.empty() && outcome.status != 200 && outcome.status != 301)
        return VonderSlot::RequestFailure;
    return VonderSlot::DataReceived;
}

}  // namespace ovwebtools

OVVonderFileDownload::OVVonderFileDownload(const ovwebtools::VonderDownloadSettings& settings)
    : m_transport(ovwebtools::MakeWebToolsTransport(settings)) {}

OVVonderFileDownload::OVVonderFileDownload(std::unique_ptr<ovwebtools::VonderTransport> transport)
    : m_transport(std::move(transport)) {}

OVVonderFileDownload::~OVVonderFileDownload() = default;

int OVVonderFileDownload::DownloadFile(const char* url, int first, int last) {
    if (url == nullptr) return 0;
    ovwebtools::VonderHeaders headers;
    if (first >= 0) {
        std::string range = "bytes=" + std::to_string(first) + "-";
        if (last >= first) range += std::to_string(last);
        headers.emplace_back("Range", range);
    }
    m_hasResponse = false;
    m_status = 0;
    m_headers.clear();
    m_busy = true;
    m_startFailed = m_transport == nullptr || !m_transport->Start(url, headers);
    return 1;
}

void OVVonderFileDownload::Update() {
    if (!m_busy) return;
    ovwebtools::VonderOutcome outcome;
    if (m_startFailed)
        outcome.error = ovwebtools::kErrorUrlRefused;
    else if (!m_transport->Poll(outcome))
        return;
    m_busy = false;
    m_startFailed = false;
    m_hasResponse = outcome.status > 0;
    m_status = outcome.status;
    m_headers = outcome.headers;
    // The observer may start the next download from its call (a redirect):
    // nothing of this one is touched after it.
    OVVonderObserver* observer = m_observer;
    if (observer == nullptr) return;
    switch (ovwebtools::ChooseVonderSlot(outcome)) {
        case ovwebtools::VonderSlot::NetworkError:
            return observer->OnNetworkError();
        case ovwebtools::VonderSlot::RequestTimeout:
            return observer->OnRequestTimeout();
        case ovwebtools::VonderSlot::DataReceived:
            return observer->OnDataReceived(outcome.status, outcome.body.data(),
                                            static_cast<int>(outcome.body.size()));
        case ovwebtools::VonderSlot::RequestFailure:
            return observer->OnRequestFailure(-100, 12);
        case ovwebtools::VonderSlot::Redirect:
            return observer->OnRedirect(outcome.status);
        case ovwebtools::VonderSlot::DownloadError:
            return observer->OnDownloadError(static_cast<int>(outcome.brokenBodyBytes));
    }
}

int OVVonderFileDownload::GetHeaderKey(const char* name, std::string& value) const {
    value.clear();
    if (!m_hasResponse || name == nullptr) return 0;
    for (const auto& [key, text] : m_headers) {
        if (!ovwebtools::SameHeaderName(key, name)) continue;
        value = text;
        return 1;
    }
    return 0;
}

int OVVonderFileDownload::GetResponseStatus() const {
    return m_hasResponse ? m_status : 0;
}

namespace {

std::mutex g_managerLock;
std::unique_ptr<OVVonderFileDownloadMgr> g_manager;
ovwebtools::VonderDownloadSettings g_managerSettings;

}  // namespace

// Made under g_managerLock.
OVVonderFileDownloadMgr::OVVonderFileDownloadMgr()
    : m_download(std::make_shared<OVVonderFileDownload>(g_managerSettings)) {}

OVVonderFileDownloadMgr* OVVonderFileDownloadMgr::GetInstance() {
    std::lock_guard<std::mutex> hold(g_managerLock);
    if (!g_manager) g_manager.reset(new OVVonderFileDownloadMgr());
    return g_manager.get();
}

void OVVonderFileDownloadMgr::SetInstanceSettings(const ovwebtools::VonderDownloadSettings& settings) {
    std::lock_guard<std::mutex> hold(g_managerLock);
    g_managerSettings = settings;
}

bool OVVonderFileDownloadMgr::HasInstance() {
    std::lock_guard<std::mutex> hold(g_managerLock);
    return g_manager != nullptr;
}

void OVVonderFileDownloadMgr::ResetInstance() {
    std::lock_guard<std::mutex> hold(g_managerLock);
    g_manager.reset();
}

int OVVonderFileDownloadMgr::StartDownload(const char* url, int first, int last) {
    if (!m_download || url == nullptr) return 0;
    m_download->SetObserver(m_observer);
    return m_download->DownloadFile(url, first, last);
}

void OVVonderFileDownloadMgr::Update() {
    if (m_download) m_download->Update();
}

int OVVonderFileDownloadMgr::GetHeaderKey(const char* name, std::string& value) const {
    if (!m_download) {
        value.clear();
        return 0;
    }
    return m_download->GetHeaderKey(name, value);
}
