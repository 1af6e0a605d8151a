#pragma once
// One file transfer into the cache folder, reporting once through its two
// callbacks, and the maker the game's parts take their downloaders from. A
// file is stored only under a plain name (no folder part), only from an https
// address (plain http only to this machine), and only when it was written
// whole. The null form makes downloaders whose every download fails.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "webtools/VonderFileDownload.h"

namespace game {

class IFileDownloader {
public:
    using Success = std::function<void(const std::string& fileName)>;
    using Failure = std::function<void(const std::string& fileName, const std::string& message)>;

    virtual ~IFileDownloader() = default;
    // Fetches `url` into the cache folder's file `fileName`, replacing the
    // callbacks of an earlier download; nothing for an empty URL. The
    // callbacks run inside Update, on the caller's thread; an empty one is
    // skipped.
    virtual void Download(const std::string& url, const std::string& fileName, Success onSuccess,
                          Failure onFailure) = 0;
    // Moves the transfer on while busy.
    virtual void Update() = 0;
    virtual bool IsBusy() const = 0;
};

class IFileDownloads {
public:
    virtual ~IFileDownloads() = default;
    virtual std::unique_ptr<IFileDownloader> MakeDownloader() = 0;
};

// Each download fails with "Network error" on its first update.
IFileDownloads& NullFileDownloads();

// Over the online client's file download: a redirect is followed (at most
// kMaxRedirects in a row) under the same name and callbacks; every other end
// is one failure text: "Network error", "Request timeout", "Request failure,
// error code: N", "Download error, status code: N", "Too many redirects",
// "File not written". A body above kMaxBodyBytes breaks the download
// ("Download error, status code: N"); nothing is written.
class CFileDownloader : public IFileDownloader, private OVVonderObserver {
public:
    static constexpr int kMaxRedirects = 5;
    static constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;

    explicit CFileDownloader(const ovwebtools::VonderDownloadSettings& settings = {});
    explicit CFileDownloader(std::unique_ptr<OVVonderFileDownload> download);
    ~CFileDownloader() override;
    CFileDownloader(const CFileDownloader&) = delete;
    CFileDownloader& operator=(const CFileDownloader&) = delete;

    void Download(const std::string& url, const std::string& fileName, Success onSuccess,
                  Failure onFailure) override;
    void Update() override;
    bool IsBusy() const override { return m_busy; }

private:
    void OnNetworkError() override;
    void OnRequestTimeout() override;
    void OnDataReceived(int resultCode, const char* data, int length) override;
    void OnRequestFailure(int code, int detail) override;
    void OnRedirect(int status) override;
    void OnDownloadError(int count) override;
    void Start(const std::string& url);
    void Fail(const std::string& message);
    void Succeed();

    std::unique_ptr<OVVonderFileDownload> m_download;
    bool m_busy = false;
    bool m_refused = false;  // the address or name was refused: fails in the next update
    int m_redirects = 0;
    std::string m_fileName;
    Success m_onSuccess;
    Failure m_onFailure;
};

// Makes CFileDownloaders with the given settings.
class CFileDownloads : public IFileDownloads {
public:
    explicit CFileDownloads(ovwebtools::VonderDownloadSettings settings = {})
        : m_settings(std::move(settings)) {}
    std::unique_ptr<IFileDownloader> MakeDownloader() override;

private:
    ovwebtools::VonderDownloadSettings m_settings;
};

}  // namespace game
