/*
 * Runs one message composer whose state is the recipients, the text and two flags, open and list
 * shown. Open builds the views on first use, resets that state and goes through MessageChanged to
 * Layout, which places everything from the orientation and line count. Touch turns a point into an
 * element name for Press, which closes, sends or swaps the composer for a web view of friends;
 * link taps there come back through ShouldStartLoad. A send outlives Close, as its handle stays in
 * m_sends until the loader reports an end or the destructor cancels it.
 */
#include "lib/ovlive2/screens/SendSmsScreen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "lib/ovlive2/screens/CommunityTexts.h"
#include "lib/ovlive2/screens/ComposerMessages.h"
#include "lib/ovlive2/screens/ComposerViews.h"
#include "platform/web/WebServices.h"

namespace ovlive2 {

using platform::Colour;
using platform::Rect;
using platform::ViewId;

namespace {

constexpr Colour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr Colour kLightGrey{0.82f, 0.82f, 0.82f, 1.0f};
constexpr Colour kSend{0.2f, 0.5f, 0.25f, 1.0f};
// Wrap width for counting the phone's lines, 15 less than the 245 of the box's frame.
constexpr float kBoxWidth = 230.0f;

// Rows 2 "OK", 8 the missing recipient, 10 the empty message, 12 "Cancel", 15 "Send", 19 "New message".
enum TextRow { kOk = 2, kNoRecipient = 8, kEmpty = 10, kCancel = 12, kSendText = 15, kNew = 19 };

}  // namespace

SendSmsScreen::SendSmsScreen(SendSmsEnvironment environment) : m_env(std::move(environment)) {
    // Filled in before the strip is made, because the strip takes a copy and MessageChanged calls
    // it unchecked; calling an empty std::function throws.
    if (!m_env.measure) m_env.measure = composer::EstimatedWidth;
    m_strip = std::make_unique<RecipientStrip>(Composer::kSms, m_env.tablet, m_env.measure);
    const std::size_t hostAt = m_env.pageBase.find("://");
    if (hostAt != std::string::npos)
        m_domain = m_env.pageBase.substr(hostAt + 3, m_env.pageBase.find('/', hostAt + 3) - (hostAt + 3));
}

SendSmsScreen::~SendSmsScreen() {
    // Each load was started with this object as its delegate, so none may report after it is gone.
    for (const platform::LoadHandle load : m_sends) m_env.web->Loader().Cancel(load);
    if (m_list) m_list->SetDelegate(nullptr);
    if (m_root != 0) m_env.web->Views().Destroy(m_root);
    // The close button was made without a parent, so destroying the root does not take it along.
    if (m_close != 0) m_env.web->Views().Destroy(m_close);
}

// Makes the views with empty frames; Layout gives the places and Open the texts that depend on the
// language.
void SendSmsScreen::Build() {
    platform::ViewTree& views = m_env.web->Views();
    const auto make = [&views](ViewId parent, Colour background) {
        const ViewId view = views.Create(Rect{});
        views.SetBackground(view, background);
        if (parent != 0) views.AddSubview(parent, view);
        return view;
    };
    m_root = make(0, m_env.tablet ? kLightGrey : kGrey);
    m_bar = make(m_root, composer::kBar);
    m_title = make(m_bar, composer::kNoBackground);
    m_cancel = make(m_bar, composer::kNoBackground);
    m_stripView = make(m_root, composer::kWhite);
    m_caption = make(m_stripView, composer::kNoBackground);
    views.SetText(m_caption, "To:");
    views.SetTextColour(m_caption, kGrey);
    m_add = make(m_stripView, composer::kBar);
    views.SetText(m_add, "+");
    m_panel = make(m_root, kLightGrey);
    m_box = make(m_panel, composer::kWhite);
    views.SetTextColour(m_box, composer::kBlack);
    m_send = make(m_root, kSend);
    // Kept outside the root, since it must stay visible while the root is hidden behind the friend
    // list.
    m_close = make(0, composer::kBar);
    views.SetText(m_close, "X");
    m_list = m_env.web->MakeWebView(this);
    m_list->SetPausesGame(true);
    m_list->SetHidden(true);
}

Rect SendSmsScreen::Panel() const {
    return m_panel != 0 ? m_env.web->Views().Frame(m_panel) : Rect{};
}

// Needs the views and the web view from Build.
void SendSmsScreen::Layout() {
    platform::ViewTree& views = m_env.web->Views();
    const bool p = m_portrait;
    const float w = !m_env.tablet ? 320.0f : (p ? 768.0f : 1024.0f);
    const float h = !m_env.tablet ? 480.0f : (p ? 1024.0f : 768.0f);
    views.SetFrame(m_root, Rect{0, 0, w, h});
    views.SetFrame(m_bar, Rect{0, 0, w, 40});
    views.SetFrame(m_title, Rect{w / 2 - 74, 10, 150, 20});
    views.SetFrame(m_cancel, Rect{w - 82, 8, 78, 24});
    if (m_env.tablet) {
        views.SetFrame(m_panel, p ? Rect{0, 139, 768, 585} : Rect{0, 147, 1024, 228});
        views.SetFrame(m_box, p ? Rect{15, 4, 693, 577} : Rect{15, 4, 949, 220});
        views.SetFrame(m_send, p ? Rect{711, 697, 55, 23} : Rect{967, 348, 55, 23});
        views.SetFrame(m_close, p ? Rect{711, -5, 72, 44} : Rect{967, -5, 72, 44});
    } else {
        // The bottom edge stays at 264 while the top rises: two lines give 204 + 60, six lines
        // grow by 84 and give 120 + 144.
        const float grow = static_cast<float>(kLineHeight * (m_lines - 2));
        views.SetFrame(m_panel, Rect{0, 204 - grow, 320, 60 + grow});
        views.SetFrame(m_box, Rect{15, 4, 245, 52 + grow});
        views.SetFrame(m_send, Rect{263, 233, 55, 23});
        views.SetFrame(m_close, Rect{273, 2, 45, 30});
    }
    ShowStrip();
    m_list->SetFrame(views.ScreenRect(m_root));
}

// Before the first Open this just records the orientation; Open then sets its own.
void SendSmsScreen::UpdateOrientation(bool portrait) {
    if (!m_env.tablet) return;
    m_portrait = portrait;
    m_strip->Rotate(portrait);
    if (m_root != 0 && m_env.web->Views().Exists(m_root)) Layout();
}

void SendSmsScreen::ShowStrip() {
    // The token views are lent to the layout by move and must be taken back, or the next layout
    // would not know them.
    composer::StripViews strip{m_stripView, m_add, m_caption, std::move(m_tokens)};
    composer::LayOutStrip(m_env.web->Views(), *m_strip, strip, m_allowAdd);
    m_tokens = std::move(strip.tokens);
}

void SendSmsScreen::Open(ViewId parent, bool allowAdd, const std::string& friendName,
                         const std::string& friendId, const std::string& text, bool portrait) {
    platform::ViewTree& views = m_env.web->Views();
    // The root can have been destroyed from outside since the last Open. Its token ids are then
    // stale, and the separate close button has to be destroyed before Build makes another.
    if (m_root == 0 || !views.Exists(m_root)) {
        m_tokens.clear();
        if (m_close != 0) views.Destroy(m_close);
        Build();
    }
    m_portrait = portrait;
    m_strip->SetPortrait(portrait);
    // initArrays: no recipients, no text.
    m_allowAdd = allowAdd;
    m_names.clear();
    m_ids.clear();
    m_strip->Clear();
    m_message = text;
    m_lines = 2;
    // m_names and m_ids run in parallel, so every addition goes to both. Without a name the id is
    // ignored.
    if (!friendName.empty()) {
        m_names.push_back(friendName);
        m_ids.push_back(friendId);
        m_strip->Add(friendName);
        m_strip->Relayout();
    }
    views.SetText(m_title, CommunityText(kNew, m_env.language));
    views.SetText(m_cancel, CommunityText(kCancel, m_env.language));
    views.SetText(m_send, CommunityText(kSendText, m_env.language));
    views.AddSubview(parent, m_root);
    m_parent = parent;
    m_open = true;
    // Also covers an Open while the friend list is still up: it shows the root again.
    CloseList();
    // Runs for an empty text too, because this call is what lays the screen out.
    MessageChanged();
    views.SetTransition(m_root, platform::ViewTransition{true, platform::TransitionKind::kMoveIn,
                                                         platform::TransitionSide::kFromTop, 0.0f});
}

void SendSmsScreen::Close() {
    if (!m_open) return;
    CloseList();
    m_open = false;
    // The views are detached but kept for the next Open.
    m_env.web->Views().RemoveFromParent(m_root);
}

// The phone's box grows with its lines, two to six, its panel upwards.
void SendSmsScreen::MessageChanged() {
    m_env.web->Views().SetText(m_box, m_message);
    if (!m_env.tablet && !m_message.empty()) {
        int lines = 0;
        std::size_t at = 0;
        while (true) {
            const std::size_t end = m_message.find('\n', at);
            const std::string paragraph = m_message.substr(at, end == std::string::npos ? end : end - at);
            const float width = m_env.measure(paragraph, 1.0e9f);
            // A paragraph 500 wide takes ceil(500 / 230) = 3 lines; an empty one still counts as
            // 1, as after a final newline.
            lines += std::max(1, static_cast<int>(std::ceil(width / kBoxWidth)));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        // A count outside the range leaves the height as it was, so a seventh line keeps the box
        // at six.
        if (lines != m_lines && lines >= 2 && lines <= 6) m_lines = lines;
    }
    Layout();
}

// Harmless to repeat; before Build there is no list and nothing happens.
void SendSmsScreen::CloseList() {
    if (!m_list) return;
    m_listShown = false;
    m_list->Stop();
    m_list->SetHidden(true);
    m_env.web->Views().SetHidden(m_root, false);
    m_env.web->Views().RemoveFromParent(m_close);
}

void SendSmsScreen::Send() {
    // When both are missing, the alert is about the empty message. The screen stays open.
    if (m_ids.empty() || m_message.empty()) {
        if (m_env.showAlert)
            m_env.showAlert(CommunityText(m_message.empty() ? kEmpty : kNoRecipient, m_env.language),
                            CommunityText(kOk, m_env.language));
        return;
    }
    platform::UrlLoadRequest request;
    request.url = m_env.pageBase + "/ovive/messages/send-message";
    request.method = "POST";
    request.timeoutSeconds = kSendTimeoutSeconds;
    // What the device's loader puts on a posted body.
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = MessageBody(m_ids, m_message);
    const platform::LoadHandle load = m_env.web->Loader().Start(request, *this);
    if (load != 0) m_sends.push_back(load);
    Close();
}

void SendSmsScreen::DidFinish(platform::LoadHandle load) {
    // Taken out first, so the callback below sees the count without this send.
    m_sends.erase(std::remove(m_sends.begin(), m_sends.end(), load), m_sends.end());
    // The reply is dropped; the player's sent messages become the frame's root page.
    if (m_env.openRootPage) m_env.openRootPage(m_env.pageBase + "/ovive/messages/sent/iDelete=1");
}

void SendSmsScreen::DidFail(platform::LoadHandle load, const platform::WebError&) {
    // Without a complete reply the sent messages are not shown.
    m_sends.erase(std::remove(m_sends.begin(), m_sends.end(), load), m_sends.end());
}

bool SendSmsScreen::Press(const std::string& name) {
    if (!m_open) return false;
    if (m_listShown) {
        // The button has a parent from "add" until the page has loaded; after that "close" is
        // refused.
        if (name != "close" || m_env.web->Views().Parent(m_close) == 0) return false;
        CloseList();
        return true;
    }
    if (name == "cancel") {
        Close();
    } else if (name == "send") {
        Send();
    } else if (name == "add") {
        if (!m_allowAdd) return false;
        // The page's card is drawn under the views: the screen's own views step aside.
        platform::ViewTree& views = m_env.web->Views();
        m_listShown = true;
        m_list->SetFrame(views.ScreenRect(m_root));
        views.SetHidden(m_root, true);
        // Goes to the root's parent, as a child of the hidden root would not show.
        views.AddSubview(m_parent, m_close);
        m_list->SetHidden(false);
        m_list->LoadUrl(m_env.pageBase + "/ovive/friends/?select=yes&udid=" + m_env.udid);
    } else {
        return false;
    }
    return true;
}

bool SendSmsScreen::Type(const std::string& text) {
    if (!m_open || m_listShown) return false;
    // Typed key by key: the box follows each change.
    for (const char c : text) {
        // Updating per character matters for long input: the count passes through 3 to 6 and stops
        // at 6, where one update at the end could see 7 and keep 2.
        m_message += c;
        MessageChanged();
    }
    return true;
}

ViewId SendSmsScreen::Element(const std::string& name) const {
    if (name == "cancel") return m_cancel;
    if (name == "send") return m_send;
    if (name == "add") return m_add;
    if (name == "close") return m_close;
    return 0;
}

// True means the touch is used up, even where it hits no element; a touch outside the root is left
// to others.
bool SendSmsScreen::Touch(platform::Point point, bool ended) {
    if (!m_open) return false;
    const platform::ViewTree& views = m_env.web->Views();
    const auto inside = [&views, point](ViewId view) { return composer::Touches(views, view, point); };
    // The friend list covers the screen.
    if (m_listShown) {
        if (ended && inside(m_close)) Press("close");
        return true;
    }
    if (!inside(m_root)) return false;
    if (!ended) return true;
    for (const char* name : {"cancel", "send", "add"})
        if (inside(Element(name))) return Press(name), true;
    return true;
}

bool SendSmsScreen::ShouldStartLoad(platform::WebView&, const std::string& url,
                                    platform::NavigationType type) {
    // Loads not caused by a tap, such as the one "add" starts, pass if the address begins with
    // http or https.
    if (type != platform::NavigationType::kLinkClicked)
        return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // A tapped link is never loaded: it closes the list, or names a friend.
    const FriendLink link = ReadFriendLink(url, m_domain);
    if (link.kind == FriendLink::kFriend) {
        m_names.push_back(link.name);
        m_ids.push_back(link.userId);
        m_strip->Add(link.name);
        ShowStrip();
    }
    // An ignored link leaves the list open; any other kind brings the composer back.
    if (link.kind != FriendLink::kIgnored) CloseList();
    return false;
}

void SendSmsScreen::DidFinishLoad(platform::WebView&) {
    // From now on the page's own links close it.
    m_env.web->Views().RemoveFromParent(m_close);
}

}  // namespace ovlive2
