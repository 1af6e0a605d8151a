/*
 * Runs a web-page screen laid over the game: a native frame of header, footer tabs and badges
 * around a stack of web views. Start builds the frame and the first page; taps and followed links
 * set m_address and call GotoUrlAddress, which puts a new page on the stack, and DidFinishLoad
 * shows it and dresses the header from values in its script. m_titles holds the titles of the
 * pages under the top one and must shrink with m_pages. Reload, alert and upload-end requests wait
 * in atomic flags or a locked list until MainLoopTick takes them. ReleaseAllObjectsFromSuperview
 * undoes Start.
 */
#include "lib/ovlive2/screens/CommunityScreen.h"

#include <cstdio>
#include <cstring>

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/RequestData.h"
#include "lib/ovlive2/screens/CommunityTexts.h"
#include "platform/web/WebServices.h"

namespace ovlive2 {

using platform::Colour;
using platform::Rect;
using platform::ViewId;

namespace {

constexpr Colour kPageColour{0.43f, 0.58f, 0.65f, 1.0f};
constexpr Colour kTabBlue{0.5f, 0.7f, 0.8f, 1.0f};
constexpr Colour kClear{0.0f, 0.0f, 0.0f, 0.0f};
// Stand-ins under the frame's pictures, so the frame reads without them.
constexpr Colour kBarColour{0.16f, 0.22f, 0.30f, 1.0f};
constexpr Colour kButtonColour{0.30f, 0.40f, 0.52f, 1.0f};
constexpr Colour kMarkColour{0.24f, 0.32f, 0.42f, 1.0f};
constexpr Colour kSelectedColour{0.55f, 0.72f, 0.25f, 1.0f};
constexpr Colour kLoadingColour{0.36f, 0.48f, 0.55f, 1.0f};

// The tab tables below share one index, in the order home, inbox, friends, games; a change of
// order in one must be made in all of them and in the tab positions of BuildFrame and
// UpdateOrientation.
constexpr const char* kTabPaths[CommunityScreen::kTabs] = {"/ovive/", "/ovive/messages/", "/ovive/friends/",
                                                           "/ovive/games/"};
constexpr const char* kTabNames[CommunityScreen::kTabs] = {"home", "inbox", "friends", "games"};
constexpr const char* kTabIcons[CommunityScreen::kTabs] = {"home.png", "inbox.png", "friends.png",
                                                           "games.png"};
// Rows of the community text table; a tab's row gives both its caption in the footer and the
// header title when it is selected.
constexpr int kTabRows[CommunityScreen::kTabs] = {6, 4, 5, 7};
constexpr float kIconOffsets[CommunityScreen::kTabs] = {3, 10, 6, 8};
// Side of the space kept for a tab icon whose file cannot be read; otherwise the picture's own
// size is used.
constexpr float kIconSize = 36;

Rect Centred(float cx, float cy, float width, float height) {
    return Rect{cx - width / 2, cy - height / 2, width, height};
}

// A text shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Folds only A to Z, byte by byte, so the result does not depend on the locale; any other byte
// must match exactly.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// The search goes on behind the inserted value, so a value that itself contains the word is not
// replaced again. The word must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& word, const std::string& value) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + value.size()))
        text.replace(at, word.size(), value);
}

}  // namespace

// Only keeps the environment; views, timers and pages are made in Start, so a screen can be closed
// and started again.
CommunityScreen::CommunityScreen(ScreenKind kind, CommunityScreenEnvironment environment)
    : m_kind(kind), m_env(std::move(environment)) {}

// An open screen is taken down first, while its members still exist. The state object holds a
// plain pointer to this screen, so it is cleared here even when the screen is already closed.
CommunityScreen::~CommunityScreen() {
    if (m_isInOVive) ReleaseAllObjectsFromSuperview();
    if (m_env.state != nullptr) m_env.state->SetScreen(nullptr);
}

// Goes straight to the state object and needs no open screen; without a state object the trophy is
// dropped.
void CommunityScreen::NotifyTrophy(int trophy) {
    if (m_env.state != nullptr) m_env.state->SaveTrophyData(trophy);
}

// Tablet and phone keep their accounts in separate singletons, so each use of the credentials has
// to choose by IsTablet.
void CommunityScreen::SetMPLogout() {
    if (IsTablet())
        OViveTabletCredentials::GetInstance().SetMPLogout();
    else
        OVivePhoneCredentials::GetInstance().SetMPLogout();
}

// Does nothing while the screen is open or without web services. The order matters: the flags are
// reset before the timers that read them, the account is read before the request data is made from
// it, and BuildFrame runs before the first page, which hangs in m_content.
void CommunityScreen::Start(int languageIndex, const std::string& deviceToken, int orientation,
                            bool createAccount, bool gotoFriends) {
    if (m_isInOVive || m_env.web == nullptr) return;
    m_language = CommunityLanguage(languageIndex);
    m_deviceToken = deviceToken;
    m_isInOVive = true;
    // With this false, ConnectionCheck closes the screen at its first run unless a page loads or a
    // footer tab is pressed before then. m_isStillConnected starts true so that NotConnectedCheck
    // does not report the same trouble as well.
    m_connectionWasOk = false;
    m_isStillConnected = true;
    m_pagesToRemove = 0;
    m_noBackground = false;
    m_browserActivity = false;
    m_currentPage = kHome;
    m_mustUploadTrophies = true;
    m_reloadAsked.store(false);  // a reload asked while closed has no page to reload
    m_photoUploadEnded.store(false);
    m_connectionTimer =
        m_env.web->Timers().Schedule(kConnectionCheckSeconds, true, [this] { ConnectionCheck(); });
    // The tick carries out on the main thread what ReloadPage, StartAlert and PhotoUploadEnded
    // only note down.
    m_tick = m_env.web->Timers().Schedule(platform::MainLoopTimers::kShortestInterval, true,
                                          [this] { MainLoopTick(); });
    // The screen is registered before the worker starts, so the state object already has it when
    // the worker begins to run; the teardown goes the other way round.
    if (m_env.state != nullptr) {
        m_env.state->SetScreen(this);
        m_env.state->StartWorker();
    }
    // The orientation: the tablet's layout follows the game's; the phone's is portrait.
    m_orientationBefore = m_env.statusBarOrientation ? m_env.statusBarOrientation() : 1;
    m_orientation = IsTablet() ? orientation : 1;
    // Orientations 1 and 2 are the portrait ones; any other value lays out landscape, and the
    // phone is portrait whatever the caller passes.
    m_isPortrait = !IsTablet() || orientation == 1 || orientation == 2;
    if (m_env.setStatusBarOrientation) m_env.setStatusBarOrientation(m_orientation);
    // The saved account, for the pages' own login.
    m_userName = IsTablet() ? OViveTabletCredentials::GetInstance().ReadUserName()
                            : OVivePhoneCredentials::GetInstance().ReadUserName();
    m_password = IsTablet() ? OViveTabletCredentials::GetInstance().ReadPassword()
                            : OVivePhoneCredentials::GetInstance().ReadPassword();
    // A stored password is what marks an account to log in with; a user name alone does not.
    m_autologin = !m_password.empty();
    // The phone's spare web view: made once, never shown, kept for the next starts.
    if (!IsTablet() && m_spareWebView == nullptr) {
        m_spareWebView = m_env.web->MakeWebView(nullptr);
        m_spareWebView->SetHidden(true);
        m_spareWebView->LoadHtml("<html><body>Fake</body></html>", "");
    }

    m_pictures.clear();  // read again: the files may have changed since the last start
    // Must come after the orientation and language are set, since the frame's places and texts are
    // chosen from them.
    BuildFrame();

    // Creating an account wins when both flags are set for the address, though the friends tab is
    // still highlighted further down.
    const char* path = createAccount ? "/ovive/account/creation/?data=DATA_DATA&enc=2"
                       : gotoFriends ? "/ovive/friends/add-friends/?data=DATA_DATA&enc=2"
                                     : "/ovive/?data=DATA_DATA&enc=2";
    m_address = m_env.pageBase + path;
    // The signal links' domain: the web-app server's host, port and base path, which the
    // pages' "/ovive/..." paths follow.
    const std::size_t hostAt = m_env.pageBase.find("://");
    m_domain = hostAt == std::string::npos ? std::string() : m_env.pageBase.substr(hostAt + 3);
    InsertRequestData();
    Page first;
    // Unlike later pages, the first one is attached to the content at once; the blank covers it
    // until DidFinishLoad takes the blank away.
    first.node = MakeView(m_content, PageFrame(), "");
    m_env.web->Views().SetBackground(first.node, kClear);
    first.view = m_env.web->MakeWebView(this);
    first.view->SetPausesGame(true);
    m_pages.push_back(std::move(first));
    m_titles.clear();
    ShowBlank();
    // The address is empty when InsertRequestData could not make its data, and then the page stays
    // on the stack with nothing loaded.
    if (!m_address.empty()) m_pages.back().view->LoadUrl(m_address);
    SyncPageFrames();

    // Shows the resting picture under the other tabs and hides the one under friends, so that the
    // selected picture moved there by SelectTab can be seen. FooterAction does the same for a
    // tapped tab.
    if (gotoFriends) {
        for (const TabViews& tab : m_tabs) m_env.web->Views().SetHidden(tab.mark, false);
        m_env.web->Views().SetHidden(m_tabs[kFriends].mark, true);
        if (m_currentPage != kFriends) SelectTab(kFriends);
    }
}

// Replaces the placeholder in m_address by the prepared player and device values. It reads
// m_language, m_deviceToken and the saved account, which Start must have filled in by then.
void CommunityScreen::InsertRequestData() {
    if (m_address.find("DATA_DATA") == std::string::npos) return;
    RequestValues values;
    values.language = CommunityText(0, m_language);
    values.country = m_env.countryCode;
    values.device = m_env.hardwareModel;
    values.firmware = m_env.systemVersion;
    // A device whose address cannot be read sends an empty value, and a missing state object sends
    // game 0; neither stops the request.
    values.udid = MacAddress().value_or("");
    values.gameId = m_env.state != nullptr ? m_env.state->User().GetGameId() : 0;
    values.deviceToken = m_deviceToken;
    values.userName = m_userName;
    values.password = m_password;
    values.autologin = m_autologin;
    std::string data;
    if (!MakeRequestData(FillRequestText(values), GetCommunitySettings().requestKey, data)) {
        // Without the cipher the page is not asked for; the connection check closes the screen.
        std::fprintf(stderr, "community screen: the request data cannot be made\n");
        m_address.clear();
        return;
    }
    ReplaceAll(m_address, "DATA_DATA", data);
}

// A view made with parent 0 stays detached and must be attached later, as the header buttons, the
// blank and new pages are. An empty image name leaves the view undressed, and then the fallback
// colour is not used either.
ViewId CommunityScreen::MakeView(ViewId parent, const Rect& frame, const std::string& image,
                                 Colour fallback) {
    platform::ViewTree& views = m_env.web->Views();
    const ViewId view = views.Create(frame);
    if (!image.empty()) Dress(view, image, fallback);
    if (parent != 0) views.AddSubview(parent, view);
    return view;
}

ResourcePlaces CommunityScreen::Places() const {
    return ResourcePlaces{m_env.resourceFolder, m_env.documentsFolder,
                          IsTablet() ? kTabletResourceFolder : kPhoneResourceFolder};
}

// A file that cannot be read or decoded is cached as null, so it is tried once per start and not
// at every badge or press. Callers must expect null.
std::shared_ptr<const platform::ViewPicture> CommunityScreen::LoadPicture(const std::string& name) {
    if (const auto found = m_pictures.find(name); found != m_pictures.end()) return found->second;
    std::shared_ptr<const platform::ViewPicture> held;
    // Without a resource and a documents folder there is nowhere to look, so the name goes into
    // the cache as null without a file access.
    if (!m_env.resourceFolder.empty() || !m_env.documentsFolder.empty()) {
        Picture picture = PictureFromResourceFile(name, Places());
        if (picture.outcome == Picture::kMade) {
            auto made = std::make_shared<platform::ViewPicture>();
            made->width = picture.width;
            made->height = picture.height;
            made->rgba = std::move(picture.rgba);
            held = std::move(made);
        }
    }
    m_pictures.emplace(name, held);
    return held;
}

// Shows one button as pressed and gives the one before its normal look back; 0 only gives it back.
void CommunityScreen::ShowPressed(ViewId view) {
    platform::ViewTree& views = m_env.web->Views();
    // The pressed look changes the picture but not the image name, so the name still leads to the
    // normal picture. The view may have been destroyed since the press, hence the Exists check.
    if (m_pressed != 0 && views.Exists(m_pressed))
        views.SetPicture(m_pressed, LoadPicture(views.ImageName(m_pressed)));
    m_pressed = 0;
    if (view == 0) return;
    // "back.png" pressed is "back_on.png"; without that picture the button keeps its look.
    std::string name = views.ImageName(view);
    const std::size_t dot = name.rfind(".png");
    if (dot == std::string::npos) return;
    name.insert(dot, "_on");
    if (std::shared_ptr<const platform::ViewPicture> pressed = LoadPicture(name)) {
        views.SetPicture(view, std::move(pressed));
        // Remembered only when a pressed picture was really set, so there is something to undo at
        // the next call.
        m_pressed = view;
    }
}

// Sets name, background and picture together. The colour fills the view only when the picture is
// missing; under a loaded picture it would show through the transparent parts.
void CommunityScreen::Dress(ViewId view, const std::string& name, Colour fallback) {
    platform::ViewTree& views = m_env.web->Views();
    views.SetImageName(view, name);
    std::shared_ptr<const platform::ViewPicture> picture = LoadPicture(name);
    views.SetBackground(view, picture != nullptr ? kClear : fallback);
    views.SetPicture(view, std::move(picture));
}

ViewId CommunityScreen::MakeLabel(ViewId parent, const Rect& frame, const std::string& text) {
    const ViewId label = MakeView(parent, frame, "");
    m_env.web->Views().SetText(label, text);
    return label;
}

// The page area begins under the 44 high header and ends where the footer starts: 44 + 918 = 962
// in tablet portrait, 44 + 662 = 706 in landscape and 44 + 374 = 418 on the phone. A change here
// needs the footer frames changed too.
Rect CommunityScreen::PageFrame() const {
    if (!IsTablet()) return Rect{0, 44, 320, 374};
    return m_isPortrait ? Rect{0, 44, 768, 918} : Rect{0, 44, 1024, 662};
}

// Makes the views once per start, in the order in which they are to lie over one another. The
// tablet's frames are written for portrait and moved for landscape; UpdateOrientation repeats
// these numbers and must be kept in step with them.
void CommunityScreen::BuildFrame() {
    platform::ViewTree& views = m_env.web->Views();
    const bool tablet = IsTablet();
    const bool portrait = m_isPortrait;
    // The holder is centred on the screen.
    const float holderWidth = tablet ? (portrait ? 768.0f : 1024.0f) : 320.0f;
    const float holderHeight = tablet ? (portrait ? 1024.0f : 768.0f) : 480.0f;
    const platform::Size screen = m_env.web->Screen();
    // The tablet's root is 1024 square, large enough for the holder in both orientations, so a
    // turn changes the holder and the root's position but not the root's size.
    m_root = MakeView(0, tablet ? Rect{0, 0, 1024, 1024} : Rect{0, 0, 320, 480}, "");
    m_firstTime = tablet;
    m_holder = MakeView(m_root, Rect{0, 0, holderWidth, holderHeight}, "");
    m_content = MakeView(m_holder, tablet ? Rect{0, 0, 1024, 1024} : Rect{0, 0, 320, 418}, "");
    // The page area shows the pages' cards: only the bars are filled.
    m_headerBar =
        MakeView(m_content, tablet ? Rect{0, 0, 1024, 44} : Rect{0, 0, 320, 44}, "footer.png", kBarColour);
    m_header = MakeView(m_content, tablet ? Rect{0, 0, 1024, 44} : Rect{0, 0, 320, 44}, "header.png");
    m_footer =
        MakeView(m_holder,
                 tablet ? (portrait ? Rect{0, 962, 768, 62} : Rect{0, 706, 1024, 62}) : Rect{0, 418, 320, 62},
                 "footer.png", kPageColour);
    // The title is centred in the holder: 204 + 180 = 384 is half of 768, and 332 + 180 = 512 is
    // half of 1024.
    m_title = MakeLabel(
        m_content, tablet ? (portrait ? Rect{204, 7, 360, 30} : Rect{332, 7, 360, 30}) : Rect{70, 7, 180, 30},
        CommunityText(3, m_language));

    // 256 is the difference between the widths 1024 and 768, so a moved button keeps its distance
    // from the right edge: close goes from x 703 to 959.
    const float right = tablet && !portrait ? 256.0f : 0.0f;  // landscape: the right-hand buttons move over
    const auto button = [&](HeaderButton which, Rect tabletFrame, Rect phoneFrame, const char* image,
                            bool moves) {
        if (moves) tabletFrame.x += right;
        // The buttons have no parent at first; ShowButton attaches the ones a page asks for, so
        // several can share the same place.
        const ViewId view = MakeView(0, tablet ? tabletFrame : phoneFrame, image, kButtonColour);
        m_buttons[static_cast<int>(which)] = view;
    };
    button(HeaderButton::kRecommend, {676, 4, 122, 34}, {259, 4, 61, 34}, "recommend.png", true);
    button(HeaderButton::kInteract, {676, 4, 122, 34}, {259, 4, 61, 34}, "interact_new.png", true);
    m_back = MakeView(m_content, tablet ? Rect{0, 4, 144, 33} : Rect{0, 4, 72, 33}, "back_button.png",
                      kButtonColour);
    // The back button and its label stay attached and are only hidden, unlike the other header
    // buttons, which are taken out of the tree.
    views.SetHidden(m_back, true);
    m_backLabel = MakeLabel(m_content, tablet ? Rect{10, 4, 132, 33} : Rect{10, 4, 60, 33}, " Home ");
    views.SetHidden(m_backLabel, true);
    button(HeaderButton::kClose, {703, 2, 70, 35}, {255, 2, 70, 35}, "back.png", true);
    views.AddSubview(m_content, ButtonView(HeaderButton::kClose));
    // Lets the close button outlast the clearing of the header in the next DidFinishLoad, whatever
    // that page's script asks for.
    m_showCloseButton = true;
    button(HeaderButton::kEdit, {668, 2, 70, 35}, {255, 2, 70, 35}, "interact.png", true);
    m_editLabel = MakeView(0, tablet ? Rect{668 + right, 2, 70, 35} : Rect{260, 2, 60, 35}, "");
    views.SetText(m_editLabel, CommunityText(24, m_language));
    button(HeaderButton::kAddFriends, {703, 2, 70, 35}, {255, 2, 70, 35}, "add.png", true);
    button(HeaderButton::kNewMessage, {703, 2, 70, 35}, {255, 2, 70, 35}, "inbox-new_msg.png", true);
    button(HeaderButton::kInfo, {0, 2, 70, 35}, {0, 2, 70, 35}, "info.png", false);

    // The footer tabs: home, inbox, friends, games.
    const float tabX[kTabs] = {230, 330, 430, 530};
    const float phoneX[kTabs] = {46, 122, 198, 274};
    for (int tab = 0; tab < kTabs; ++tab) {
        // 128 is half of the extra landscape width, which keeps the row of tabs at the same offset
        // from the middle.
        const float cx = tablet ? tabX[tab] + (portrait ? 0.0f : 128.0f) : phoneX[tab];
        // The middle of the 62 high footer: 962 + 31, 706 + 31 and 418 + 31.
        const float cy = tablet ? (portrait ? 993.0f : 737.0f) : 449.0f;
        TabViews& views_ = m_tabs[tab];
        views_.mark = MakeView(m_holder, Centred(cx, cy, 62, 56), "unselected.png", kMarkColour);
        // Home is the tab selected at the start. The one selected picture is made here and moved
        // later; it is added before the marks of the other tabs, so the mark of the tab it moves
        // to must be hidden.
        if (tab == kHome) {
            views.SetHidden(views_.mark, true);
            m_selected = MakeView(m_holder, Centred(cx, cy, 62, 56), "selected.png", kSelectedColour);
        }
        // This view has no picture; it is the area that takes the touch, and it carries the icon
        // and the badge along when it moves.
        views_.button = MakeView(m_holder, Centred(cx, cy, 62, 56), "");
        // The icon at its picture's own size, its centre lowered by the tab's offset.
        const auto icon = LoadPicture(kTabIcons[tab]);
        const float iconWidth = icon != nullptr ? static_cast<float>(icon->width) : kIconSize;
        const float iconHeight = icon != nullptr ? static_cast<float>(icon->height) : kIconSize;
        // Half the height plus the offset puts the icon's top edge at the offset. A 36 × 36 home
        // icon has its centre at (31, 21), so it covers x 13 to 49 and y 3 to 39.
        views_.icon =
            MakeView(views_.button, Centred(31, iconHeight / 2 + kIconOffsets[tab], iconWidth, iconHeight),
                     kTabIcons[tab]);
        views_.caption =
            MakeLabel(m_holder, Centred(cx, cy + 20, 62, 15), CommunityText(kTabRows[tab], m_language));
        views_.white = tab == kHome;
        // Home gets no badge; its badge view stays 0, and DrawBadge turns back on that.
        if (tab != kHome) {
            // The badge lies over its tab; its picture grows to the left from x 62.
            views_.badge = MakeView(views_.button, Rect{0, 0, 62, 56}, "");
            views_.badgePicture = MakeView(views_.badge, Rect{62, 0, 0, 0}, "");
            DrawBadge(tab, 0);
        }
    }
    // Kept detached; ShowBlank and HideBlank put it in and take it out of the root.
    m_blank = MakeView(0, PageFrame(), "background_loading.png", kLoadingColour);
    m_nTransition = 1;
    m_spinner = MakeView(
        m_root,
        tablet ? (portrait ? Rect{366, 496, 36, 36} : Rect{496, 366, 36, 36}) : Rect{142, 192, 36, 36},
        "loading_but.png");
    views.SetHidden(m_spinner, true);
    // Needs the holder's frame, which is set above, and comes before the root is shown over the
    // game.
    PlaceRoot();
    m_env.web->ShowOverGame(platform::OverGameView{m_root, 1, screen});
    m_env.web->SetOverGameTouch([this](platform::Point point, bool ended) { return Touch(point, ended); });
}

// Moves the root so that the holder inside it is centred; a side that does not fit stays at 0. A
// 768 × 1024 holder on a 1366 × 1024 screen puts the root at x 299, y 0. The root keeps its own
// size.
void CommunityScreen::PlaceRoot() {
    // The holder is centred on the screen.
    const Rect holder = m_env.web->Views().Frame(m_holder);
    const platform::Size screen = m_env.web->Screen();
    const float x = screen.width > holder.width ? (screen.width - holder.width) / 2 : 0.0f;
    const float y = screen.height > holder.height ? (screen.height - holder.height) / 2 : 0.0f;
    const Rect root = m_env.web->Views().Frame(m_root);
    m_env.web->Views().SetFrame(m_root, Rect{x, y, root.width, root.height});
}

// Tells whether the device may turn, and carries the turn out when the screen is open on a tablet.
// The phone refuses every turn.
bool CommunityScreen::ShouldAutorotate(int orientation) {
    if (!IsTablet()) return false;
    if (!m_isInOVive) return true;
    if (m_firstTime && orientation == 4 && m_env.setStatusBarOrientation) m_env.setStatusBarOrientation(1);
    if (m_env.setStatusBarOrientation) m_env.setStatusBarOrientation(orientation);
    m_isPortrait = orientation == 1 || orientation == 2;
    m_deviceOrientation = orientation;
    // The first turn after BuildFrame is only recorded: the orientation values change, but the
    // views keep the places BuildFrame gave them.
    if (m_firstTime) {
        m_firstTime = false;
        return true;
    }
    UpdateOrientation(m_isPortrait);
    return true;
}

// Moves the existing views instead of building them again, so pages and their scripts live on
// through a turn. Detached buttons are moved too, since ShowButton does not place them.
void CommunityScreen::UpdateOrientation(bool portrait) {
    if (!IsTablet() || !m_isInOVive) return;
    // Set before anything moves, because PageFrame chooses the pages' and the blank's size by it.
    m_isPortrait = portrait;
    platform::ViewTree& views = m_env.web->Views();
    const float right = portrait ? 0.0f : 256.0f;
    views.SetFrame(m_title, portrait ? Rect{204, 7, 360, 30} : Rect{332, 7, 360, 30});
    views.SetFrame(ButtonView(HeaderButton::kRecommend), Rect{676 + right, 4, 122, 34});
    views.SetFrame(ButtonView(HeaderButton::kInteract), Rect{676 + right, 4, 122, 34});
    views.SetFrame(ButtonView(HeaderButton::kClose), Rect{703 + right, 2, 70, 35});
    views.SetFrame(ButtonView(HeaderButton::kEdit), Rect{668 + right, 2, 70, 35});
    views.SetFrame(m_editLabel, Rect{668 + right, 2, 70, 35});
    views.SetFrame(ButtonView(HeaderButton::kAddFriends), Rect{703 + right, 2, 70, 35});
    views.SetFrame(ButtonView(HeaderButton::kNewMessage), Rect{703 + right, 2, 70, 35});
    const float tabX[kTabs] = {230, 330, 430, 530};
    for (int tab = 0; tab < kTabs; ++tab) {
        const float cx = tabX[tab] + (portrait ? 0.0f : 128.0f);
        const float cy = portrait ? 993.0f : 737.0f;
        views.SetCentre(m_tabs[tab].mark, platform::Point{cx, cy});
        views.SetCentre(m_tabs[tab].button, platform::Point{cx, cy});
        views.SetCentre(m_tabs[tab].caption, platform::Point{cx, cy + 20});
    }
    // Taken from the button after it has moved; before the loop this would be the old place.
    views.SetCentre(m_selected, views.Centre(m_tabs[m_currentPage].button));
    views.SetFrame(m_footer, portrait ? Rect{0, 962, 768, 62} : Rect{0, 706, 1024, 62});
    for (Page& page : m_pages) views.SetFrame(page.node, PageFrame());
    views.SetFrame(m_spinner, portrait ? Rect{366, 496, 36, 36} : Rect{496, 366, 36, 36});
    // The holder must have its new size before PlaceRoot centres by it.
    views.SetFrame(m_holder, portrait ? Rect{0, 0, 768, 1024} : Rect{0, 0, 1024, 768});
    PlaceRoot();
    // Once the frame is placed: the sub-screens' pages take their places on the screen from it.
    if (m_subScreenRelayout) m_subScreenRelayout(portrait);
    // ShowBlank places the blank from the holder, so it runs again only if the blank is showing;
    // calling it always would cover a loaded page.
    if (views.Parent(m_blank) != 0) ShowBlank();
    SyncPageFrames();
}

ViewId CommunityScreen::ButtonView(HeaderButton which) const {
    return m_buttons[static_cast<int>(which)];
}

// Puts the button into the header, and for edit its text as well, added afterwards so that it lies
// over the picture. A button that was not made or is already destroyed is passed over.
void CommunityScreen::ShowButton(HeaderButton which) {
    const ViewId view = ButtonView(which);
    if (view == 0) return;
    m_env.web->Views().AddSubview(m_content, view);
    if (which == HeaderButton::kEdit) m_env.web->Views().AddSubview(m_content, m_editLabel);
}

// Only detaches the view and keeps its id, so ShowButton can bring it back without building it
// again.
void CommunityScreen::HideButton(HeaderButton which) {
    const ViewId view = ButtonView(which);
    if (view != 0) m_env.web->Views().RemoveFromParent(view);
    if (which == HeaderButton::kEdit && m_editLabel != 0) m_env.web->Views().RemoveFromParent(m_editLabel);
}

// Clears the header before a page's own buttons are shown. With keepClose the close button is left
// as it is, not shown if it was missing.
void CommunityScreen::HideHeaderButtons(bool keepClose) {
    for (int i = 0; i < static_cast<int>(HeaderButton::kCount); ++i) {
        const auto which = static_cast<HeaderButton>(i);
        if (keepClose && which == HeaderButton::kClose) continue;
        HideButton(which);
    }
}

// Turns the sButton value of a page into header buttons. It only adds, so callers clear the header
// first; an empty or unknown value adds none, and letter case does not matter.
void CommunityScreen::ShowHeaderButtons(const std::string& sButton) {
    if (EqualsIgnoringCase(sButton, "edit-account")) {
        ShowButton(HeaderButton::kEdit);
    } else if (EqualsIgnoringCase(sButton, "add-friend")) {
        ShowButton(HeaderButton::kAddFriends);
    } else if (EqualsIgnoringCase(sButton, "send-message")) {
        ShowButton(HeaderButton::kNewMessage);
    } else if (EqualsIgnoringCase(sButton, "interact-friend")) {
        ShowButton(HeaderButton::kInteract);
    } else if (EqualsIgnoringCase(sButton, "close-window")) {
        ShowButton(HeaderButton::kClose);
        ShowButton(HeaderButton::kInfo);
    } else if (EqualsIgnoringCase(sButton, "login")) {
        ShowButton(HeaderButton::kClose);
    } else if (EqualsIgnoringCase(sButton, "recommend-game")) {
        ShowButton(HeaderButton::kRecommend);
    }
}

void CommunityScreen::ShowBackButton(bool shown) {
    platform::ViewTree& views = m_env.web->Views();
    views.SetHidden(m_back, !shown);
    views.SetHidden(m_backLabel, !shown);
}

// Adding it to the root rather than the content puts it over the holder with all pages in it. Its
// frame therefore needs the holder's offset added to the page area.
void CommunityScreen::ShowBlank() {
    if (m_blank == 0) return;
    m_env.web->Views().AddSubview(m_root, m_blank);
    const Rect page = PageFrame();
    // The blank lies over the page area of the holder.
    const Rect holder = m_env.web->Views().Frame(m_holder);
    m_env.web->Views().SetFrame(m_blank, Rect{holder.x + page.x, holder.y + page.y, page.width, page.height});
}

void CommunityScreen::HideBlank() {
    if (m_blank != 0) m_env.web->Views().RemoveFromParent(m_blank);
}

// Shows the count on a tab, or hides the badge at 0. The count is also kept for Touch, which lets
// a badge be tapped only when it is not 0.
void CommunityScreen::DrawBadge(int tab, int count) {
    TabViews& views_ = m_tabs[tab];
    if (views_.badge == 0) return;
    platform::ViewTree& views = m_env.web->Views();
    views_.count = count;
    if (count == 0) {
        views.SetHidden(views_.badgePicture, true);
        return;
    }
    // The picture grows to the left from x 62 at its file's size (none without the file).
    const BadgePicture badge = BadgePictureOf(count, tab == kInbox);
    const std::shared_ptr<const platform::ViewPicture> picture = LoadPicture(badge.name);
    const float width = picture != nullptr ? static_cast<float>(picture->width) : 0.0f;
    const float height = picture != nullptr ? static_cast<float>(picture->height) : 0.0f;
    views.SetHidden(views_.badgePicture, false);
    views.SetImageName(views_.badgePicture, badge.name);
    views.SetPicture(views_.badgePicture, picture);
    // The right edge stays at 62 for every width: a picture 30 wide lies from 32 to 62, and a
    // missing picture gives an empty frame at 62.
    views.SetFrame(views_.badgePicture, Rect{62 - width, 0, width, height});
    views.SetText(views_.badgePicture, std::to_string(count));
}

// Takes over what a loaded page offers in its script variables: player ids, login, badge counts
// and a sent invitation. DidFinishLoad calls it for the page on top.
void CommunityScreen::ReadPageValues(platform::WebView& view) {
    // The player's ids once a start, for the trophy list.
    const std::string uid = view.EvaluateScript("sUserUid");
    // While the page gives no id the flag stays set, so a later page of the same start is tried
    // again. Both ids are handed over before the trophies are asked for.
    if (!uid.empty() && m_mustUploadTrophies && m_env.state != nullptr) {
        m_env.state->SetUid(uid.c_str());
        m_env.state->SetId(view.EvaluateScript("iUserId").c_str());
        m_env.state->RequestTrophies();
        m_mustUploadTrophies = false;
    }
    // The login the page asks to keep; the save logs the name only.
    const std::string userName = view.EvaluateScript("strUserName");
    const std::string password = view.EvaluateScript("strPassword");
    const bool remember = EqualsIgnoringCase(view.EvaluateScript("blnRememberMe"), "1");
    // Both parts must be present, so a page without a login form does not overwrite the saved
    // account with empty values.
    if (!userName.empty() && !password.empty()) {
        if (IsTablet())
            OViveTabletCredentials::GetInstance().SaveUserName(userName, password, remember);
        else
            OVivePhoneCredentials::GetInstance().SaveUserName(userName, password, remember);
    }
    DrawBadge(kInbox, PageCount(view.EvaluateScript("iInboxMessages")));
    DrawBadge(kGames, PageCount(view.EvaluateScript("iGamesMessages")));
    DrawBadge(kFriends, PageCount(view.EvaluateScript("iFriendsMessages")));
    // The screen is only marked for closing here. Tearing it down at once would destroy the page
    // that DidFinishLoad, the caller, is still working on; MainLoopTick closes it instead.
    if (m_interactOpen && EqualsIgnoringCase(view.EvaluateScript("bHasSentInvitation"), "1")) {
        if (m_env.invitationSent) m_env.invitationSent(1, m_interactUserName);
        m_quitAsked = true;
    }
}

// Keeps the name to report once a page says that the invitation was sent. The mark stays until the
// screen is taken down.
void CommunityScreen::OpenInteract(const std::string& userName) {
    if (!m_isInOVive) return;
    m_interactOpen = true;
    m_interactUserName = userName;
}

void CommunityScreen::SetHeaderTitle(const std::string& text) {
    m_env.web->Views().SetText(m_title, text);
}

// Moves the highlight and the title but loads nothing; callers load the page. The tab must be in
// range, as it is used as an index unchecked.
void CommunityScreen::SelectTab(int tab) {
    platform::ViewTree& views = m_env.web->Views();
    if (m_currentPage >= 0 && m_currentPage < kTabs) m_tabs[m_currentPage].white = false;  // tab blue again
    views.SetImageName(m_tabs[tab].icon, kTabIcons[tab]);
    views.SetCentre(m_selected, views.Centre(m_tabs[tab].button));
    m_tabs[tab].white = true;
    SetHeaderTitle(CommunityText(kTabRows[tab], m_language));
    // Changed last, because the tab that loses its highlight is found by the old value.
    m_currentPage = tab;
}

// Opens m_address as a new page on top, or as the only page with `reset`. The new page stays out
// of the view tree until DidFinishLoad, so the blank is what the player sees while it loads.
void CommunityScreen::GotoUrlAddress(bool reset) {
    if (!m_isInOVive) return;
    m_noBackground = false;
    m_env.web->Views().SetHidden(m_spinner, false);
    m_browserActivity = true;
    if (!m_pages.empty()) {
        Page& top = m_pages.back();
        // The covered page must no longer report here; its late events would be taken for news of
        // the screen. GoBack gives it its delegate again.
        top.view->SetDelegate(nullptr);
        // Read while the page is still loaded; it becomes the back button's text and the header
        // title on return.
        m_titles.push_back(top.view->EvaluateScript("document.title"));
    }
    Page page;
    page.node = MakeView(0, PageFrame(), "");
    page.view = m_env.web->MakeWebView(this);
    page.view->SetPausesGame(true);
    page.view->LoadUrl(m_address);
    // The old pages and their titles go together, the title pushed just above included, so the
    // stack restarts with one page and no way back. Each view loses its delegate before it is
    // stopped, so stopping it calls nothing here.
    if (reset) {
        for (Page& old : m_pages) {
            old.view->SetDelegate(nullptr);
            old.view->Stop();
            m_env.web->Views().Destroy(old.node);
        }
        m_pages.clear();
        m_titles.clear();
    }
    m_pages.push_back(std::move(page));
    ShowBlank();
}

// Drops the top page and shows the one under it without loading it again. The waiting flags are
// reset even when there is no page to go back to.
void CommunityScreen::GoBack() {
    m_pagesToRemove = 0;
    m_noBackground = false;
    m_isStillConnected = true;
    // The last page cannot be left this way, so the stack of an open screen does not become empty.
    if (!m_isInOVive || m_pages.size() < 2) return;
    platform::ViewTree& views = m_env.web->Views();
    views.SetHidden(m_spinner, true);
    m_nTransition = 2;
    // The delegate goes first, then the load, the node and at last the page itself; after the pop
    // this reference is dead.
    Page& top = m_pages.back();
    top.view->SetDelegate(nullptr);
    top.view->Stop();
    HideBlank();
    views.Destroy(top.node);
    m_pages.pop_back();
    Page& under = m_pages.back();
    under.view->SetDelegate(this);
    // DidFinishLoad hid this view when the page above it appeared.
    under.view->SetHidden(false);
    views.AddSubview(m_content, under.node);
    // The returning page slides in from the left on the game clock.
    m_env.web->Animations().AddTransition(m_content, platform::TransitionKind::kPush,
                                          platform::TransitionSide::kFromLeft, 0.3, nullptr);
    m_nTransition = 1;
    // The last title belongs to the page now returning. With pages A, B, C the titles are A, B:
    // going back from C sets the header to B and the back label to A.
    if (!m_titles.empty()) SetHeaderTitle(m_titles.back());
    const std::string sButton = under.view->EvaluateScript("sButton");
    if (m_titles.size() >= 2) {
        views.SetText(m_backLabel, m_titles[m_titles.size() - 2]);
        // Needs two titles, as the last one is the page's own. With only one left the returning
        // page is the lowest, and the back button is hidden.
        ShowBackButton(true);
    } else {
        ShowBackButton(false);
    }
    HideHeaderButtons(false);
    ShowHeaderButtons(sButton);
    // Removed only after both titles were read; from here on the list again holds just the pages
    // under the top one.
    if (!m_titles.empty()) m_titles.pop_back();
}

// Opens a tab's root page and drops the whole stack. A tab outside the range loads nothing but
// moves the highlight to home.
void CommunityScreen::FooterAction(int tab) {
    if (!m_isInOVive) return;
    // A tab press counts as a connection that worked: ConnectionCheck no longer closes the screen,
    // and a page that does not come is reported by NotConnectedCheck instead.
    m_connectionWasOk = true;
    ShowBackButton(false);
    HideHeaderButtons(false);
    const bool known = tab >= 0 && tab < kTabs;
    if (!known) tab = kHome;
    if (known) {
        if (tab == kHome) {
            ShowButton(HeaderButton::kClose);
            // Home keeps its close button through the next DidFinishLoad; without this the header
            // would be cleared of it.
            m_showCloseButton = true;
        } else {
            m_nTransition = 0;
        }
        m_address = m_env.pageBase + kTabPaths[tab];
        GotoUrlAddress(true);
    }
    // All marks are shown before the chosen one is hidden, so the tab left behind gets its resting
    // picture back.
    for (const TabViews& views : m_tabs) m_env.web->Views().SetHidden(views.mark, false);
    m_env.web->Views().SetHidden(m_tabs[tab].mark, true);
    // The page was loaded again above even if the tab is already selected; only the highlight
    // needs no change.
    if (tab == m_currentPage) return;
    SelectTab(tab);
}

// Serves the header buttons other than close and back. Edit, add and info open pages of the web
// app over the current one; message, interact and recommend go to the sub-screens and leave the
// page stack alone.
void CommunityScreen::OpenLink(ViewId sender) {
    if (!m_isInOVive || sender == 0) return;
    const char* path = nullptr;
    if (sender == ButtonView(HeaderButton::kEdit))
        path = "/ovive/account/edit/";
    else if (sender == ButtonView(HeaderButton::kAddFriends))
        path = "/ovive/friends/add-friends/";
    else if (sender == ButtonView(HeaderButton::kInfo))
        path = "/ovive/info/";
    if (m_subScreens) {
        if (sender == ButtonView(HeaderButton::kNewMessage))
            m_subScreens(ScreenLink::kNone, kNewMessageButton);
        if (sender == ButtonView(HeaderButton::kInteract)) m_subScreens(ScreenLink::kNone, kInteractButton);
        if (sender == ButtonView(HeaderButton::kRecommend)) m_subScreens(ScreenLink::kNone, kRecommendButton);
    }
    if (path == nullptr) return;
    m_nTransition = 3;
    m_address = m_env.pageBase + path;
    GotoUrlAddress(false);
    // The pressed button leaves the header at once, so it cannot open the same page twice while
    // that page loads. The next page's sButton decides whether it returns.
    m_env.web->Views().RemoveFromParent(sender);
    if (sender == ButtonView(HeaderButton::kEdit)) m_env.web->Views().RemoveFromParent(m_editLabel);
}

// Replaces the whole stack by this address, so there is no way back to the earlier pages. OpenPage
// below keeps them.
void CommunityScreen::OpenRootPage(const std::string& url) {
    if (!m_isInOVive) return;
    m_address = url;
    GotoUrlAddress(true);
}

void CommunityScreen::OpenPage(const std::string& url) {
    if (!m_isInOVive) return;
    m_address = url;
    GotoUrlAddress(false);
}

void CommunityScreen::QuitOVIVE() {
    ReleaseAllObjectsFromSuperview();
}

// Takes the screen down from any state, also when it was not started. Pages go first, then views
// and timers, then the root; the worker is stopped last, and the trace steps name the order
// reached.
void CommunityScreen::ReleaseAllObjectsFromSuperview() {
    const auto trace = [this](const char* step) {
        if (m_env.traceTearDown) m_env.traceTearDown(step);
    };
    platform::ViewTree* views = m_env.web != nullptr ? &m_env.web->Views() : nullptr;
    // Zeroing the id makes a second call harmless: the close button is destroyed by itself and
    // then met again in the loop over all buttons.
    const auto destroy = [views](ViewId& view) {
        if (views != nullptr && view != 0) views->Destroy(view);
        view = 0;
    };
    // Every page of the stack stops and leaves the screen.
    if (!m_pages.empty()) {
        std::fprintf(stderr, "%d \n", static_cast<int>(m_pages.size()));
        for (Page& page : m_pages) {
            // Cut before the stop, so no load event arrives for a screen that is half gone.
            page.view->SetDelegate(nullptr);
            page.view->Stop();
            destroy(page.node);
        }
        m_pages.clear();
        trace("pages");
    }
    for (TabViews& tab : m_tabs) destroy(tab.mark);
    trace("tab marks");
    destroy(m_buttons[static_cast<int>(HeaderButton::kClose)]);
    trace("close button");
    for (TabViews& tab : m_tabs) {
        destroy(tab.badgePicture);
        destroy(tab.badge);
        tab.count = 0;
    }
    trace("badges");
    m_saveFileName.clear();
    destroy(m_blank);
    trace("loading background");
    for (ViewId* view : {&m_header, &m_headerBar, &m_footer, &m_title, &m_content, &m_back, &m_selected})
        destroy(*view);
    for (TabViews& tab : m_tabs) {
        destroy(tab.icon);
        destroy(tab.button);
        destroy(tab.caption);
    }
    for (ViewId& button : m_buttons) destroy(button);
    for (ViewId* view : {&m_editLabel, &m_backLabel, &m_spinner, &m_holder}) destroy(*view);
    trace("frame");
    m_titles.clear();
    // Ids and pictures of the destroyed frame must not reach the next start, where ShowPressed
    // would look them up.
    m_pressed = 0;
    m_pictures.clear();
    m_interactOpen = false;
    m_quitAsked = false;
    // The timers call methods of this screen that use its views, so they end before the root goes.
    // This also runs inside a timer's own callback, when MainLoopTick or ConnectionCheck closes
    // the screen.
    if (m_env.web != nullptr) {
        m_env.web->Timers().Invalidate(m_connectionTimer);
        m_env.web->Timers().Invalidate(m_tick);
        m_env.web->Timers().Invalidate(m_notConnectedTimer);
        m_env.web->Timers().Invalidate(m_activityNotificationTimer);
    }
    m_notConnectedTimer = 0;
    m_activityNotificationTimer = 0;
    m_connectionTimer = 0;
    m_tick = 0;
    trace("timers");
    if (m_env.web != nullptr && m_root != 0) {
        // The game stops showing the root and sending touches to it before the view is destroyed.
        m_env.web->HideOverGame(m_root);
        m_env.web->SetOverGameTouch(nullptr);
    }
    destroy(m_root);
    trace("root view");
    m_isInOVive = false;
    trace("isInOVive");
    if (m_env.state != nullptr) {
        // The worker is stopped while the screen is still registered; only then is the pointer
        // cleared, so it does not change under a running worker.
        m_env.state->StopWorker();
        m_env.state->SetScreen(nullptr);
        trace("worker joined");
    }
    // Gives the game back the orientation that Start found.
    if (m_env.setStatusBarOrientation) m_env.setStatusBarOrientation(m_orientationBefore);
    trace("status bar");
}

// Only queues the text under the lock; MainLoopTick shows it. Alerts queued before the next tick
// are all shown, in order.
void CommunityScreen::StartAlert(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_alertLock);
    m_alerts.push_back(text);
}

// Only sets a flag, so several calls before the next tick give one reload of the top page.
void CommunityScreen::ReloadPage() {
    m_reloadAsked.store(true);
}

void CommunityScreen::PhotoUploadEnded() {
    m_photoUploadEnded.store(true);
}

// Hides the edit button for the length of the upload, so it cannot be pressed until
// EndUploadingPhoto puts it back.
void CommunityScreen::StartUploadingPhoto() {
    if (!m_isInOVive) return;
    HideButton(HeaderButton::kEdit);
    m_env.web->Views().SetHidden(m_spinner, true);
    // A second call replaces the waiting timer, so at most one is pending.
    m_env.web->Timers().Invalidate(m_activityNotificationTimer);
    // Half a second later the spinner appears only if a page is still loading by then; the id is
    // cleared because a timer that runs once is used up.
    m_activityNotificationTimer = m_env.web->Timers().Schedule(0.5, false, [this] {
        m_activityNotificationTimer = 0;
        if (m_browserActivity) m_env.web->Views().SetHidden(m_spinner, false);
    });
}

void CommunityScreen::EndUploadingPhoto() {
    if (!m_isInOVive) return;
    m_env.web->Views().SetHidden(m_spinner, true);
    ShowButton(HeaderButton::kEdit);
}

// Does the work that was put off to the main thread. Closing comes first and ends the tick, since
// the pages and views used below no longer exist after it.
void CommunityScreen::MainLoopTick() {
    if (m_quitAsked) {
        m_quitAsked = false;
        QuitOVIVE();
        return;
    }
    // The exchange takes the request even when there is no page, so an old request does not reload
    // a page opened later.
    if (m_reloadAsked.exchange(false) && !m_pages.empty()) m_pages.back().view->Reload();
    if (m_photoUploadEnded.exchange(false)) EndUploadingPhoto();
    std::vector<std::string> alerts;
    {
        // The texts are swapped out and shown after the lock is released, so a worker queuing an
        // alert does not wait for the display, and showAlert may itself lead to StartAlert without
        // a deadlock.
        std::lock_guard<std::mutex> lock(m_alertLock);
        alerts.swap(m_alerts);
    }
    for (const std::string& alert : alerts)
        if (m_env.showAlert) m_env.showAlert(alert, CommunityText(2, m_language));
    SyncPageFrames();
}

// The web views are placed in screen coordinates, apart from the view tree, so they have to be
// copied from their nodes whenever those may have moved. Pages that are not attached have no place
// and are skipped.
void CommunityScreen::SyncPageFrames() {
    for (Page& page : m_pages)
        if (m_env.web->Views().Parent(page.node) != 0)
            page.view->SetFrame(m_env.web->Views().ScreenRect(page.node));
}

// Closes the screen if no page has come since the start. The timer repeats, but once
// m_connectionWasOk is set each later run ends at once. The alert comes after the teardown, so it
// does not lie over a dying screen.
void CommunityScreen::ConnectionCheck() {
    if (m_connectionWasOk) return;
    ReleaseAllObjectsFromSuperview();
    if (m_env.showAlert) m_env.showAlert(CommunityText(1, m_language), CommunityText(2, m_language));
}

// Reports a request that got no page within the interval. Setting m_isStillConnected makes the
// repeating timer quiet until ShouldStartLoad clears it again.
void CommunityScreen::NotConnectedCheck() {
    if (m_isStillConnected) return;
    // Once until the next request; the screen stays open.
    m_env.web->Views().SetHidden(m_spinner, true);
    m_isStillConnected = true;
    if (m_env.showAlert) m_env.showAlert(CommunityText(1, m_language), CommunityText(2, m_language));
}

// Decides about each request of a page. True lets it load in the same view; false means it is
// refused, handled here as a signal, or opened as a new page of the stack.
bool CommunityScreen::ShouldStartLoad(platform::WebView& view, const std::string& url,
                                      platform::NavigationType type) {
    // Pages are only http(s); "file:", "javascript:" and the like load and open nothing.
    if (!StartsWith(url, "https://") && !StartsWith(url, "http://")) return false;
    m_noBackground = false;
    // Each accepted request starts the wait anew, so the interval counts from the latest one.
    m_env.web->Timers().Invalidate(m_notConnectedTimer);
    m_notConnectedTimer =
        m_env.web->Timers().Schedule(kConnectionCheckSeconds, true, [this] { NotConnectedCheck(); });
    m_browserActivity = true;
    const ScreenLink link = ReadScreenLink(url, m_domain);
    if (link.noTransition) m_nTransition = 0;
    if (link.transitionLeft) m_nTransition = 2;
    // Kept until the linked page has loaded, when DidFinishLoad drops that many pages from under
    // it; a link such as this does not remove pages by itself.
    if (link.hasDelete) m_pagesToRemove = link.pagesToRemove;
    if (link.noBackground) {
        m_noBackground = true;
        m_nTransition = 0;
    }
    switch (link.signal) {
        case ScreenLink::kChoosePhoto:
        case ScreenLink::kUserCamera:
            // The avatar picker is a screen of its own.
            m_browserActivity = false;
            // No page is coming for this request, so the activity mark is cleared above and the
            // load refused; the sub-screen gets the whole address to read for itself.
            if (m_subScreens) m_subScreens(link.signal, url);
            return false;
        case ScreenLink::kUpload:
        case ScreenLink::kDownload:
            // The state object's worker moves the file; an empty name gets its "No file to upload".
            if (m_env.state != nullptr) {
                if (link.signal == ScreenLink::kUpload)
                    m_env.state->uploadSaveFile(m_saveFileName.c_str());
                else
                    m_env.state->downloadSaveFile(m_saveFileName.c_str());
            }
            m_browserActivity = false;
            return false;
        case ScreenLink::kLogout:
            if (IsTablet())
                OViveTabletCredentials::GetInstance().PageLogout();
            else
                OVivePhoneCredentials::GetInstance().PageLogout();
            // Logging out clears the account here but still needs its page, so it goes on to the
            // normal handling instead of returning.
            break;
        default:
            break;
    }
    // Until a page has loaded since the start the watch stays quiet.
    m_isStillConnected = !m_connectionWasOk;
    // Loads started by LoadUrl, redirects and the like stay in their view. A store address is also
    // given to the system's opener.
    if (type != platform::NavigationType::kLinkClicked) {
        for (const std::string& prefix : m_env.storePrefixes)
            if (!prefix.empty() && StartsWith(url, prefix.c_str())) m_env.web->Opener().Open(url);
        return true;
    }
    if (link.signal == ScreenLink::kInviteEmail || link.signal == ScreenLink::kEmailSearch ||
        link.signal == ScreenLink::kFacebookSearch) {
        // The mail screens open through the sub-screens' opener.
        m_isStillConnected = true;
        // Nothing will finish loading after this, so both the wait for a connection and the
        // activity mark are ended by hand.
        m_browserActivity = false;
        if (m_subScreens) m_subScreens(link.signal, url);
        return false;
    }
    // A followed link becomes a new page over this one.
    if (m_pages.empty() || m_pages.back().view.get() != &view) return false;
    m_address = url;
    // The page that asked stays on the stack with its content, because its own load is refused;
    // `reset` is false, so the view passed in is not destroyed during its own callback.
    GotoUrlAddress(false);
    return false;
}

// Brings the loaded page to the screen and rebuilds the header for it. Only the top page counts;
// the finish of any other view is ignored.
void CommunityScreen::DidFinishLoad(platform::WebView& view) {
    if (m_pages.empty() || m_pages.back().view.get() != &view) return;
    platform::ViewTree& views = m_env.web->Views();
    // From now on ConnectionCheck leaves the screen open, and a missing page leads to an alert
    // only.
    m_connectionWasOk = true;
    m_isStillConnected = true;
    m_browserActivity = false;
    views.SetHidden(m_spinner, true);
    HideBlank();
    Page& top = m_pages.back();
    views.AddSubview(m_content, top.node);
    // Set again because the tablet may have been turned after the page was made.
    views.SetFrame(top.node, PageFrame());
    top.view->SetHidden(false);
    // The pages under it no longer show; the ones the link asked to drop go.
    for (std::size_t i = 0; i + 1 < m_pages.size(); ++i) m_pages[i].view->SetHidden(true);
    // Removes from just under the top, with one title for each page. For pages A, B, C, titles A,
    // B and one page to remove, B goes and A, C with title A remain, so back leads to A. The top
    // page is not removed, however large the number.
    while (m_pagesToRemove > 0 && m_pages.size() >= 2) {
        Page& under = m_pages[m_pages.size() - 2];
        under.view->SetDelegate(nullptr);
        views.Destroy(under.node);
        m_pages.erase(m_pages.end() - 2);
        if (!m_titles.empty()) m_titles.pop_back();
        --m_pagesToRemove;
    }
    m_pagesToRemove = 0;
    SetHeaderTitle(view.EvaluateScript("document.title"));
    // The close button survives once, after the start or a press of home; the flag is cleared
    // below, so on the next page the script alone decides.
    HideHeaderButtons(m_showCloseButton);
    ShowHeaderButtons(view.EvaluateScript("sButton"));
    m_showCloseButton = false;
    ReadPageValues(view);
    // The last title is the page directly underneath, where the back button leads. It is read
    // after the removal above, so a dropped page's title does not show.
    if (!m_titles.empty()) views.SetText(m_backLabel, m_titles.back());
    ShowBackButton(!m_titles.empty());
    SyncPageFrames();
}

// Ends only the spinner. The blank stays, and m_isStillConnected is left as it was, so the
// connection checks are what tells the player and, before the first page, closes the screen.
void CommunityScreen::DidFail(platform::WebView& view, const platform::WebError&) {
    if (m_pages.empty() || m_pages.back().view.get() != &view) return;
    m_browserActivity = false;
    m_env.web->Views().SetHidden(m_spinner, true);
}

// Maps the names used by Press and Touch to views. An unknown name, or a button that is not built,
// gives 0.
ViewId CommunityScreen::Element(const std::string& name) const {
    for (int tab = 0; tab < kTabs; ++tab)
        if (name == kTabNames[tab]) return m_tabs[tab].button;
    if (name == "close") return ButtonView(HeaderButton::kClose);
    if (name == "back") return m_back;
    if (name == "edit") return ButtonView(HeaderButton::kEdit);
    if (name == "add") return ButtonView(HeaderButton::kAddFriends);
    if (name == "info") return ButtonView(HeaderButton::kInfo);
    if (name == "message") return ButtonView(HeaderButton::kNewMessage);
    if (name == "interact") return ButtonView(HeaderButton::kInteract);
    if (name == "recommend") return ButtonView(HeaderButton::kRecommend);
    return 0;
}

// Presses an element by name as a finger would: it must be attached and visible, so a button the
// current page does not show returns false. True means the action was started, not that a page
// opened.
bool CommunityScreen::Press(const std::string& name) {
    if (!m_isInOVive) return false;
    const ViewId view = Element(name);
    if (view == 0 || !m_env.web->Views().IsVisible(view) || m_env.web->Views().Parent(view) == 0)
        return false;
    for (int tab = 0; tab < kTabs; ++tab)
        if (view == m_tabs[tab].button) {
            FooterAction(tab);
            return true;
        }
    if (view == ButtonView(HeaderButton::kClose)) {
        // Destroys the frame at once; after this only the return may follow, and the view id is
        // dead.
        QuitOVIVE();
    } else if (view == m_back) {
        GoBack();
    } else {
        OpenLink(view);
    }
    return true;
}

// Returns true for every touch on the holder, even where nothing can be pressed, so the game below
// does not get it; touches outside the holder are left to others. The action happens when the
// touch ends, at the place where it ends.
bool CommunityScreen::Touch(platform::Point point, bool ended) {
    if (!m_isInOVive || m_root == 0) return false;
    platform::ViewTree& views = m_env.web->Views();
    const auto inside = [&views, point](ViewId view) {
        const Rect r = views.ScreenRect(view);
        // The left and top edges belong to the view, the right and bottom ones do not, so a point
        // on a shared edge hits only one of two neighbours.
        return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
    };
    if (!inside(m_holder)) return false;
    if (!ended) {
        // A header button under a touch going down shows its pressed picture until the touch ends.
        for (const char* name : {"close", "edit", "add", "message", "info", "back"}) {
            const ViewId view = Element(name);
            if (view != 0 && views.Parent(view) != 0 && views.IsVisible(view) && inside(view)) {
                ShowPressed(view);
                break;
            }
        }
        return true;
    }
    ShowPressed(0);
    // The header's buttons lie over the title, the tabs over the footer.
    static const char* const kOrder[] = {"close", "edit", "add",  "message", "interact", "recommend",
                                         "info",  "back", "home", "inbox",   "friends",  "games"};
    // Starts at 1 because home has no badge. Badges are tried before the named elements, and a
    // count of 0 means that there is none to hit.
    for (int tab = 1; tab < kTabs; ++tab) {
        // A badge's touch is its own tab's.
        const ViewId badge = m_tabs[tab].badgePicture;
        if (badge != 0 && m_tabs[tab].count != 0 && views.IsVisible(badge) && inside(badge)) {
            FooterAction(tab);
            return true;
        }
    }
    for (const char* name : kOrder) {
        const ViewId view = Element(name);
        if (view != 0 && views.Parent(view) != 0 && views.IsVisible(view) && inside(view)) {
            Press(name);
            // Ends the search after one hit, as the press may have closed the screen or changed
            // the header under the remaining names.
            break;
        }
    }
    return true;
}

}  // namespace ovlive2
