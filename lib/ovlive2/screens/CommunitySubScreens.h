#pragma once
// The screens the community frame opens over itself from its signal links:
// the send-mail screen of the invitation link, the send-SMS screen of the
// new-message button, the Interact sheet of the interact and recommend
// buttons and the choose-avatar screen of the photo and camera links (each
// made on first use and kept); the email-search link's friend search and the
// requests handing a Facebook identity to the community server.
// While one is open it takes the input script's screen lines and the touches
// over the game, and the frame's page under send-mail is hidden; closing
// hands them back to the frame. Main thread.

#include <memory>
#include <set>
#include <string>

#include "lib/ovlive2/screens/ChooseAvatarScreen.h"
#include "lib/ovlive2/screens/CommunityScreen.h"
#include "lib/ovlive2/screens/InteractScreen.h"
#include "lib/ovlive2/screens/SendMailScreen.h"
#include "lib/ovlive2/screens/SendSmsScreen.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/UrlLoader.h"

namespace ovlive2 {

struct SubScreenEnvironment {
    platform::WebServices* web = nullptr;
    std::string pageBase;  // the web-app server's https base, without a "/" at its end
    std::function<std::vector<platform::Contact>()> addressBook;
    std::function<void(const std::string& message, const std::string& button)> showAlert;
    RecipientStrip::Measure measure;            // empty: an estimate
    std::string udid;                           // the device identifier the friend list asks with
    platform::PicturePicker* picker = nullptr;  // null: no photo library
    ovlive::LiveState* state = nullptr;         // the avatar's upload; null: none
};

class CommunitySubScreens : private platform::UrlLoaderDelegate {
public:
    // How often an open sub-screen checks that its frame is still up.
    static constexpr double kWatchSeconds = 0.25;

    // Registers itself as `frame`'s sub-screen opener; `frame` outlives it.
    CommunitySubScreens(CommunityScreen& frame, SubScreenEnvironment environment);
    ~CommunitySubScreens();
    CommunitySubScreens(const CommunitySubScreens&) = delete;
    CommunitySubScreens& operator=(const CommunitySubScreens&) = delete;

    // The send-mail screen for the page at `url` ("%@" replaced by `gameId`);
    // nothing while the frame is not up.
    void SendMail(const std::string& gameId, const std::string& url);
    // The send-SMS screen for a new message (the new-message header button);
    // nothing while the frame is not up.
    void SendNewMessage();
    // The send-SMS screen for one friend, without the add button.
    void SendMessageTo(const std::string& userId, const std::string& userName);
    // The Interact sheet on the player or the game of the page on show
    // (the interact and recommend header buttons).
    void FriendInteract();
    void RecommendGame();
    // The address book's addresses to the community's friend search (the
    // email-search link), answered in the page on show.
    void SearchFriendsByMail();
    // A Facebook identity to the community server, each value percent-encoded:
    // kSave posts it to "/ovive/friends/save-facebook-data", kAutoLogin to
    // "/ovive/account/facebook-login" (their replies read and dropped, a
    // failure shows nothing); kLoginPage shows the login page of its path form
    // in the page on show, without a page animation. Nothing while the frame is not up.
    enum class FacebookData { kSave, kAutoLogin, kLoginPage };
    void SendFacebookData(FacebookData kind, const std::string& id, const std::string& name);
    // The choose-avatar screen on the camera or the album; false when it did
    // not start (also while the frame is not up).
    bool ChooseAvatar(bool makePhoto);
    // Null before the first invitation, the first avatar link.
    SendMailScreen* Mail() { return m_mail.get(); }
    ChooseAvatarScreen* Avatar() { return m_avatar.get(); }
    SendSmsScreen* Sms() { return m_sms.get(); }
    InteractScreen* Interact() { return m_interact.get(); }

    bool Open() const;
    bool Press(const std::string& name);
    bool Type(const std::string& text);
    bool Picture(const std::string& name);

private:
    bool OnSignal(ScreenLink::Signal signal, const std::string& url);
    void Opened(bool coversPage);
    void Follow();
    void ShowInteract(const InteractDetails& details);
    void Act(const InteractAction& action);
    // UrlLoaderDelegate: the Facebook posts' replies, dropped.
    void DidReceiveResponse(platform::LoadHandle, int, const platform::HeaderList&) override {}
    void DidReceiveData(platform::LoadHandle, const std::string&) override {}
    void DidFinish(platform::LoadHandle load) override { m_posts.erase(load); }
    void DidFail(platform::LoadHandle load, const platform::WebError&) override { m_posts.erase(load); }

    CommunityScreen& m_frame;
    SubScreenEnvironment m_env;
    std::unique_ptr<SendMailScreen> m_mail;
    std::unique_ptr<ChooseAvatarScreen> m_avatar;
    std::unique_ptr<SendSmsScreen> m_sms;
    std::unique_ptr<InteractScreen> m_interact;
    platform::WebView* m_hiddenPage = nullptr;
    bool m_taken = false;
    platform::TimerId m_watch = 0;
    std::set<platform::LoadHandle> m_posts;  // running until their replies end
};

}  // namespace ovlive2
