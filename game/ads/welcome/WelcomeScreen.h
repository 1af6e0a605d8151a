#pragma once
// The welcome screen: HTML pages of the redirect server shown over the game,
// cached ahead of time per page id and language ("ws_ID_LANG.html" and its
// entity tag "ws_ID_LANG.tag" in the caches folder) and revalidated with
// "If-None-Match". A page must carry the marker "CntntVldtnIdntfr": the MD5
// of its request's token and the query key; a downloaded page without the
// right one is never written, a live page without it closes. Ids that are
// not plain names ([A-Za-z0-9._-], no "..") make no request and no file. Both
// files are written whole through a temporary file and a rename; a tag with
// control characters is neither kept nor sent. Links: the store's, "link:"
// and "play:" targets go outside through the opener's rule; "goto:" runs the
// in-game link command; "exit:" closes; other addresses load only over https
// (or http to this machine). A cached page reports its links and its close
// to the marketing-action manager. A page closes 15 s after its last request
// started unless it loaded. One screen and one download batch at a time; a
// batch runs until its pages are written. The files are written (and synced)
// on the screen's own worker; a page is ready once its file is whole on disk.
// Main thread only (the worker is the screen's own).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/controller/AdQuery.h"
#include "lib/zephra/source/WelcomeScreen.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace game::ads {

// The page language code of an index: 0 "EN" ... 9 "RU", 10 "TR"; "EN" beyond.
const char* WelcomeLanguageCode(int index);
// The marker in a page's text: what stands between the first two double
// quotes after "CntntVldtnIdntfr", before the first ";" that follows it;
// empty when there is none.
std::string ExtractContentMarker(const std::string& page);
// A tag file's text as a tag: false for an empty one, one too long or one
// holding control characters (it could not go into a header).
bool ReadTagText(const std::string& bytes, std::string& tag);

struct WelcomeScreenSettings {
    std::string redirectBase;
    std::string key;  // the query key, which also makes the marker
    AdDeviceValues device;
    bool tablet = false;
    std::string cacheFolder;
    platform::Size screen{768.0f, 1024.0f};  // either way round: kept as portrait points
    // A web view over the game that pauses it (in the program's stack).
    std::function<std::unique_ptr<platform::WebView>(platform::WebViewDelegate*)> makeView;
    // Opens an address outside by the opener's rule; false when refused.
    std::function<bool(const std::string& url)> openOutside;
    std::function<void(const std::string& command)> gotoLink;
    // What a cached page reports ("quit" or its link); empty: the process's manager.
    std::function<void(const std::string& link)> report;
    // Seconds since 1970, for the tokens.
    std::function<double()> now;
    std::function<void(const std::string& line)> log;  // empty: standard error
    // Writes a file whole, on the screen's worker; empty: kesto::stream::WriteFileAtomically.
    std::function<bool(const std::string& path, const std::string& bytes)> writeFile;
};

class WelcomeScreen final : public zephra::IWelcomeScreen,
                            private platform::WebViewDelegate,
                            private platform::UrlLoaderDelegate {
public:
    static constexpr double kCloseSeconds = 15.0;

    WelcomeScreen(platform::UrlLoader& loader, platform::MainLoopTimers& timers, platform::ViewTree& views,
                  WelcomeScreenSettings settings);
    ~WelcomeScreen() override;
    WelcomeScreen(const WelcomeScreen&) = delete;
    WelcomeScreen& operator=(const WelcomeScreen&) = delete;

    void SetGameVersion(const std::string& version) { m_version = version; }
    void SetLangIndex(int index) { m_language = index; }
    void SetIsPAU(bool paying) { m_paying = paying; }

    // A live page from the server; false, changing nothing, while a screen is open.
    bool ShowOnView(int languageIndex, const std::string& gameVersion, const std::string& id);
    // A cached page; nothing shows (and its download starts) when it is not ready.
    void ShowLocalOnView(int languageIndex, const std::string& gameVersion, const std::string& id);
    void DownloadWSWithIdArrayString(const std::string& ids, int languageIndex,
                                     const std::string& gameVersion);
    bool IsWSReadyForId(const std::string& id, int languageIndex);
    std::string PageFilePath(const std::string& id, int languageIndex) const;
    std::string TagFilePath(const std::string& id, int languageIndex) const;

    // zephra::IWelcomeScreen (the current language and version)
    void DeleteWSForId(const std::string& id) override;
    void DownloadWSWithIdArrayString(const std::string& ids) override;
    bool IsInWelcomeScreen() override { return m_view != nullptr; }
    bool IsWSReadyForId(const std::string& id) override { return IsWSReadyForId(id, m_language); }
    void QuitWelcomeScreen() override;
    void ShowLocalWSWithID(const std::string& id) override;
    bool ShouldStartLoadWithRequest(const std::string& link) override;

    bool IsOnScreen() const { return m_onScreen; }
    // A batch whose loads or writes run.
    bool IsDownloading();
    // Until the worker has written everything queued.
    void WaitForWrites();
    platform::WebView* View() { return m_view.get(); }
    platform::ViewId Container() const { return m_container; }
    // The link of the last page address built (live pages and downloads).
    const std::string& LastLink() const { return m_lastLink; }

private:
    class Writer;
    struct Entry {
        std::string id;
        std::string token;
        std::string etag;
        std::string received;
        platform::LoadHandle load = 0;
        bool running = true;
    };

    std::string NewToken();
    // The page address for the id ("" live) and token; false without one.
    bool BuildLink(const std::string& id, const std::string& token, std::string& link);
    void Open(bool cached, int languageIndex, const std::string& gameVersion, const std::string& id);
    void Layout();
    void Close();
    void Report(const std::string& link);
    void RestartTimer();
    void StopTimer();
    void EndOne(Entry& entry);
    Entry* Find(platform::LoadHandle load);
    void Log(const std::string& line) const;
    // Logs the writes the worker finished.
    void CollectWrites();

    bool ShouldStartLoad(platform::WebView& view, const std::string& url,
                         platform::NavigationType type) override;
    void DidFinishLoad(platform::WebView& view) override;
    void DidFail(platform::WebView& view, const platform::WebError& error) override;

    void DidReceiveResponse(platform::LoadHandle load, int status,
                            const platform::HeaderList& headers) override;
    void DidReceiveData(platform::LoadHandle load, const std::string& bytes) override;
    void DidFinish(platform::LoadHandle load) override;
    void DidFail(platform::LoadHandle load, const platform::WebError& error) override;

    platform::UrlLoader& m_loader;
    platform::MainLoopTimers& m_timers;
    platform::ViewTree& m_views;
    WelcomeScreenSettings m_settings;
    int m_language = 0;
    std::string m_version;
    bool m_paying = false;
    std::string m_lastLink;

    // The screen.
    std::unique_ptr<platform::WebView> m_view;
    platform::ViewId m_container = 0;
    bool m_cached = false;
    bool m_onScreen = false;
    std::string m_id;
    std::string m_token;
    platform::TimerId m_timer = 0;

    // The download batch, in request order.
    bool m_downloading = false;
    int m_batchLanguage = 0;
    int m_remaining = 0;
    std::vector<Entry> m_batch;
    std::unique_ptr<Writer> m_writer;
};

}  // namespace game::ads
