/*
 * Turns the community frame's signals into screens laid over it, and lends them the game's input
 * while they are up. The frame calls OnSignal, which picks an opening method; that makes the
 * screen on first use, gives it the frame's language and root view, and calls Opened once it is
 * up. Opened installs the line and touch handlers and a watch timer. Those handlers pass input to
 * a screen and then call Follow, which gives the input back to the frame once no screen is open.
 * m_taken marks the time between the two, so a path that may close a screen has to end in Follow.
 */
#include "lib/ovlive2/screens/CommunitySubScreens.h"

#include <utility>

#include "lib/ovlive2/screens/ComposerMessages.h"
#include "platform/web/WebServices.h"

namespace ovlive2 {

CommunitySubScreens::CommunitySubScreens(CommunityScreen& frame, SubScreenEnvironment environment)
    : m_frame(frame), m_env(std::move(environment)) {
    // Both callbacks capture this object, so the destructor has to clear them while the frame
    // lives on.
    m_frame.SetSubScreenOpener(
        [this](ScreenLink::Signal signal, const std::string& url) { return OnSignal(signal, url); });
    // In this order; a screen never opened has nothing to lay out.
    m_frame.SetSubScreenRelayout([this](bool portrait) {
        if (m_sms) m_sms->UpdateOrientation(portrait);
        if (m_interact) m_interact->UpdateOrientation(portrait);
        if (m_mail) m_mail->UpdateOrientation(portrait);
    });
}

CommunitySubScreens::~CommunitySubScreens() {
    m_frame.SetSubScreenOpener(nullptr);
    m_frame.SetSubScreenRelayout(nullptr);
    // The loader reports to this object as its delegate, so posts still waiting for a reply are
    // cancelled before it goes.
    for (const platform::LoadHandle load : m_posts) m_env.web->Loader().Cancel(load);
    m_env.web->Timers().Invalidate(m_watch);
    if (m_taken) m_env.web->SetOverGameLine(nullptr);
}

// True tells the frame that the signal was dealt with here. The header buttons are no signal
// links: they arrive as kNone with one of the frame's button constants as the URL.
bool CommunitySubScreens::OnSignal(ScreenLink::Signal signal, const std::string& url) {
    if (signal == ScreenLink::kInviteEmail) {
        // The page address is built from pageBase, not taken from the link that was followed, and
        // the game id is fixed at "1".
        SendMail("1", m_env.pageBase + "/ovive/friends/show-invite-email");
        return true;
    }
    if (signal == ScreenLink::kNone && url == CommunityScreen::kNewMessageButton) {
        SendNewMessage();
        return true;
    }
    if (signal == ScreenLink::kNone && url == CommunityScreen::kInteractButton) {
        FriendInteract();
        return true;
    }
    if (signal == ScreenLink::kNone && url == CommunityScreen::kRecommendButton) {
        RecommendGame();
        return true;
    }
    if (signal == ScreenLink::kEmailSearch) {
        SearchFriendsByMail();
        return true;
    }
    if (signal == ScreenLink::kChoosePhoto || signal == ScreenLink::kUserCamera)
        return ChooseAvatar(signal == ScreenLink::kUserCamera);
    return false;
}

void CommunitySubScreens::SendMail(const std::string& gameId, const std::string& url) {
    if (!m_frame.IsInOVive() || m_frame.Root() == 0) return;
    // The environment is filled once and kept with the screen. Language and orientation can change
    // between openings, so they are handed over each time below.
    if (!m_mail) {
        SendMailEnvironment env;
        env.web = m_env.web;
        env.tablet = m_frame.IsTablet();
        env.addressBook = m_env.addressBook;
        env.showAlert = m_env.showAlert;
        env.measure = m_env.measure;
        m_mail = std::make_unique<SendMailScreen>(std::move(env));
    }
    m_mail->SetLanguage(m_frame.Language());
    m_mail->Open(m_frame.Root(), url, gameId, m_frame.IsPortrait());
    // Send-mail shows a page of its own, so the frame's page is hidden until Follow brings it
    // back.
    Opened(true);
}

void CommunitySubScreens::SendNewMessage() {
    SendMessageTo("", "");
}

void CommunitySubScreens::SendMessageTo(const std::string& userId, const std::string& userName) {
    if (!m_frame.IsInOVive() || m_frame.Root() == 0) return;
    if (!m_sms) {
        SendSmsEnvironment env;
        env.web = m_env.web;
        env.tablet = m_frame.IsTablet();
        env.pageBase = m_env.pageBase;
        env.udid = m_env.udid;
        env.showAlert = m_env.showAlert;
        env.measure = m_env.measure;
        // Captures the frame itself, which outlives this object and the screen.
        CommunityScreen* frame = &m_frame;
        env.openRootPage = [frame](const std::string& url) { frame->OpenRootPage(url); };
        m_sms = std::make_unique<SendSmsScreen>(std::move(env));
    }
    m_sms->SetLanguage(m_frame.Language());
    // An empty name means a new message with the recipients still to be chosen. A friend's name,
    // say "Ann", makes the third argument false and fixes the recipient.
    m_sms->Open(m_frame.Root(), userName.empty(), userName, userId, "", m_frame.IsPortrait());
    // Its views cover the frame's page, which keeps the game paused under them.
    Opened(false);
}

// The first address of each person of the address book (none without the
// player's leave) posted to the friend search, each value percent-encoded;
// the answer replaces the page on show.
void CommunitySubScreens::SearchFriendsByMail() {
    platform::WebView* page = m_frame.TopPage();
    if (!m_frame.IsInOVive() || page == nullptr) return;
    // Each person adds one "&mail[]=" pair, with "@" sent as %40. With no address book the body
    // stays empty and the search is still posted.
    std::string body;
    if (m_env.addressBook)
        for (const platform::Contact& person : PeopleWithMail(m_env.addressBook()))
            body += "&mail[]=" + PercentEncoded(person.emails.front());
    platform::WebRequest request(m_env.pageBase + "/ovive/friends/search-friends");
    request.method = "POST";
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = std::move(body);
    page->Load(request);
}

void CommunitySubScreens::SendFacebookData(FacebookData kind, const std::string& id,
                                           const std::string& name) {
    // The page must exist for all three kinds, though the two posts do not load anything into it.
    platform::WebView* page = m_frame.TopPage();
    if (!m_frame.IsInOVive() || page == nullptr) return;
    constexpr double kTimeoutSeconds = 10.0;
    if (kind == FacebookData::kLoginPage) {
        platform::WebRequest request(m_env.pageBase + FacebookLoginPath(id, name));
        request.timeoutSeconds = kTimeoutSeconds;
        // Requested ahead of Load, so that it already holds when the new page comes in.
        m_frame.SkipNextTransition();
        page->Load(request);
        return;
    }
    platform::UrlLoadRequest request;
    request.url = m_env.pageBase + (kind == FacebookData::kSave ? "/ovive/friends/save-facebook-data"
                                                                : "/ovive/account/facebook-login");
    request.method = "POST";
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = FacebookDataBody(id, name);
    request.timeoutSeconds = kTimeoutSeconds;
    // Runs in the background with this object as delegate; the page on show is not changed.
    const platform::LoadHandle load = m_env.web->Loader().Start(request, *this);
    // A handle of 0 stands for no running load and is not kept. The others leave the set in
    // DidFinish or DidFail, or are cancelled by the destructor.
    if (load != 0) m_posts.insert(load);
}

// The page's values, taken as they are; a page without them gives empty texts and flags 0.
void CommunitySubScreens::FriendInteract() {
    platform::WebView* page = m_frame.TopPage();
    if (!m_frame.IsInOVive() || page == nullptr) return;
    InteractDetails details;
    details.userId = page->EvaluateScript("iUserId");
    details.userName = page->EvaluateScript("sUserName");
    details.interactFriend = true;
    // Just the text "1" counts as set; "true", "0" and an empty answer all read as false.
    details.isFriend = page->EvaluateScript("bIsFriend") == "1";
    details.showAddFriend = page->EvaluateScript("bShowAdd") == "1";
    details.showRate = page->EvaluateScript("bShowEvaluate") == "1";
    // A page that then reports a sent invitation closes the community screen.
    m_frame.OpenInteract(details.userName);
    ShowInteract(details);
}

// Reads the game's values from script variables of the page on show. Unlike FriendInteract it does
// not call OpenInteract on the frame.
void CommunitySubScreens::RecommendGame() {
    platform::WebView* page = m_frame.TopPage();
    if (!m_frame.IsInOVive() || page == nullptr) return;
    InteractDetails details;
    details.gameId = page->EvaluateScript("iGameId");
    details.gameName = page->EvaluateScript("sGameName");
    details.message = page->EvaluateScript("sMessage");
    details.recommendGame = true;
    ShowInteract(details);
}

void CommunitySubScreens::ShowInteract(const InteractDetails& details) {
    if (!m_interact) {
        InteractEnvironment env;
        env.web = m_env.web;
        env.tablet = m_frame.IsTablet();
        env.act = [this](const InteractAction& action) { Act(action); };
        m_interact = std::make_unique<InteractScreen>(std::move(env));
    }
    m_interact->SetLanguage(m_frame.Language());
    // Input is taken over only when the sheet did come up; otherwise the frame keeps it.
    if (m_interact->Show(m_frame.Root(), details, m_frame.IsPortrait())) Opened(false);
}

// A choice of the Interact sheet: a page over the stack, a message to the friend, a mail.
void CommunitySubScreens::Act(const InteractAction& action) {
    // The sheet's paths are relative to pageBase, which has no "/" at its end, so they must begin
    // with one. The kinds exclude each other, so at most one of these lines acts.
    if (action.kind == InteractAction::kOpenPage) m_frame.OpenPage(m_env.pageBase + action.path);
    if (action.kind == InteractAction::kSendMessage) SendMessageTo(action.userId, action.userName);
    if (action.kind == InteractAction::kSendMail) SendMail(action.gameId, m_env.pageBase + action.path);
}

bool CommunitySubScreens::ChooseAvatar(bool makePhoto) {
    if (!m_frame.IsInOVive() || m_frame.Root() == 0) return false;
    if (!m_avatar) {
        ChooseAvatarEnvironment env;
        env.web = m_env.web;
        env.tablet = m_frame.IsTablet();
        env.picker = m_env.picker;
        env.state = m_env.state;
        env.showAlert = m_env.showAlert;
        CommunityScreen* frame = &m_frame;
        // Lets the frame show the upload's start; the frame pointer stays valid as the frame
        // outlives this object.
        env.uploadStarted = [frame] { frame->StartUploadingPhoto(); };
        m_avatar = std::make_unique<ChooseAvatarScreen>(std::move(env));
    }
    m_avatar->SetLanguage(m_frame.Language());
    // Nothing has been taken over at this point, so a failed start needs no undoing.
    if (!m_avatar->Start(m_frame.Root(), makePhoto)) return false;
    // A picture the settings chose has already closed it.
    if (m_avatar->IsOpen()) Opened(false);
    return true;
}

// Asked of the screens each time instead of being stored, because a screen can close itself while
// handling input.
bool CommunitySubScreens::Open() const {
    return (m_mail && m_mail->IsOpen()) || (m_avatar && m_avatar->IsOpen()) || (m_sms && m_sms->IsOpen()) ||
           (m_interact && m_interact->IsOpen());
}

// The screen lines and touches are the sub-screen's while it is open; the
// frame's page under send-mail does not show (its own page takes its place).
void CommunitySubScreens::Opened(bool coversPage) {
    if (coversPage) {
        // Remembered so that Follow shows this very page again and not whichever is on top by
        // then.
        m_hiddenPage = m_frame.TopPage();
        if (m_hiddenPage != nullptr) m_hiddenPage->SetHidden(true);
    }
    m_taken = true;
    // A frame torn down under an open sub-screen takes the sub-screen with it.
    m_env.web->Timers().Invalidate(m_watch);
    // Repeats every quarter of a second until Follow invalidates it. While the frame is up a tick
    // does nothing; once it is gone, all screens made so far are closed and Follow ends the
    // takeover.
    m_watch = m_env.web->Timers().Schedule(kWatchSeconds, true, [this] {
        if (m_frame.IsInOVive()) return;
        if (m_mail) m_mail->Close();
        if (m_avatar) m_avatar->Press("cancel");
        if (m_sms) m_sms->Close();
        if (m_interact) m_interact->Close();
        Follow();
    });
    m_env.web->SetOverGameLine([this](platform::WebServices::Line line, const std::string& text) {
        // Presses and typed text have their own lines; whatever else arrives is treated as the
        // name of a picture.
        if (line == platform::WebServices::Line::kPress) return Press(text);
        if (line == platform::WebServices::Line::kType) return Type(text);
        return Picture(text);
    });
    m_env.web->SetOverGameTouch([this](platform::Point point, bool ended) {
        // The avatar picker covers the frame while it is up.
        const bool taken = (m_interact && m_interact->Touch(point, ended)) ||
                           (m_mail && m_mail->Touch(point, ended)) || (m_sms && m_sms->Touch(point, ended)) ||
                           (m_avatar && m_avatar->IsOpen());
        // Follows the choice above, so a touch that closes a screen still counts as taken and does
        // not reach the frame's page as well.
        Follow();
        return taken || m_frame.Touch(point, ended);
    });
}

// Once the sub-screen has closed the frame has its page and its touches back.
void CommunitySubScreens::Follow() {
    // Makes repeated calls harmless: nothing happens while a screen is open or after the input has
    // been given back. It also keeps the takeover going when one screen opens another, as the
    // Interact sheet does with a message.
    if (Open() || !m_taken) return;
    m_taken = false;
    m_env.web->Timers().Invalidate(m_watch);
    m_watch = 0;
    // The stored pointer is compared before use, since the frame may have changed its pages
    // meanwhile; a page no longer on top is left alone.
    if (m_hiddenPage != nullptr && m_hiddenPage == m_frame.TopPage()) m_hiddenPage->SetHidden(false);
    m_hiddenPage = nullptr;
    m_env.web->SetOverGameLine(nullptr);
    CommunityScreen* frame = &m_frame;
    // The frame's own handler captures the frame and not this object.
    m_env.web->SetOverGameTouch(
        [frame](platform::Point point, bool ended) { return frame->Touch(point, ended); });
}

bool CommunitySubScreens::Press(const std::string& name) {
    bool done = false;
    // One screen gets the press, in this order, because several can be open at once. Mail comes
    // last and is asked without an open check, so its answer decides when no other screen is open.
    if (m_avatar && m_avatar->IsOpen())
        done = m_avatar->Press(name);
    else if (m_interact && m_interact->IsOpen())
        done = m_interact->Press(name);
    else if (m_sms && m_sms->IsOpen())
        done = m_sms->Press(name);
    else
        done = m_mail && m_mail->Press(name);
    // The press may have closed the screen, so the input is given back at once and not at some
    // later event.
    Follow();
    return done;
}

bool CommunitySubScreens::Picture(const std::string& name) {
    // Goes to the avatar screen whether or not it is open; before its first use the answer is
    // false.
    const bool done = m_avatar && m_avatar->Choose(name);
    Follow();
    return done;
}

bool CommunitySubScreens::Type(const std::string& text) {
    // Text goes to an open SMS screen first and otherwise to the mail screen; the other two take
    // no typing.
    const bool done = (m_sms && m_sms->IsOpen()) ? m_sms->Type(text) : (m_mail && m_mail->Type(text));
    Follow();
    return done;
}

}  // namespace ovlive2
