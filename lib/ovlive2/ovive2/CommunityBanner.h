#pragma once
// The community's two banners over the game, one frame: the trophy banner
// (NotifyTrophyView) reports an unlocked trophy to the web-app server with
// encrypted request data and the welcome-back banner (WelcomeBackView) asks
// its login check. The reply's "Icon", "Header" and "Message" lines give the
// banner, which slides in from the edge that is at the top for the player,
// stays 3 s and slides out (the game's clock). The saved login (read in
// 200-byte buffers) travels percent-encoded behind the request, over the
// verified HTTPS of the URL loader; logs show addresses without their query.
//
// The trophy banner queues reports while it is busy (at most kQueueLimit;
// beyond, the game's popup shows at once) and hands the game its own popup
// whenever the community cannot show the trophy; its notice is done when
// its banner has slid out or when it decided that the game's popup shows.
// The welcome-back banner ignores a call while busy. Main thread only.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/web/Animator.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/ViewTree.h"

namespace platform {
class WebServices;
}

namespace ovlive2 {

enum class BannerKind { kTrophy, kWelcomeBack };

struct BannerEnvironment {
    platform::WebServices* web = nullptr;
    std::string webAppBase;     // ending in "/"
    std::string hardwareModel;  // the "hw.machine" value
    std::string systemVersion;
    int screenWidth = 320;  // portrait points
    int screenHeight = 480;
    // The shell's current landscape orientation, read again when the welcome-back header arrives.
    std::function<int()> currentOrientation;
    // The game's own achievement popup for a trophy the community cannot show.
    std::function<void(int trophy)> showInGameTrophyNotice;
    std::function<bool(const std::string& bytes)> isPicture;  // empty: any bytes
    // The fetched icon's or header's bytes as pixels (null: they are no
    // picture), which the banner's views show. Unset: the views carry the
    // picture's address as their image's name only.
    std::function<std::shared_ptr<const platform::ViewPicture>(const std::string& bytes)> decodePicture;
};

struct BannerCall {
    int trophy = 0;  // the trophy banner's only
    int languageIndex = 0;
    std::string gameCode;
    std::string gameVersion;
    std::string gameOGI;
    int orientation = 3;
};

extern const char* const kUnlockTemplate;
extern const char* const kUnlockParameters;
extern const char* const kCheckLoginTemplate;

class CommunityBanner : private platform::UrlLoaderDelegate {
public:
    static constexpr std::size_t kQueueLimit = 100;

    CommunityBanner(BannerKind kind, BannerEnvironment environment);
    ~CommunityBanner() override;
    CommunityBanner(const CommunityBanner&) = delete;
    CommunityBanner& operator=(const CommunityBanner&) = delete;

    void Show(const BannerCall& call);
    bool Busy() const { return m_busy; }

    // The trophy notice.
    bool NoticeDone() const { return m_noticeDone; }
    void ClearNoticeDone() { m_noticeDone = false; }

    // What tests read.
    std::size_t Queued() const { return m_queue.size(); }
    platform::ViewId BannerView() const { return m_banner; }
    platform::ViewId IconView() const { return m_icon; }
    platform::ViewId Label() const { return m_label; }
    int LabelLines() const { return m_labelLines; }
    bool Shown() const { return m_shown; }

private:
    enum class Load { kReply, kIcon, kHeader };

    void DidReceiveResponse(platform::LoadHandle load, int status,
                            const platform::HeaderList& headers) override;
    void DidReceiveData(platform::LoadHandle load, const std::string& bytes) override;
    void DidFinish(platform::LoadHandle load) override;
    void DidFail(platform::LoadHandle load, const platform::WebError& error) override;

    bool IsTablet() const;
    std::string Link();
    void StartLoad(Load which, const std::string& address);
    void ReadReply(const std::string& text);
    void IconArrived(bool picture, const std::string& body);
    void HeaderArrived(bool picture, const std::string& body);
    // The fetched picture on `view`: its pixels when they decode, else its address as the image's name.
    void Dress(platform::ViewId view, const std::string& address, const std::string& body);
    void ShowBanner();
    void Place(bool shown, platform::ViewChanges& changes) const;
    // The community cannot show this one: the game's popup (trophy), the banner free again.
    void GiveUp();
    void EndStep();
    void NextQueued();
    void CancelLoads();

    BannerKind m_kind;
    BannerEnvironment m_env;
    bool m_busy = false;
    bool m_noticeDone = false;
    bool m_shown = false;
    BannerCall m_call;
    std::deque<BannerCall> m_queue;
    std::string m_iconUrl;
    std::string m_headerUrl;
    std::string m_message;
    bool m_hasMessage = false;
    platform::ViewId m_banner = 0;
    platform::ViewId m_icon = 0;
    platform::ViewId m_label = 0;
    int m_labelLines = 1;

    platform::LoadHandle m_loads[3] = {0, 0, 0};
    int m_status[3] = {0, 0, 0};
    std::string m_bodies[3];
};

}  // namespace ovlive2
