/*
 * Runs the options window: five tabbed pages for connections, notifications, sounds and languages,
 * the about text and help. Show quiets the game and prepares the layout, SetPage then decides
 * which elements are visible, and Update moves only the current page's list. Touches go to the
 * base window's buttons first, then to tabs, sliders and lists; row clicks and layout buttons both
 * end in OnButtonClicked. Outside systems are reached through the session's services. OnClose
 * brings the sound back and carries out a login or reload left pending when there is no town map.
 */
#include "game/gui/InGameMenuGui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/ScrollBar.h"
#include "game/input/SoundMgr.h"
#include "game/input/TouchManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

namespace w = layout_word;

// Page-0 tracking codes.
constexpr int kConnectPageCode = 13447, kNotificationsPageCode = 13448, kFreeRubiesCode = 13449,
              kCustomerCareCode = 26439, kFacebookCode = 19579, kCommunityCode = 19580, kPrivacyCode = 55904;
constexpr int kFreeCashQuestKind = 25;
constexpr int kNoInternetPopupType = 2;
constexpr float kTabletAspect = 1.4f;
// Two characters, a backslash and an n, as they stand in the text table; this is not a line feed.
constexpr const char* kAboutSeparator = "\\n";

// One background per row slot, indexed by the row constants. The last slot differs because the
// share row has its own art.
std::array<int, 6> DefaultRowBackgrounds() {
    using G = CInGameMenuGui;
    return {G::kRowBackground, G::kRowBackground, G::kRowBackground,
            G::kRowBackground, G::kRowBackground, G::kShareBackground};
}

// The pieces between the separators, the last one always included.
std::vector<std::string> SplitExact(const std::string& text, const std::string& separator) {
    // Searching for "," in "a,b," gives "a", "b" and "". An empty text gives one empty piece, so
    // the result is never empty. The separator must not be empty, or the search would find it at
    // `start` forever.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

// Static, so the pressed look is shared by the whole class and not kept per window;
// ResetRowBackgrounds puts it back.
std::array<int, 6> CInGameMenuGui::s_rowBackgrounds = DefaultRowBackgrounds();

CInGameMenuGui::CInGameMenuGui() : CGui(kLayout, true, true, true, 5) {
    SetOwnership(WindowOwnership::kOwner);
    SetCoversScreen(true);
    // The texts and help items come before SetupLists, which takes its row counts from them, and
    // the list objects must exist before it sets them up.
    BuildAboutText();
    BuildHelpItems();
    m_connectList = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, kListPixelsPerItem);
    m_aboutList = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, kListPixelsPerItem);
    m_helpList = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, kListPixelsPerItem);
    SetupLists();
    CreateScrollBars();
    m_spinner = std::make_unique<SpritePlayer>(kesto::String(kSpinnerFile), 0.0f, 0.0f);
    m_spinner->SetAnim(0, true);
}

CInGameMenuGui::~CInGameMenuGui() = default;

Session& CInGameMenuGui::GetSession() const {
    // Without a window stack the null session answers, so Services() always has an object to
    // return, also while the constructor runs.
    return GUIStack::HasInstance() ? GUIStack::GetInstance()->GetSession() : NullSession();
}

IOptionsServices& CInGameMenuGui::Services() const {
    return GetSession().optionsServices;
}

std::string CInGameMenuGui::Text(const std::string& key) const {
    const StringMgr* texts = StringMgr::GetInstance();
    // Without the string manager each text is empty, and the window is built all the same.
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

bool CInGameMenuGui::IsChinese() const {
    return Services().IsChinese();
}

bool CInGameMenuGui::IsCoppaLimited() const {
    return GetSession().coppaAccessor.IsCoppaLimited();
}

bool CInGameMenuGui::IsTablet() const {
    const LayoutScreen& screen = LayoutScreen::Current();
    // 1024x768 has an aspect of 1.33 and counts as a tablet, 960x640 with 1.5 as a phone. A wide
    // screen is never a tablet, and the height test guards the division.
    return !screen.wide && screen.height > 0.0f && screen.width / screen.height < kTabletAspect;
}

// Picks one of three layout elements by screen class. The arguments go phone, tablet, wide, while
// the layout's own numbers need not rise in that order: the about list passes 186, 188, 187.
int CInGameMenuGui::ScreenClassElement(int phone, int tablet, int wide) const {
    if (LayoutScreen::Current().wide) return wide;
    return IsTablet() ? tablet : phone;
}

void CInGameMenuGui::Track(int code) {
    GetSession().popupServices.SendTrackingEvent(kNavigationEvent, {code, GetTrackingLevelValue()});
}

void CInGameMenuGui::PlaySound(const char* name) const {
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

void CInGameMenuGui::ShowNoInternetPopup() {
    // Checked before the popup is made, because without a stack nobody would take ownership of it
    // and delete it.
    if (!GUIStack::HasInstance()) return;
    GUIStack* stack = GUIStack::GetInstance();
    auto* popup = new CPortraitPopupGui(stack->GetSession(), kNoInternetPopupType, nullptr, nullptr,
                                        Text("STR_POP_NO_INTERNET_TITLE"), Text("STR_ERROR_NO_INTERNET"),
                                        Text("STR_BUT_OK"), std::string());
    // The stack's: deleted once it closes.
    popup->SetOwnership(WindowOwnership::kStack);
    stack->AddGui(popup);
}

// ---- building ---------------------------------------------------------------

void CInGameMenuGui::BuildAboutText() {
    // The list mixes text keys with finished strings: the loop below looks up the entries that
    // contain "STR_" and takes the version strings as they are.
    std::vector<std::string> items = {"STR_ABOUT_START", "STR_ABOUT_VERSION", Services().GetGameVersion(),
                                      "STR_ABOUT_CONTENT_VERSION", Services().GetGameVersion()};
    for (int i = 1; i <= kAboutNumberedKeys; ++i) {
        char key[24];
        // Three digits with leading zeros: 7 becomes STR_ABOUT_007.
        std::snprintf(key, sizeof key, "STR_ABOUT_%03d", i);
        items.emplace_back(key);
    }
    items.emplace_back("STR_ABOUT_END");
    m_aboutLines.clear();
    for (const std::string& item : items) {
        if (item.find("STR_") == std::string::npos) {
            m_aboutLines.push_back(item);
            continue;
        }
        // SplitExact returns copies, so the pieces outlive the temporary text they were cut from
        // and can be moved into the lines.
        for (std::string& piece : SplitExact(Text(item), kAboutSeparator))
            m_aboutLines.push_back(std::move(piece));
    }
    // These blank rows lengthen the list, so the text scrolls on past its last line before
    // UpdateAboutScroll returns it to the top.
    for (int i = 0; i < kAboutTrailingLines; ++i) m_aboutLines.emplace_back("\n ");
    m_aboutEndDelayMs = 100;
}

void CInGameMenuGui::BuildHelpItems() {
    std::vector<HelpEntry> entries = Services().GetHelpEntries();
    // Equal orders are settled by id, since std::sort does not keep the order of equal elements
    // and the rows could otherwise come out differently.
    std::sort(entries.begin(), entries.end(), [](const HelpEntry& a, const HelpEntry& b) {
        return a.order != b.order ? a.order < b.order : a.id < b.id;
    });
    m_helpItems.clear();
    for (HelpEntry& entry : entries) {
        HelpItem item;
        item.picture = std::make_unique<SpritePlayer>(kesto::String(entry.spriteFolder.c_str()),
                                                      kesto::String(entry.spriteFile.c_str()), 0.0f, 0.0f);
        // A text that is not a number gives animation 0, and a negative one is raised to 0 below.
        const int animation = std::atoi(entry.animation.c_str());
        item.picture->SetFrameFromAnim(std::max(animation, 0), 0);
        // The entry is moved last, since the picture and the animation number are read from its
        // strings above.
        item.entry = std::move(entry);
        m_helpItems.push_back(std::move(item));
    }
}

void CInGameMenuGui::SetupLists() {
    GUILayout* layout = GetLayout();
    // Row 4, the share row, exists only outside the Chinese setup. Choosing a language runs this
    // method again, so the count can change while the window is open.
    m_connectRows = IsChinese() ? 4 : 5;
    m_connectList->Setup(true, 1, m_connectRows, kLayout, ScreenClassElement(83, 84, 85), kRowPitch0,
                         kRowPitch1, false);
    m_connectList->ScrollToItem(0);
    m_connectList->SetOnItemClicked([this](int row, Point pos) { OnConnectRowClicked(row, pos); });
    m_connectList->SetOnItemPressed([this](int row, Point pos) { OnConnectRowPressed(row, pos); });
    // A press darkens a row through the shared backgrounds; both the release and the start of a
    // scroll restore them, so a row does not stay dark when a press turns into a scroll.
    m_connectList->SetOnRelease([this](int, Point) { ResetRowBackgrounds(); });
    m_connectList->SetOnScrollStart([this] { ResetRowBackgrounds(); });
    m_connectList->SetOnScrollStopped([this](int) { UpdateScrollBarPositions(); });
    // When all the rows fit, Update leaves this list and the scroll bars alone on the connect
    // page.
    m_connectListScrollable = m_connectList->GetVisibleItemCount() < m_connectRows;

    // The row count is taken from m_aboutLines, so the about text has to be rebuilt before this
    // runs. There is one row more than there are lines.
    m_aboutList->Setup(true, 1, static_cast<int>(m_aboutLines.size()) + 1, kLayout,
                       ScreenClassElement(186, 188, 187), kAboutPitch0, kAboutPitch1, false);
    m_aboutList->ScrollToItem(0);

    const float screenHeight = LayoutScreen::Current().height;
    if (layout != nullptr) {
        // Back to the loaded value before the shift below. SetupLists runs again after a language
        // change, and without the reset a second run would shift by 100 in place of 50.
        layout->ResetElement(kHelpPitch1);
        if (screenHeight < 640.0f && Services().IsJapaneseOrKorean())
            layout->SetWord(kHelpPitch1, kLayoutWordY, layout->GetWord(kHelpPitch1, kLayoutWordY) + 50);
    }
    // There are one or two rows more than help items, so a row number has to be checked against
    // m_helpItems before it is used as an index there.
    m_helpRows = static_cast<int>(m_helpItems.size()) + (screenHeight < 640.0f ? 2 : 1);
    m_helpList->Setup(true, 1, m_helpRows, kLayout, ScreenClassElement(199, 201, 200), kHelpPitch0,
                      kHelpPitch1, false);
    m_helpList->ScrollToItem(0);
    m_helpList->SetOnScrollStopped([this](int) { UpdateScrollBarPositions(); });
}

void CInGameMenuGui::CreateScrollBars() {
    GUILayout* layout = GetLayout();
    m_barLengthElement = kBarLength;
    if (IsTablet() && layout != nullptr) {
        m_barLengthElement = kBarLengthTablet;
        // On a tablet the pieces of both scroll bars, 207 to 212, move to the column of the
        // tablet's length element.
        const int x = layout->GetWord(kBarLengthTablet, kLayoutWordX);
        for (int e = 207; e <= 212; ++e) layout->SetWord(e, kLayoutWordX, x);
    }
    const float barHeight =
        layout != nullptr ? layout->GetWord(m_barLengthElement, w::kBoxHeight) * layout->GetScale() : 0.0f;
    m_scrollBar1 =
        std::make_shared<CWScrollBar>(false, kLayout, 207, 208, 209, m_barLengthElement, barHeight, true);
    // The length of 100 is only a start value: UpdateScrollBarSize sets the real one when the
    // connect or help page opens.
    m_scrollBar2 =
        std::make_shared<CWScrollBar>(false, kLayout, 210, 211, 212, m_barLengthElement, 100.0f, true);
}

// ---- showing ----------------------------------------------------------------

void CInGameMenuGui::Show() {
    // Forgets a login begun in an earlier showing, so that OnClose acts only on one started since
    // this call.
    m_pendingLoginNetwork = 0;
    IOptionsServices& services = Services();
    if (services.HasTownMap()) {
        services.HideMapEffects();
        if (services.IsTownMinigameRunning()) services.PauseTownMinigame();
    }
    // The highlight is read before the base Show and put back after it, so it survives whatever
    // that call does to the flag. The saved copy lets SetPage restore it each time the connect
    // page returns.
    const bool highlight = IsHighlightOn();
    CGui::Show();
    SetTutorialHighlightFlag(highlight, false);
    m_savedTutorialHighlight = highlight;
    services.PauseMusic(0.4f);
    // The sound stays paused while the window is open, apart from the short music preview of the
    // volume slider; OnClose resumes it.
    services.PauseEffects();
    m_musicPreviewMs = 0;
    PlaySound(kOpenSound);
    // Has to come before PrepareLayout, which opens the page with the languages when the marker is
    // set. OnClose clears the marker, so the next showing starts on the connect page again.
    if (services.TakeNewLanguagePack()) m_languageMarker = true;
    PrepareLayout();
    if (GUILayout* layout = GetLayout()) layout->SetButtonVisible(kHiddenZone, false);
    RefreshLogins();
    m_aboutList->ScrollToItem(0);
    m_helpList->ScrollToItem(0);
}

void CInGameMenuGui::PrepareLayout() {
    GUILayout* layout = GetLayout();
    if (layout != nullptr) {
        // Elements 0, 1 and 2 are the phone, wide and tablet frames; exactly one of them is shown.
        const int frame = IsTablet() ? 2 : (LayoutScreen::Current().wide ? 1 : 0);
        for (int f = 0; f < 3; ++f) layout->SetElementShown(f, f == frame);
    }
    m_pressedTab = -1;
    m_draggedSlider = -1;
    // Works out the touch area of both sliders in screen pixels, stored as left, top, right and
    // bottom. Without a layout the area stays all zero, and SetVolumeFromSlider then reads a width
    // of 0.
    for (int slider = 0; slider < 2; ++slider) {
        const int track = slider == 0 ? kMusicTrack : kEffectsTrack;
        std::array<float, 4>& rect = m_sliderRects[slider];
        rect = {};
        if (layout == nullptr || !GUIMgr::GetInstance()) continue;
        float box[4];
        if (layout->GetType(track) == kLayoutFrame && layout->GetElementRect(track, box)) {
            // A framed track is stretched over its box, so the box is the slider,
            // not the art's own size.
            const float grow = 0.35f * box[3];
            // GetElementRect gives x, y, width and height, while the slider keeps edges. The area
            // grows by 35% of the height above and below: a box at y 100 and 40 high takes touches
            // from 86 to 154.
            rect = {box[0], box[1] - grow, box[0] + box[2], box[1] + box[3] + grow};
            continue;
        }
        ILayoutCanvas& canvas = GUIMgr::GetInstance()->GetCanvas();
        const int slot = layout->GetElementSpriteSlot(kMusicTrack);
        kesto::core::Rectf bounds = canvas.GetFrameModuleBounds(slot, layout->GetElementFrame(kMusicTrack));
        // A track without art is measured as a bar of kTrackWidth x kTrackHeight.
        if (bounds.max.x <= bounds.min.x)
            bounds =
                kesto::core::Rectf(-kTrackWidth / 2, -kTrackHeight / 2, kTrackWidth / 2, kTrackHeight / 2);
        float b[4] = {bounds.min.x, bounds.min.y, bounds.max.x, bounds.max.y};
        if (canvas.IsHalfScaleSprite(slot))
            for (float& v : b) v *= 0.5f;
        const float height = b[3] - b[1];
        b[1] -= 0.35f * height;
        b[3] += 0.35f * height;
        // The art's bounds are relative to the element's position, so they are moved there in
        // layout units first and scaled to the screen as a whole afterwards.
        const float dx = layout->GetOffsetX() + layout->GetWord(track, kLayoutWordX);
        const float dy = layout->GetOffsetY() + layout->GetWord(track, kLayoutWordY);
        float out[4];
        layout->ScaleRectToScreen(b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy, layout->GetElementAnchor(track),
                                  out);
        rect = {out[0], out[1], out[2], out[3]};
    }
    SetPage(m_languageMarker ? kSounds : kConnect, true);
}

void CInGameMenuGui::SetPage(int page, bool fromUser) {
    GUILayout* layout = GetLayout();
    // Each page starts with all page elements hidden and shows just its own, so nothing of the
    // page before can remain.
    if (layout != nullptr)
        for (int e = kFirstPageElement; e <= kLastPageElement; ++e) layout->SetElementShown(e, false);
    // Set before the switch, because SetLanguageButtonSelected and UpdateScrollBarSize read the
    // current page from this member.
    m_page = page;
    // The highlight belongs to the connect page; its case below turns it on again from the saved
    // flag.
    SetTutorialHighlightFlag(false, false);
    IOptionsServices& services = Services();
    switch (page) {
        case kConnect:
            SetTutorialHighlightFlag(m_savedTutorialHighlight, false);
            Track(kConnectPageCode);
            UpdateScrollBarSize();
            break;
        case kNotifications:
            // False when an option was just toggled and the page is only refreshed, which must not
            // count as another visit.
            if (fromUser) Track(kNotificationsPageCode);
            for (int option = 0; option < kOptionCount; ++option) {
                const bool on = services.IsOptionEnabled(option);
                // The on and off zones of the options alternate, hence the step of two; one zone
                // of each pair is shown.
                if (layout != nullptr)
                    layout->SetElementShown(on ? kOptionOnZone + 2 * option : kOptionOffZone + 2 * option,
                                            true);
            }
            break;
        case kSounds:
            if (layout != nullptr) {
                layout->SetElementShown(kMusicTrack, true);
                layout->SetElementShown(kEffectsTrack, true);
                for (int l = 0; l < kLanguageCount; ++l) layout->SetElementShown(kFirstLanguage + l, true);
            }
            for (int l = 0; l < kLanguageCount; ++l)
                SetLanguageButtonSelected(kFirstLanguage + l, l == services.GetLanguage());
            break;
        case kAbout:
            m_aboutList->ScrollToItem(0);
            break;
        case kHelp:
            m_helpList->ScrollToItem(0);
            UpdateScrollBarSize();
            break;
        default:
            break;
    }
    if (layout != nullptr) {
        // Runs for every page, so a button held during the change does not stay pressed on the new
        // page.
        layout->ResetPressedButtons();
        const bool cash = services.IsCashButtonVisible();
        layout->SetElementEnabled(kFreeRubiesZone, cash ? 1 : 0);
        layout->SetButtonVisible(kFreeRubiesZone, cash);
        layout->SetButtonVisible(kHiddenZone, false);
    }
}

void CInGameMenuGui::SetLanguageButtonSelected(int element, bool selected) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // The reset makes this repeatable. The swap below exchanges the current ids, so marking an
    // already selected button again without it would turn it back to its normal look.
    layout->ResetElement(element);
    // Only the sprite words come back from the loaded copy: the shown flag stays.
    if (selected) {
        const int normal = layout->GetWord(element, w::kZoneNormalId);
        layout->SetWord(element, w::kZoneNormalId, layout->GetWord(element, w::kZonePressedId));
        layout->SetWord(element, w::kZonePressedId, normal);
    }
    layout->SetElementShown(element, m_page == kSounds);
    if (layout->IsElementEnabled(element)) layout->SetButtonPressed(element, false);
}

void CInGameMenuGui::RefreshLogins() {
    // The rows and buttons work from these copies; Update renews them each frame while the connect
    // page is open.
    const ISocialNetworks& networks = GetSession().socialNetworks;
    m_facebookLoggedIn = networks.IsLoggedIn(kSocialFacebook);
    m_communityLoggedIn = networks.IsLoggedIn(kSocialCommunity);
    m_weiboLoggedIn = networks.IsLoggedIn(kSocialSinaWeibo);
}

void CInGameMenuGui::OnClose() {
    CGui::OnClose();
    GetSession().adBanner.HideBanner();
    m_languageMarker = false;
    IOptionsServices& services = Services();
    if (services.HasTownMap()) {
        if (services.IsTownMinigameRunning()) {
            services.ResumeMusic(0.6f);
            services.ResumeEffects();
        }
        services.RestartTownSound();
        services.ResumeMusic(0.6f);
    } else {
        // Only without a town map. A login started in the window comes before a logout, so the
        // world is not reloaded when both have happened.
        if (m_pendingLoginNetwork != 0) {
            services.RequestOnlineLogin(m_pendingLoginNetwork);
        } else if (m_logoutPending) {
            services.ReloadWorld();
        }
        services.ResumeMusic(0.6f);
    }
    m_savedTutorialHighlight = false;
}

// ---- per frame --------------------------------------------------------------

void CInGameMenuGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_spinner->Update(elapsedMs);
    IOptionsServices& services = Services();
    if (m_musicPreviewMs > 0) {
        m_musicPreviewMs -= elapsedMs;
        if (m_musicPreviewMs <= 0) {
            // Zero means that no preview runs, so the music is paused once when the time is up and
            // not again on later frames.
            m_musicPreviewMs = 0;
            services.PauseMusic(0.4f);
        }
    }
    if (m_page == kConnect && m_connectListScrollable) {
        // The list moves first and the bars follow in the same frame. The help page below keeps
        // the same order.
        m_connectList->Update(elapsedMs);
        m_scrollBar1->Update();
        m_scrollBar2->Update();
    } else if (m_page == kHelp) {
        m_helpList->Update(elapsedMs);
        m_scrollBar1->Update();
        m_scrollBar2->Update();
        for (HelpItem& item : m_helpItems) item.picture->Update(elapsedMs);
    } else if (m_page == kAbout) {
        UpdateAboutScroll(elapsedMs);
    }
    if (GUILayout* layout = GetLayout()) {
        // Asked again each frame, because the button may have to appear or vanish while the window
        // is open. SetPage does the same so that a new page is right at once.
        const bool cash = services.IsCashButtonVisible();
        layout->SetElementEnabled(kFreeRubiesZone, cash ? 1 : 0);
        layout->SetButtonVisible(kFreeRubiesZone, cash);
    }
    if (m_page == kConnect) RefreshLogins();
    // The list may have scrolled in this frame, so the highlight is placed after the lists have
    // moved.
    UpdateTutorialHighlightRect();
}

// Scrolls the about text by itself. A touch holds it still for kAboutPauseMs, and once it has
// reached its end and a short delay is over it starts again from the top.
void CInGameMenuGui::UpdateAboutScroll(int elapsedMs) {
    GUILayout* layout = GetLayout();
    const int clip = ScreenClassElement(190, 192, 191);
    if (layout != nullptr && TouchManager::GetInstance() != nullptr) {
        const float x = layout->GetWord(clip, kLayoutWordX), y = layout->GetWord(clip, kLayoutWordY);
        const kesto::core::TRect<float> rect(x, y, x + layout->GetWord(clip, w::kBoxWidth),
                                             y + layout->GetWord(clip, w::kBoxHeight));
        // Renewed on each frame with a finger on the text, so the countdown begins only after the
        // finger has left.
        if (TouchManager::GetInstance()->FindTouchInRect(rect, -1) != nullptr) m_aboutPauseMs = kAboutPauseMs;
    }
    m_aboutPauseMs = std::max(m_aboutPauseMs - elapsedMs, 0);
    float before = 0.0f;
    if (m_aboutPauseMs == 0) {
        before = m_aboutList->GetItemOffset(0).y;
        // A slow drag upwards of 0.0005 rows a millisecond (the list drags in pixels).
        m_aboutList->ScrollBy(0.0f, -0.0005f * static_cast<float>(elapsedMs) * kListPixelsPerItem);
    }
    m_aboutList->Update(elapsedMs);
    // On its last row the drag only meets the wheel's spring, which keeps the
    // text trembling by a little more than the still threshold: that is the end too.
    CScrollWheel& wheel = m_aboutList->GetWheel();
    // The position falls as the text moves up, so the end of the list is the wheel's minimum.
    const bool atLastRow = wheel.GetPosition() <= wheel.GetMinimum();
    if (m_aboutPauseMs == 0 &&
        (atLastRow || std::fabs(m_aboutList->GetItemOffset(0).y - before) <= 0.0005f)) {
        // Counts down only while the text is at its end or has not moved. With the delay at 100,
        // frames of 20 ms give five such frames before the jump to the top.
        m_aboutEndDelayMs = std::max(m_aboutEndDelayMs - elapsedMs, 0);
        if (m_aboutEndDelayMs == 0) {
            m_aboutList->ScrollToItem(0);
            // The delay is loaded for the next round here; the first round uses the 100 ms set by
            // BuildAboutText.
            m_aboutEndDelayMs = Services().GetLanguage() == kKoreanLanguage ? 2000 : 100;
        }
    }
}

void CInGameMenuGui::UpdateScrollBarSize() {
    // The two scrollable pages share one pair of bars. Any page other than help counts as the
    // connect list here.
    GUIScrollArea& list = m_page == kHelp ? *m_helpList : *m_connectList;
    const int rows = m_page == kHelp ? m_helpRows : m_connectRows;
    GUILayout* layout = GetLayout();
    if (layout != nullptr && rows > 0) {
        const float bar = layout->GetWord(m_barLengthElement, w::kBoxHeight) * layout->GetScale();
        // The thumb takes the visible share of the rows: with a bar of 300 and 3 of 5 rows visible
        // it is 180 long.
        m_scrollBar2->SetThumbLength(bar * static_cast<float>(list.GetVisibleItemCount()) /
                                     static_cast<float>(rows));
    }
    UpdateScrollBarPositions();
}

void CInGameMenuGui::UpdateScrollBarPositions() {
    GUIScrollArea& list = m_page == kHelp ? *m_helpList : *m_connectList;
    const float range = list.GetMaxOffset();
    m_scrollBar1->SetPosition(0.0f);
    // A list that does not scroll has its bar at the start.
    m_scrollBar2->SetPosition(range > 0.0f ? std::min(std::max(-list.GetOffset(), 0.0f), range) / range
                                           : 0.0f);
}

void CInGameMenuGui::SetTutorialHighlight(bool on) {
    SetTutorialHighlightFlag(on, on);
    // Placed at once, so the highlight does not show at an old position until the next Update.
    if (on) UpdateTutorialHighlightRect();
}

void CInGameMenuGui::UpdateTutorialHighlightRect() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    float r[4];
    if (!layout->GetElementRect(kRowHit, r)) return;
    // The highlight follows row 1 of the connect list as it scrolls.
    float dy = m_connectList->GetItemOffset(1).y;
    if (LayoutScreen::Current().width >= 2048.0f) dy *= 2.0f;
    // Passed as a centre and half sizes, not as a corner and full sizes.
    SetTutorialHighlightRect(r[0] + r[2] * 0.5f, r[1] + dy + r[3] * 0.5f, r[2] * 0.5f, r[3] * 0.5f);
}

// ---- touches ----------------------------------------------------------------

int CInGameMenuGui::HitTestTabs(Point pos) const {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return -1;
    float r[4];
    if (!layout->GetElementRect(kFirstTabRect, r)) return -1;
    // The layout is read for the first two tabs only; their distance gives the rest. With y words
    // of 100 and 180 and a scale of 0.5 the pitch is 40, so tab 3 begins 120 pixels below the
    // first.
    const float pitch = static_cast<float>(layout->GetWord(kSecondTabRect, kLayoutWordY) -
                                           layout->GetWord(kFirstTabRect, kLayoutWordY)) *
                        layout->GetScale();
    for (int tab = 0; tab < kPageCount; ++tab) {
        // Where two tabs touch, the shared edge goes to the upper one, since both ends are
        // inclusive and the first match wins.
        const float y = r[1] + pitch * tab;
        if (pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= y && pos.y <= y + r[3]) return tab;
    }
    return -1;
}

bool CInGameMenuGui::IsPointInElement(int element, Point pos) const {
    GUILayout* layout = GetLayout();
    float r[4];
    if (layout == nullptr || !layout->GetElementRect(element, r)) return false;
    return pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3];
}

bool CInGameMenuGui::IsInRowHit(int row, Point pos) {
    // The row's offset is in layout units: it moves the hit box before the
    // box is scaled to the screen, where the touch is.
    const Point o = m_connectList->GetItemOffset(row);
    GUILayout* layout = GetLayout();
    float r[4];
    // The share row has a hit box of its own; the other rows use the common one, moved by their
    // offset. Without a layout no row is hit.
    if (layout == nullptr || !layout->GetElementRect(row == 4 ? kShareRowHit : kRowHit, o.x, o.y, r))
        return false;
    return pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3];
}

TouchReceiver* CInGameMenuGui::OnTouchPress(int touch, Point pos) {
    // The base window goes first, so a button lying over a tab, slider or list gets the press.
    if (TouchReceiver* receiver = CGui::OnTouchPress(touch, pos)) return receiver;
    m_pressedTab = HitTestTabs(pos);
    if (m_pressedTab >= 0) return this;
    // A list may decline the press; the window then keeps it, so no press falls through to what
    // lies behind.
    auto pass = [&](GUIScrollArea& list) -> TouchReceiver* {
        TouchReceiver* receiver = list.OnTouchPress(touch, pos);
        return receiver != nullptr ? receiver : this;
    };
    if (m_page == kSounds) {
        // The loop stops at the first slider hit. The index stays set until the release or a
        // cancel, so a drag goes on even when the finger leaves the slider's area.
        for (int slider = 0; slider < 2 && m_draggedSlider < 0; ++slider) {
            const std::array<float, 4>& r = m_sliderRects[slider];
            if (pos.x >= r[0] && pos.x <= r[2] && pos.y >= r[1] && pos.y <= r[3]) m_draggedSlider = slider;
        }
        // The volume jumps to the touched point on the press already, without waiting for a drag.
        if (m_draggedSlider >= 0) SetVolumeFromSlider(pos.x);
        return this;
    }
    if (m_page == kConnect && IsPointInElement(ScreenClassElement(83, 84, 85), pos))
        return pass(*m_connectList);
    if (m_page == kAbout && IsPointInElement(ScreenClassElement(186, 188, 187), pos)) {
        m_aboutPauseMs = kAboutPauseMs;
        return pass(*m_aboutList);
    }
    if (m_page == kHelp && IsPointInElement(ScreenClassElement(199, 201, 200), pos)) return pass(*m_helpList);
    return this;
}

void CInGameMenuGui::OnTouchDrag(int touch, Point pos) {
    CGui::OnTouchDrag(touch, pos);
    // Leaving the pressed tab gives it up for good: sliding back does not arm it again, and
    // sliding onto another tab never selects that one.
    if (HitTestTabs(pos) != m_pressedTab) m_pressedTab = -1;
    if (m_draggedSlider >= 0) SetVolumeFromSlider(pos.x);
    if (m_pressedTab >= 0) return;
    if (m_page == kAbout && IsPointInElement(ScreenClassElement(186, 188, 187), pos)) {
        m_aboutList->OnTouchDrag(touch, pos);
        m_aboutPauseMs = kAboutPauseMs;
    } else if (m_page == kHelp && IsPointInElement(ScreenClassElement(199, 201, 200), pos)) {
        m_helpList->OnTouchDrag(touch, pos);
    }
}

void CInGameMenuGui::OnTouchRelease(int touch, Point pos) {
    CGui::OnTouchRelease(touch, pos);
    const int tab = HitTestTabs(pos);
    // A tab opens only when the press and the release are on the same one. The current page's tab
    // does nothing, so its page is neither rebuilt nor tracked again.
    if (tab == m_pressedTab && tab >= 0 && tab != m_page) {
        PlaySound(kClickSound);
        SetPage(tab, true);
    }
    m_pressedTab = -1;
    if (m_page == kAbout && IsPointInElement(ScreenClassElement(186, 188, 187), pos)) {
        m_aboutList->OnTouchRelease(touch, pos);
        m_aboutPauseMs = kAboutPauseMs;
    } else if (m_page == kHelp && IsPointInElement(ScreenClassElement(199, 201, 200), pos)) {
        m_helpList->OnTouchRelease(touch, pos);
    }
    if (m_draggedSlider >= 0) {
        SetVolumeFromSlider(pos.x);
        // Plays a sample at the effects volume just set. The music slider needs none, as the music
        // itself is heard during its preview.
        if (m_draggedSlider == 1) PlaySound(kOpenSound);
        m_draggedSlider = -1;
    }
}

void CInGameMenuGui::OnTouchCancel(int touch) {
    CGui::OnTouchCancel(touch);
    // A cancelled touch selects no tab and plays no sample, but a slider keeps the volume it had
    // reached.
    m_pressedTab = -1;
    m_draggedSlider = -1;
    m_helpList->OnTouchCancel(touch);
    m_aboutList->OnTouchCancel(touch);
}

bool CInGameMenuGui::OnKeyRelease(int key) {
    // The menu key, and the back key as every window's close button.
    if (key == 82 || key == 4) {
        // Goes the way of the close button, so the keys also play the closing sound and take the
        // window off the stack.
        OnButtonClicked(kCloseZone);
        return true;
    }
    return TouchReceiver::OnKeyRelease(key);
}

void CInGameMenuGui::SetVolumeFromSlider(float x) {
    // The index must be 0 or 1 here; the callers test for -1 first.
    const std::array<float, 4>& r = m_sliderRects[m_draggedSlider];
    const float width = r[2] - r[0];
    // For an area from 100 to 300, x 150 gives 0.25 and x 350 is held at 1. An area without width
    // gives 0 and is not divided by.
    const float v = width > 0.0f ? std::clamp((x - r[0]) / width, 0.0f, 1.0f) : 0.0f;
    IOptionsServices& services = Services();
    if (m_draggedSlider == 0) {
        services.SetMusicGain(v);
        // The music is paused while the window is open, so it is resumed to make the new volume
        // audible. Each move restarts the preview time, and Update pauses the music again when
        // that runs out.
        services.ResumeMusic(0.1f);
        services.RestartTownSound();
        m_musicPreviewMs = kMusicPreviewMs;
    } else {
        services.SetEffectsGain(v);
    }
}

// ---- actions ----------------------------------------------------------------

void CInGameMenuGui::ResetRowBackgrounds() {
    s_rowBackgrounds = DefaultRowBackgrounds();
}

void CInGameMenuGui::OnConnectRowPressed(int row, Point pos) {
    if (!IsInRowHit(row, pos)) return;
    const bool coppa = IsCoppaLimited();
    switch (row) {
        case 0:
            s_rowBackgrounds[kCareRow] = kRowBackgroundPressed;
            break;
        case 1:
            // Row 1 opens Facebook, Weibo or, for a COPPA limited player, the privacy policy, so
            // each slot it may stand for is darkened.
            s_rowBackgrounds[kFacebookRow] = kRowBackgroundPressed;
            s_rowBackgrounds[kWeiboRow] = kRowBackgroundPressed;
            if (coppa) s_rowBackgrounds[kPrivacyRow] = kRowBackgroundPressed;
            break;
        case 2:
            s_rowBackgrounds[kCommunityRow] = kRowBackgroundPressed;
            break;
        case 3:
            if (!coppa) s_rowBackgrounds[kPrivacyRow] = kRowBackgroundPressed;
            break;
        case 4:
            PlaySound(kClickSound);
            s_rowBackgrounds[kShareRow] = kShareBackgroundPressed;
            break;
        default:
            break;
    }
}

void CInGameMenuGui::OnConnectRowClicked(int row, Point pos) {
    // The list reports the whole row, but only its hit box counts, so a tap beside the box does
    // nothing.
    if (!IsInRowHit(row, pos)) return;
    const bool coppa = IsCoppaLimited();
    switch (row) {
        case 0:
            OnButtonClicked(kCustomerCareAction);
            break;
        case 1:
            // The COPPA limit is tested before the language. It turns this row into the privacy
            // policy and leaves rows 2, 3 and 4 without an action.
            OnButtonClicked(coppa ? kPrivacyAction : (IsChinese() ? kWeiboAction : kFacebookAction));
            break;
        case 2:
            if (!coppa) OnButtonClicked(kCommunityAction);
            break;
        case 3:
            if (!coppa) OnButtonClicked(kPrivacyAction);
            break;
        case 4:
            if (!coppa) Services().SetOptionEnabled(kShareOption, !Services().IsOptionEnabled(kShareOption));
            break;
        default:
            break;
    }
}

// Handles the layout's zones and the action codes that OnConnectRowClicked sends. The option and
// language ranges are tested first, and the single elements follow in the switch.
void CInGameMenuGui::OnButtonClicked(int element) {
    IOptionsServices& services = Services();
    Session& session = GetSession();
    ISocialNetworks& networks = session.socialNetworks;
    const bool online = services.IsNetworkAvailable();
    // Shared by Facebook and Weibo. The order decides: a ban comes first, then a missing
    // connection, so logging out here needs the network as well.
    auto socialRow = [&](int network) {
        if (services.IsSociallyBanned()) {
            services.ShowBlockedWarning();
        } else if (!online) {
            ShowNoInternetPopup();
        } else if (networks.IsLoggedIn(network)) {
            services.Logout(network);
            m_logoutPending = true;
        } else {
            // Remembered until the window closes, when OnClose may ask for the online login of
            // this network.
            m_pendingLoginNetwork = network;
            if (network == kSocialFacebook) services.SendPromotionTracking(1);
            networks.Login(network);
        }
    };
    if (element >= kOptionOnZone && element < kOptionOnZone + 2 * kOptionCount) {
        // Both zones of a pair lead to the same option: offsets 4 and 5 give option 2. The new
        // state comes from the stored setting, not from which zone was hit.
        const int option = (element - kOptionOnZone) / 2;
        const bool on = !services.IsOptionEnabled(option);
        services.SetOptionEnabled(option, on);
        session.popupServices.SendTrackingEvent(
            kOptionEvent, {on ? kOptionOnCode : kOptionOffCode, services.GetOptionTrackingId(option),
                           GetTrackingLevelValue()});
        SetPage(kNotifications, false);
        return;
    }
    if (element >= kFirstLanguage && element < kFirstLanguage + kLanguageCount) {
        ChooseLanguage(element - kFirstLanguage);
        return;
    }
    switch (element) {
        case kCloseZone:
            PlaySound(kCloseSound);
            // The stack does not own this window, so removing it does not delete the object whose
            // method is still running.
            if (GUIStack::HasInstance()) GUIStack::GetInstance()->RemoveGui(this);
            break;
        case kFreeRubiesZone:
            Track(kFreeRubiesCode);
            services.SaveGame();
            services.ShowFreeCash();
            session.questEvents.NotifyEvent(kFreeCashQuestKind, -1, 1);
            break;
        case kTapCounterZone:
            ++m_hiddenTapCount;
            break;
        case kCustomerCareAction:
            Track(kCustomerCareCode);
            if (online)
                services.OpenCustomerCare();
            else
                ShowNoInternetPopup();
            break;
        case kWeiboAction:
            socialRow(kSocialSinaWeibo);
            break;
        case kCoppaMailAction:
            services.ShowChildProtectionMail();
            break;
        case kFacebookAction:
            Track(kFacebookCode);
            socialRow(kSocialFacebook);
            break;
        case kCommunityAction:
            Track(kCommunityCode);
            if (services.IsSociallyBanned()) {
                services.ShowBlockedWarning();
                if (services.IsBannerShown()) session.adBanner.HideBanner();
            } else if (m_communityLoggedIn) {
                services.Logout(kSocialCommunity);
            } else if (online) {
                m_pendingLoginNetwork = kSocialCommunity;
                session.adBanner.HideBanner();
                m_bannerSuppressed = true;
                // Asked from the network itself, since the flag tested above is a copy and the
                // login may have completed after it was taken.
                if (networks.IsLoggedIn(kSocialCommunity))
                    services.StartCommunity();
                else
                    networks.Login(kSocialCommunity);
            } else {
                ShowNoInternetPopup();
            }
            break;
        case kPrivacyAction:
            Track(kPrivacyCode);
            if (online)
                services.OpenPrivacyPolicy();
            else
                ShowNoInternetPopup();
            break;
        default:
            break;
    }
}

void CInGameMenuGui::ChooseLanguage(int language) {
    IOptionsServices& services = Services();
    const int current = services.GetLanguage();
    if (language == current) return;
    if (services.HasLanguage(language)) {
        services.SetLanguage(language);
        // Compared with the language the services report now, so the marked button shows what is
        // really in use.
        for (int l = 0; l < kLanguageCount; ++l)
            SetLanguageButtonSelected(kFirstLanguage + l, l == services.GetLanguage());
        // In this order: the new text sets the about list's row count, and SetupLists also renews
        // the connect rows, which depend on the language.
        BuildAboutText();
        SetupLists();
        CreateScrollBars();
        if (services.IsNetworkAvailable()) {
            GetSession().adBanner.HideBanner();
            services.ShowBanner();
        }
        return;
    }
    // The language is not installed yet, so its pack is requested and the current language stays.
    // When the pack has arrived, the next Show opens on the language page.
    services.RequestLanguagePack(language);
    // Held in a variable because the popup call takes the caption by address.
    const std::string ok = Text("STR_BUT_OK");
    AddNativePopup(Text(services.IsNetworkAvailable() ? "STR_POP_DOWNLOADING" : "STR_ERROR_NO_INTERNET"), &ok,
                   std::string(), true, nullptr, nullptr);
    services.SetLanguage(current);
}

}  // namespace game
