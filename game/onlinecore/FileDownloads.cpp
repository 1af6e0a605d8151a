/*
 * Carries one file at a time from a URL to the cache folder and reports the end through one of two
 * callbacks. Download only records the request and starts it; the caller must keep calling Update,
 * which drives the transfer. The outcome arrives through the observer methods, which end in Fail
 * or Succeed, except that a redirect goes back through Start with the same name and callbacks. A
 * refused name or address takes the same route, so its failure is also reported from Update.
 */
#include "game/onlinecore/FileDownloads.h"

#include <utility>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "webtools/ServiceUrl.h"

namespace game {

namespace {

// The explicit length 3 keeps the NUL in the search set; without it the string would end after the
// backslash. "a.png" passes, "a/b.png" and ".." do not.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

class NullDownloader final : public IFileDownloader {
public:
    void Download(const std::string& url, const std::string& fileName, Success, Failure onFailure) override {
        if (url.empty()) return;
        m_fileName = fileName;
        m_onFailure = std::move(onFailure);
        m_busy = true;
    }
    void Update() override {
        if (!m_busy) return;
        m_busy = false;
        // The callback is moved out and the busy flag cleared first, so a Download made inside the
        // callback is not wiped afterwards.
        Failure failure = std::exchange(m_onFailure, nullptr);
        if (failure) failure(m_fileName, "Network error");
    }
    bool IsBusy() const override { return m_busy; }

private:
    bool m_busy = false;
    std::string m_fileName;
    Failure m_onFailure;
};

class NullDownloads final : public IFileDownloads {
public:
    std::unique_ptr<IFileDownloader> MakeDownloader() override { return std::make_unique<NullDownloader>(); }
};

}  // namespace

IFileDownloads& NullFileDownloads() {
    static NullDownloads downloads;
    return downloads;
}

namespace {

// A limit of 0 counts as unset and becomes the cap of 8 MiB; 1 MiB stays, 20 MiB is lowered.
ovwebtools::VonderDownloadSettings Capped(ovwebtools::VonderDownloadSettings settings) {
    if (settings.bodyLimit == 0 || settings.bodyLimit > CFileDownloader::kMaxBodyBytes)
        settings.bodyLimit = CFileDownloader::kMaxBodyBytes;
    return settings;
}

}  // namespace

CFileDownloader::CFileDownloader(const ovwebtools::VonderDownloadSettings& settings)
    : CFileDownloader(std::make_unique<OVVonderFileDownload>(Capped(settings))) {}

CFileDownloader::CFileDownloader(std::unique_ptr<OVVonderFileDownload> download)
    : m_download(std::move(download)) {}

CFileDownloader::~CFileDownloader() {
    // Detached before the members go, so the download cannot report to a half-destroyed observer.
    if (m_download != nullptr) m_download->SetObserver(nullptr);
}

std::unique_ptr<IFileDownloader> CFileDownloads::MakeDownloader() {
    return std::make_unique<CFileDownloader>(m_settings);
}

void CFileDownloader::Download(const std::string& url, const std::string& fileName, Success onSuccess,
                               Failure onFailure) {
    if (m_download == nullptr || url.empty()) return;
    m_fileName = fileName;
    m_onSuccess = std::move(onSuccess);
    m_onFailure = std::move(onFailure);
    m_redirects = 0;
    m_refused = !IsPlainName(fileName);
    if (m_refused) {
        // Busy without a transfer: the next Update reports the failure, not this call.
        m_busy = true;
        return;
    }
    Start(url);
}

// Redirect targets pass through here too, so each hop's address is checked like the first.
void CFileDownloader::Start(const std::string& url) {
    m_busy = true;
    m_refused = !ovwebtools::IsAllowedServiceUrl(url);
    if (m_refused) return;
    m_download->SetObserver(this);
    m_download->DownloadFile(url.c_str());
}

void CFileDownloader::Update() {
    if (!m_busy) return;
    if (m_refused) {
        // Cleared before reporting, since the failure callback may begin a new download that sets
        // it again.
        m_refused = false;
        OnNetworkError();
        return;
    }
    m_download->Update();
}

void CFileDownloader::Fail(const std::string& message) {
    m_busy = false;
    m_onSuccess = nullptr;
    Failure failure = std::exchange(m_onFailure, nullptr);
    if (failure) failure(m_fileName, message);
}

void CFileDownloader::Succeed() {
    m_busy = false;
    m_onFailure = nullptr;
    Success success = std::exchange(m_onSuccess, nullptr);
    if (success) success(m_fileName);
}

void CFileDownloader::OnNetworkError() {
    Fail("Network error");
}

void CFileDownloader::OnRequestTimeout() {
    Fail("Request timeout");
}

void CFileDownloader::OnDataReceived(int resultCode, const char* data, int length) {
    // The cap holds for a download made over any transport.
    if (resultCode != 200 || (length > 0 && static_cast<std::size_t>(length) > kMaxBodyBytes)) {
        Fail("Download error, status code: " + std::to_string(resultCode));
        return;
    }
    // A file that is not there whole is no success.
    const std::string path = kesto::System::GetCacheFolder(m_fileName.c_str());
    // A length of zero or less writes an empty file and still counts as success.
    if (!kesto::stream::WriteFileAtomically(path, data, length > 0 ? static_cast<std::size_t>(length) : 0)) {
        Fail("File not written");
        return;
    }
    Succeed();
}

void CFileDownloader::OnRequestFailure(int, int detail) {
    Fail("Request failure, error code: " + std::to_string(detail));
}

void CFileDownloader::OnRedirect(int) {
    std::string location;
    // Counted before the comparison: the fifth redirect in a row is followed, the sixth fails.
    if (++m_redirects > kMaxRedirects || !m_download->GetHeaderKey("Location", location) ||
        location.empty()) {
        Fail(m_redirects > kMaxRedirects ? "Too many redirects" : "Download error, status code: 301");
        return;
    }
    Start(location);
}

void CFileDownloader::OnDownloadError(int) {
    Fail("Download error, status code: " + std::to_string(m_download->GetResponseStatus()));
}

}  // namespace game
