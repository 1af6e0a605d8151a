#pragma once
// CInGameMenuGui: the options window on layout 23, with five pages behind
// tabs: connect (customer care, the social networks, the community service,
// auto-share, privacy policy), notifications (four switches), sounds (the
// music and effect sliders and the ten languages), about (a credits text that
// scrolls by itself) and help (the illustrated help entries). It answers
// through the session of the window stack (optionsServices for the game
// around it, socialNetworks, coppaAccessor, adBanner, popupServices for
// tracking). Its owner keeps it: the close button only takes it off the
// stack. While it shows, the music and the sound effects are paused.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/OptionsServices.h"
#include "game/gui/Gui.h"

namespace game {

class CWScrollBar;
class GUIScrollArea;
class SpritePlayer;
struct Session;

class CInGameMenuGui : public CGui {
public:
    using Point = kesto::core::TVector2D<float>;

    static constexpr int kLayout = 23;
    static constexpr int kPageCount = 5;
    enum Page { kConnect = 0, kNotifications = 1, kSounds = 2, kAbout = 3, kHelp = 4 };
    // Elements of layout 23.
    static constexpr int kTabBackground = 8, kFirstTabBackground = 9, kSelectedTab = 10,
                         kFirstSelectedTab = 11, kTabIcon = 15, kLanguageMarker = 25, kMainMenuText = 26,
                         kPageTitle = 27, kTabLabel = 28, kFreeRubiesText = 29, kCommunityName = 30,
                         kNetworkName = 31, kCloseZone = 32, kFreeRubiesZone = 33, kHiddenZone = 34,
                         kTapCounterZone = 35, kFirstTabRect = 37, kSecondTabRect = 38, kBarLength = 39,
                         kBarLengthTablet = 40, kCustomerCareAction = 69, kWeiboAction = 70,
                         kCoppaMailAction = 71, kFacebookAction = 72, kCommunityAction = 73,
                         kPrivacyAction = 74, kNameSpinner = 75, kRowPitch0 = 80, kRowPitch1 = 81,
                         kRowHit = 82, kRowBackground = 91, kRowBackgroundPressed = 92, kShareOnLook = 93,
                         kShareOffLook = 94, kCustomerCareIcon = 95, kCommunityIcon = 96, kFacebookIcon = 97,
                         kWeiboIcon = 98, kRowLabel = 99, kShareBackground = 100,
                         kShareBackgroundPressed = 101, kShareRowHit = 102, kShareLabel = 103,
                         kShareValue = 104, kPrivacyIcon = 105, kMusicTrack = 107, kMusicKnob = 108,
                         kEffectsTrack = 109, kEffectsKnob = 110, kMusicKnobPressed = 165,
                         kEffectsKnobPressed = 166, kMusicText = 111, kEffectsText = 112, kOptionLabel = 129,
                         kOptionYes = 133, kOptionNo = 137, kOptionOnZone = 141, kOptionOffZone = 142,
                         kFirstLanguage = 169, kAboutPitch0 = 184, kAboutPitch1 = 185, kHelpPitch0 = 194,
                         kHelpPitch1 = 195, kHelpTitle = 196, kHelpBody = 197, kHelpPicture = 198,
                         kFirstPageElement = 42, kLastPageElement = 212;
    static constexpr int kLanguageCount = 10;
    static constexpr int kOptionCount = 4;
    static constexpr int kShareOption = 4;
    static constexpr int kNavigationEvent = 13042;
    static constexpr int kOptionEvent = 13916;
    static constexpr int kOptionOnCode = 13921, kOptionOffCode = 13922;
    static constexpr int kMusicPreviewMs = 3000;
    static constexpr int kAboutPauseMs = 1000;
    static constexpr int kAboutVersionLines = 2;
    static constexpr int kAboutNumberedKeys = 120;
    static constexpr int kAboutTrailingLines = 30;
    static constexpr int kKoreanLanguage = 7;
    static constexpr float kListPixelsPerItem = 215.0f;
    // The size of a slider track that has no art (reference pixels).
    static constexpr float kTrackWidth = 300.0f, kTrackHeight = 40.0f;
    // The looks drawn where the layout has no art: the open tab, slider
    // bars and knobs, language buttons.
    static constexpr std::uint32_t kArtlessTabColour = 0xFFF4FBFFu, kArtlessTrackColour = 0xFF7FC8E0u,
                                   kArtlessKnobColour = 0xFF1B528Au;
    static constexpr std::uint32_t kBackgroundColour = 0xFFB8F9FFu;
    static constexpr const char* kOpenSound = "sfx_ui_open_window.mpc";
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";
    static constexpr const char* kSpinnerFile = "ui/sending_gift.bsprite";

    // One help entry with its still picture.
    struct HelpItem {
        HelpEntry entry;
        std::unique_ptr<SpritePlayer> picture;
    };

    // Builds the about text and the help entries from the stack's session.
    CInGameMenuGui();
    ~CInGameMenuGui() override;

    TouchReceiver* OnTouchPress(int touch, Point pos) override;
    void OnTouchDrag(int touch, Point pos) override;
    void OnTouchRelease(int touch, Point pos) override;
    void OnTouchCancel(int touch) override;
    // Key 82 closes like the close button.
    bool OnKeyRelease(int key) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // fromUser only decides whether page 1 sends its tracking event.
    void SetPage(int page, bool fromUser);
    void SetTutorialHighlight(bool on);
    void OnConnectRowClicked(int row, Point pos);
    void OnConnectRowPressed(int row, Point pos);

    void BuildAboutText();
    void BuildHelpItems();
    void SetupLists();
    void CreateScrollBars();

    int GetPage() const { return m_page; }
    int GetPressedTab() const { return m_pressedTab; }
    int GetConnectRowCount() const { return m_connectRows; }
    bool HasLanguageMarker() const { return m_languageMarker; }
    int GetHiddenTapCount() const { return m_hiddenTapCount; }
    int GetPendingLoginNetwork() const { return m_pendingLoginNetwork; }
    bool IsLogoutPending() const { return m_logoutPending; }
    int GetMusicPreviewMs() const { return m_musicPreviewMs; }
    int GetAboutPauseMs() const { return m_aboutPauseMs; }
    int GetAboutEndDelayMs() const { return m_aboutEndDelayMs; }
    const std::vector<std::string>& GetAboutLines() const { return m_aboutLines; }
    const std::vector<HelpItem>& GetHelpItems() const { return m_helpItems; }
    // The help body as drawn: the child-protection key and the store cut applied.
    std::string GetHelpBody(const HelpEntry& entry) const;
    GUIScrollArea& GetAboutList() { return *m_aboutList; }
    // The connect and help pages' list bar, which fades when the list stands still.
    const CWScrollBar& GetListScrollBar() const { return *m_scrollBar2; }
    GUIScrollArea& GetConnectList() { return *m_connectList; }
    // The row background element of a connect row (0 customer care, 1
    // community, 2 Facebook, 3 Sina Weibo, 4 privacy policy, 5 auto-share).
    static int GetRowBackground(int entry) { return s_rowBackgrounds[entry]; }
    // The touch rectangle of a slider (0 music, 1 effects): left, top, right, bottom.
    const std::array<float, 4>& GetSliderRect(int slider) const { return m_sliderRects[slider]; }

private:
    enum RowEntry { kCareRow = 0, kCommunityRow, kFacebookRow, kWeiboRow, kPrivacyRow, kShareRow };

    Session& GetSession() const;
    IOptionsServices& Services() const;
    bool IsChinese() const;
    bool IsCoppaLimited() const;
    bool IsTablet() const;
    int ScreenClassElement(int phone, int tablet, int wide) const;
    void Track(int code);
    void PlaySound(const char* name) const;
    void ShowNoInternetPopup();
    void PrepareLayout();
    void SetLanguageButtonSelected(int element, bool selected);
    void ChooseLanguage(int language);
    void SetVolumeFromSlider(float x);
    int HitTestTabs(Point pos) const;
    bool IsPointInElement(int element, Point pos) const;
    bool IsInRowHit(int row, Point pos);
    void ResetRowBackgrounds();
    void UpdateScrollBarSize();
    void UpdateScrollBarPositions();
    void UpdateTutorialHighlightRect();
    void UpdateAboutScroll(int elapsedMs);
    void RefreshLogins();
    void DrawTabs();
    void DrawConnectPage();
    void DrawNotificationsPage();
    void DrawSoundsPage();
    void DrawAboutPage();
    void DrawHelpPage();
    void UpkeepBanner();
    std::string Text(const std::string& key) const;
    bool HasArt(int spriteElement) const;
    bool HasLanguageArt() const;
    void FillRect(float left, float top, float right, float bottom, std::uint32_t colour) const;

    static std::array<int, 6> s_rowBackgrounds;

    int m_page = kConnect;
    int m_pressedTab = -1;
    int m_draggedSlider = -1;
    bool m_languageMarker = false;
    bool m_facebookLoggedIn = false;
    bool m_communityLoggedIn = false;
    bool m_weiboLoggedIn = false;
    int m_pendingLoginNetwork = 0;
    std::array<std::array<float, 4>, 2> m_sliderRects{};
    std::unique_ptr<GUIScrollArea> m_connectList;
    int m_connectRows = 5;
    bool m_connectListScrollable = false;
    std::unique_ptr<GUIScrollArea> m_aboutList;
    std::vector<std::string> m_aboutLines;
    int m_aboutPauseMs = kAboutPauseMs;
    int m_aboutEndDelayMs = 0;
    std::unique_ptr<GUIScrollArea> m_helpList;
    std::vector<HelpItem> m_helpItems;
    int m_helpRows = 1;
    int m_barLengthElement = kBarLength;
    std::shared_ptr<CWScrollBar> m_scrollBar1;
    std::shared_ptr<CWScrollBar> m_scrollBar2;
    bool m_savedTutorialHighlight = false;
    int m_musicPreviewMs = 0;
    std::unique_ptr<SpritePlayer> m_spinner;
    int m_hiddenTapCount = 0;
    bool m_bannerSuppressed = false;
    bool m_logoutPending = false;
};

}  // namespace game
