// CInGameMenuGui's drawing: the background, the tabs and each page (the
// connections, the notifications, the sounds, the about text and the help),
// the banner's upkeep and the art checks they use.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/InGameMenuGui.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/ScrollBar.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

namespace w = layout_word;

// Indexed by page number for both the tab labels and the page title, so the order must follow the
// Page enum.
constexpr const char* kTitleKeys[CInGameMenuGui::kPageCount] = {
    "STR_UI_IGM_CATEGORY_CONNECT", "STR_UI_IGM_CATEGORY_NOTIFICATIONS", "STR_UI_IGM_CATEGORY_SOUNDS",
    "STR_UI_IGM_CATEGORY_ABOUT", "STR_UI_IGM_CATEGORY_HELP"};
// The index is also the option number passed to IsOptionEnabled and the offset added to the label,
// yes and no elements, so all of these must keep the same order.
constexpr const char* kOptionKeys[CInGameMenuGui::kOptionCount] = {
    "STR_UI_IGM_NOTIF_CROP_CHANGE", "STR_UI_IGM_NOTIF_DAILY_REWARD", "STR_UI_IGM_NOTIF_REMINDERS",
    "STR_UI_IGM_NOTIF_PET_REMINDERS"};

// The selected tab's label takes the page number for each "%d" of its text;
// the text is data, so it is never used as a format.
std::string WithPageNumber(std::string text, int page) {
    const std::string number = std::to_string(page);
    // The search resumes behind the digits just inserted, so replaced text is not scanned again.
    // With page 3, "Tab %d of %d" first becomes "Tab 3 of %d", the search goes on from index 5,
    // and the result is "Tab 3 of 3".
    for (std::size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d", at + number.size()))
        text.replace(at, 2, number);
    return text;
}

}  // namespace

void CInGameMenuGui::RenderBackground() {
    const float width = LayoutScreen::Current().width, height = LayoutScreen::Current().height;
    const kesto::core::Vector2f corners[4] = {{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}};
    GetSession().shapePainter.DrawSolidQuad(corners, kBackgroundColour);
}

// The tabs go first, then the open page, then its title. Pages that set a clip drop it before they
// return, otherwise the title would be cut to the page's box.
void CInGameMenuGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    DrawTabs();
    switch (m_page) {
        case kConnect:
            DrawConnectPage();
            break;
        case kNotifications:
            DrawNotificationsPage();
            break;
        case kSounds:
            DrawSoundsPage();
            break;
        case kAbout:
            DrawAboutPage();
            break;
        case kHelp:
            DrawHelpPage();
            break;
        default:
            break;
    }
    layout->DrawText(Text(kTitleKeys[m_page]), kPageTitle, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    UpkeepBanner();
}

// Runs on each overlay draw and compares the wanted state with the current one, so the banner is
// hidden only while shown and requested only while absent. The suppressed flag must be refreshed
// first, because the last branch relies on it.
void CInGameMenuGui::UpkeepBanner() {
    IOptionsServices& services = Services();
    m_bannerSuppressed = services.IsOverlayScreenShown();
    if (m_bannerSuppressed && services.IsBannerShown()) GetSession().adBanner.HideBanner();
    // A missing network or the free cash display also keeps the banner away. The shown state is
    // asked again here, since the line above may just have hidden it.
    if (!services.IsNetworkAvailable() || services.IsShowingFreeCash()) {
        if (services.IsBannerShown()) GetSession().adBanner.HideBanner();
    } else if (!services.IsBannerShown() && !m_bannerSuppressed) {
        services.ShowBanner();
    }
}

void CInGameMenuGui::DrawTabs() {
    GUILayout* layout = GetLayout();
    layout->DrawText(Text("STR_UI_IGM_MAIN_MENU"), kMainMenuText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    if (Services().IsCashButtonVisible())
        layout->DrawText(Text("STR_UI_SHOP_FREE_RUBIES"), kFreeRubiesText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    // The distance between two tabs in layout units, taken from the first two tab rectangles. With
    // these at y 100 and 180, p is 80 and the help tab (4) is drawn 320 lower than the first.
    const float p = static_cast<float>(layout->GetWord(kSecondTabRect, kLayoutWordY) -
                                       layout->GetWord(kFirstTabRect, kLayoutWordY));
    // Drawn from the bottom up, so where neighbours overlap the upper tab ends on top. The open
    // tab is left out here and drawn after the loop, over all the others.
    for (int i = kPageCount - 1; i >= 0; --i) {
        if (i == m_page) continue;
        layout->RenderElementAt(i == 0 ? kFirstTabBackground : kTabBackground, 0.0f, p * i, 0xFFFFFFFFu);
        // Icons lie in pairs, the normal look and then the selected one: page 2 uses 19 and 20.
        // The five pairs fill 15 to 24, right before the language marker at 25.
        layout->RenderSpriteElement(kTabIcon + 2 * i, 0.0f, p * i, 0xFFFFFFFFu);
        layout->DrawText(Text(kTitleKeys[i]), kTabLabel, 0.0f, p * i, false, 0xFFFFFFFFu);
    }
    const int c = m_page;
    if (layout->GetType(kSelectedTab) != kLayoutFrame && !HasArt(kSelectedTab)) {
        // No tab art: the open tab is a box of the page's colour.
        float r[4];
        // The rectangle comes back as left, top, width and height in screen pixels, so the tab
        // offset, still in layout units, has to be multiplied by the scale here. The Render calls
        // below take it unscaled.
        if (layout->GetElementRect(kFirstTabRect, r))
            FillRect(r[0], r[1] + p * c * layout->GetScale(), r[0] + r[2],
                     r[1] + r[3] + p * c * layout->GetScale(), kArtlessTabColour);
    }
    layout->RenderElementAt(c == 0 ? kFirstSelectedTab : kSelectedTab, 0.0f, p * c, 0xFFFFFFFFu);
    layout->RenderSpriteElement(kTabIcon + 1 + 2 * c, 0.0f, p * c, 0xFFFFFFFFu);
    layout->DrawText(WithPageNumber(Text(kTitleKeys[c]), c), kTabLabel, 0.0f, p * c, false, 0xFFFFFFFFu);
    // The marker sits on the sounds tab, the page that holds the language buttons, whichever page
    // is open.
    if (m_languageMarker)
        layout->RenderSpriteElement(kLanguageMarker, 0.0f, p * static_cast<float>(kSounds), 0xFFFFFFFFu);
    // A tab under the finger gets its selected icon drawn over the normal one; -1 means that no
    // tab is pressed.
    if (m_pressedTab >= 0)
        layout->RenderSpriteElement(kTabIcon + 1 + 2 * m_pressedTab, 0.0f, p * m_pressedTab, 0xFFFFFFFFu);
}

void CInGameMenuGui::DrawConnectPage() {
    GUILayout* layout = GetLayout();
    layout->SetClipToElement(IsTablet() ? 205 : 203);
    // index is the place in the scrolling list and entry chooses the background; the two are not
    // the same number, for example the privacy policy is entry 4 but stands at index 3 or 1. Icon
    // 0 draws the background alone, and then key is not read and may be null.
    auto row = [&](int index, int entry, int icon, const char* key) {
        const Point o = m_connectList->GetItemOffset(index);
        layout->RenderElementAt(s_rowBackgrounds[entry], o.x, o.y, 0xFFFFFFFFu);
        if (icon != 0) {
            layout->RenderSpriteElement(icon, o.x, o.y, 0xFFFFFFFFu);
            layout->DrawText(Text(key), kRowLabel, o.x, o.y, false, 0xFFFFFFFFu);
        }
    };
    row(0, kCareRow, kCustomerCareIcon, "STR_UI_IGM_CUSTOMER_CARE");
    // The limited list has just two rows, so the privacy policy moves up to index 1. The full list
    // is customer care, Facebook or Weibo, community, privacy policy and, with Facebook only,
    // auto-share at index 4.
    if (IsCoppaLimited()) {
        row(1, kPrivacyRow, kPrivacyIcon, "STR_UI_PRIVACY_POLICY");
    } else {
        row(2, kCommunityRow, kCommunityIcon,
            m_communityLoggedIn ? "STR_UI_IGM_LOGOUT_OVLIVE" : "STR_UI_IGM_CONNECT_OVLIVE");
        if (!IsChinese()) {
            row(1, kFacebookRow, kFacebookIcon,
                m_facebookLoggedIn ? "STR_UI_IGM_LOGOUT_ANDROID_FACEBOOK" : "STR_UI_IGM_CONNECT_FACEBOOK");
            row(4, kShareRow, 0, nullptr);
            const Point o = m_connectList->GetItemOffset(4);
            layout->DrawText(Text("STR_UI_IGM_AUTOSHARE_FACEBOOK"), kShareLabel, o.x, o.y, false,
                             0xFFFFFFFFu);
            // Auto-share is kept as option 4, directly behind the four notification switches 0 to
            // 3, and is read through the same call.
            const bool share = Services().IsOptionEnabled(kShareOption);
            // The switch's own look under its value, where the layout has one.
            layout->RenderElementAt(share ? kShareOnLook : kShareOffLook, o.x, o.y, 0xFFFFFFFFu);
            layout->DrawText(Text(share ? "STR_UI_IGM_NOTIF_YES" : "STR_UI_IGM_NOTIF_NO"), kShareValue, o.x,
                             o.y, false, 0xFFFFFFFFu);
        } else {
            row(1, kWeiboRow, kWeiboIcon,
                m_weiboLoggedIn ? "STR_UI_IGM_LOGOUT_WEIBO" : "STR_UI_IGM_CONNECT_WEIBO");
        }
        // The bars are drawn while the page's clip is still set, and only when the rows need
        // scrolling.
        if (m_connectListScrollable) {
            m_scrollBar1->Render();
            m_scrollBar2->Render();
        }
        row(3, kPrivacyRow, kPrivacyIcon, "STR_UI_PRIVACY_POLICY");
    }
    layout->ClearClipElement();
    if (GUIMgr::GetInstance()) GUIMgr::GetInstance()->GetCanvas().ResetClip();
}

void CInGameMenuGui::DrawNotificationsPage() {
    GUILayout* layout = GetLayout();
    for (int i = 0; i < kOptionCount; ++i) {
        layout->DrawText(Text(kOptionKeys[i]), kOptionLabel + i, 0.0f, 0.0f, false, 0xFFFFFFFFu);
        const bool on = Services().IsOptionEnabled(i);
        // Yes and no have separate element series, so each value can have its own place: option 2
        // uses element 135 when on and 139 when off.
        layout->DrawText(Text(on ? "STR_UI_IGM_NOTIF_YES" : "STR_UI_IGM_NOTIF_NO"),
                         (on ? kOptionYes : kOptionNo) + i, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    }
}

void CInGameMenuGui::DrawSoundsPage() {
    GUILayout* layout = GetLayout();
    layout->DrawText(Text("STR_UI_IGM_MUSIC"), kMusicText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout->DrawText(Text("STR_UI_IGM_SFX"), kEffectsText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    // How far a knob moves between volume 0 and 1, in layout units. It is measured on the music
    // slider and used for both.
    float travel = 0.0f;
    const bool framed = layout->GetType(kMusicTrack) == kLayoutFrame;
    if (framed) {
        // Framed art is stretched over the boxes: the knob travels the track's
        // box less its own.
        travel = static_cast<float>(layout->GetWord(kMusicTrack, w::kColourWidth) -
                                    layout->GetWord(kMusicKnob, w::kColourWidth));
    } else if (GUIMgr::GetInstance()) {
        ILayoutCanvas& canvas = GUIMgr::GetInstance()->GetCanvas();
        const int slot = layout->GetElementSpriteSlot(kMusicTrack);
        const kesto::core::Rectf track =
            canvas.GetFrameModuleBounds(slot, layout->GetElementFrame(kMusicTrack));
        const kesto::core::Rectf knob = canvas.GetFrameModuleBounds(layout->GetElementSpriteSlot(kMusicKnob),
                                                                    layout->GetElementFrame(kMusicKnob));
        // A track without a measurable width counts as kTrackWidth. With no knob art either, the
        // travel is the full 300; a 40 wide knob would leave 260.
        travel =
            (track.max.x > track.min.x ? track.max.x - track.min.x : kTrackWidth) - (knob.max.x - knob.min.x);
        // Half-scale sprites report bounds at twice the size they take in the layout, so a travel
        // of 260 becomes 130.
        if (canvas.IsHalfScaleSprite(slot)) travel *= 0.5f;
    }
    // Music first, then effects, the same order as m_sliderRects and the slider numbers used
    // below.
    const float gains[2] = {Services().GetMusicGain(), Services().GetEffectsGain()};
    if (!framed && !HasArt(kMusicTrack)) {
        // No slider art: a bar with a knob at the volume.
        for (int slider = 0; slider < 2; ++slider) {
            const std::array<float, 4>& r = m_sliderRects[slider];
            // The bar takes 30 percent of the slider's height and the knob all of it. For a
            // rectangle 40 high, half is 6: the bar is 12 thick and the knob 36 wide.
            const float mid = (r[1] + r[3]) * 0.5f, half = (r[3] - r[1]) * 0.15f;
            FillRect(r[0], mid - half, r[2], mid + half, kArtlessTrackColour);
            // The gain is clamped so that the knob's centre stays on the bar. These rectangles
            // hold right and bottom edges, not width and height.
            const float x = r[0] + (r[2] - r[0]) * std::clamp(gains[slider], 0.0f, 1.0f);
            FillRect(x - 3.0f * half, r[1], x + 3.0f * half, r[3], kArtlessKnobColour);
        }
    }
    for (int slider = 0; slider < 2; ++slider) {
        // The knob under the finger is drawn pressed where the layout has that look.
        const int knob = slider == 0 ? kMusicKnob : kEffectsKnob;
        const int pressed = slider == 0 ? kMusicKnobPressed : kEffectsKnobPressed;
        const bool down = m_draggedSlider == slider && layout->GetType(pressed) == layout->GetType(knob);
        // The layout places the knob at the middle of its track, so a gain of 0.5 means no offset.
        // With a travel of 260, gain 0 moves it 130 to the left and gain 1 moves it 130 to the
        // right.
        layout->RenderElementAt(down ? pressed : knob, travel * (gains[slider] - 0.5f), 0.0f, 0xFFFFFFFFu);
    }
    // Indexed by language minus 6. The element numbers are not in language order, so they cannot
    // be computed from the language.
    static constexpr int kSpinnerRects[4] = {182, 183, 181, 180};  // languages 6, 7, 8, 9
    for (int l = 0; l < kLanguageCount; ++l) {
        layout->SetButtonVisible(kFirstLanguage + l, true);
        float zone[4];
        if (!HasLanguageArt() && layout->GetElementRect(kFirstLanguage + l, zone)) {
            // No button art: a box with the language's tag, the current one darker.
            const bool current = l == Services().GetLanguage();
            // GetElementRect gives width and height while FillRect wants the right and bottom
            // edges, hence the sums.
            FillRect(zone[0], zone[1], zone[0] + zone[2], zone[1] + zone[3],
                     current ? kArtlessKnobColour : kArtlessTrackColour);
            TextDraw draw;
            draw.x = zone[0] + zone[2] * 0.5f;
            draw.y = zone[1] + zone[3] * 0.5f;
            draw.flags = kTextCentre | kTextMiddle;
            draw.colour = 0xFFFFFFFFu;
            GUILayout::GetFonts().DrawString(GUILayout::GetFontName(0), StringMgr::GetLanguageTag(l), draw);
        }
        // Languages 0 to 5 get no spinner. A later one shows it over its button until the services
        // report that language as present.
        if (l < 6 || Services().HasLanguage(l)) continue;
        float r[4];
        if (!layout->GetElementRect(kSpinnerRects[l - 6], r)) continue;
        // One spinner serves all waiting languages, so it has to be fitted and drawn within the
        // same pass, before the next language moves it.
        m_spinner->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout->GetScale());
        m_spinner->Draw();
    }
}

void CInGameMenuGui::DrawAboutPage() {
    GUILayout* layout = GetLayout();
    const int clip = ScreenClassElement(190, 192, 191);
    float r[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    layout->GetElementRect(clip, r);
    const LayoutScreen& screen = LayoutScreen::Current();
    // A clip box's fit word gives the credits' scale in percent, for fonts
    // already drawn at the screen's size; without one, the scale by the
    // screen's width and a wrap at twice the box's scaled width.
    const int fit = layout->GetType(clip) == kLayoutBox ? layout->GetWord(clip, w::kBoxFitScale) : 0;
    // A fit word of 50 gives a scale of 0.5. Without one, a screen 1080 wide also gets 0.5, and
    // one narrower than 500 gets 0.25.
    const float scale = fit > 0 ? static_cast<float>(fit) / 100.0f
                                : (screen.width >= 2048.0f ? 1.0f : (screen.width >= 500.0f ? 0.5f : 0.25f));
    IFontText& fonts = GUILayout::GetFonts();
    const std::string font = GUILayout::GetFontName(0);
    TextLines probe;
    // Wrapping a single letter at a huge width gives the height of one line, which serves as the
    // margin for skipping lines outside the box.
    fonts.WrapText("t", 1.0e6f, probe, font, false);
    const float lineHeight = probe.height;
    const float top = std::max(r[1] - lineHeight, 0.0f), bottom = r[1] + r[3] + lineHeight;
    layout->SetClipToElement(clip);
    for (std::size_t i = 0; i < m_aboutLines.size(); ++i) {
        // Offsets count from the box's bottom edge, so offset 0 puts a line there and smaller
        // offsets place it higher. For a box from 200 to 800 and a line height of 40, lines with a
        // y strictly between 160 and 840 are drawn; the margin lets lines slide in and out under
        // the clip instead of popping.
        const float ly = r[1] + r[3] + m_aboutList->GetItemOffset(static_cast<int>(i)).y;
        if (!(top < ly && ly < bottom)) continue;
        TextDraw draw;
        draw.x = r[0] + r[2] * 0.5f;
        draw.y = ly;
        draw.flags = kTextCentre | kTextMiddle;
        draw.lineFlags = kTextCentre;
        draw.colour = 0xFF000000u;
        draw.size = scale;
        const std::string& line = m_aboutLines[i];
        // With a fit word the wrap width is in unscaled font units, so the box is divided by the
        // scale: 410 wide at 0.5 gives 800. Without one, the same box gives 2 * 410 * 0.5 = 410.
        const float wrapWidth =
            fit > 0 ? std::floor((r[2] - 10.0f) / scale) : std::floor(2.0f * r[2] * scale);
        const float widest = fit > 0 ? r[2] : wrapWidth;
        TextLines lines;
        // Wrapping is tried only for a line that comes within 10 of the limit at its drawn size.
        // Shorter lines, and those for which WrapText returns false, are drawn as one string.
        if (fonts.GetStringWidthScaled(font, line, 1024, scale) >= widest - 10.0f &&
            fonts.WrapText(line, wrapWidth, lines, font, false)) {
            fonts.DrawWrappedText(font, lines, draw);
        } else {
            fonts.DrawString(font, line, draw);
        }
    }
    layout->ClearClipElement();
    if (GUIMgr::GetInstance()) GUIMgr::GetInstance()->GetCanvas().ResetClip();
}

// Works from the current state on each call, so the help page follows a change of the
// child-protection limit or of the store without rebuilding its items.
std::string CInGameMenuGui::GetHelpBody(const HelpEntry& entry) const {
    std::string key = entry.bodyKey;
    if (IsCoppaLimited()) {
        if (key == "STR_HELP_011_BODY") key = "STR_COPPA_REPLACE_HELP_011_BODY";
        if (key == "STR_HELP_012_BODY") key = "STR_COPPA_REPLACE_HELP_012_BODY";
    }
    std::string body = Text(key);
    const std::size_t cut = body.find("#F32");
    // Everything from the first "#F32" on is dropped while the store is unavailable: "Grow
    // crops.#F32Buy more" becomes "Grow crops.". A body without that mark stays whole.
    if (cut != std::string::npos && !Services().IsStoreAvailable()) body.resize(cut);
    return body;
}

void CInGameMenuGui::DrawHelpPage() {
    GUILayout* layout = GetLayout();
    layout->SetClipToElement(IsTablet() ? 205 : 203);
    for (std::size_t i = 0; i < m_helpItems.size(); ++i) {
        HelpItem& item = m_helpItems[i];
        const Point o = m_helpList->GetItemOffset(static_cast<int>(i));
        layout->DrawText(Text(item.entry.titleKey), kHelpTitle, o.x, o.y, false, 0xFFFFFFFFu);
        layout->DrawWrappedText(GetHelpBody(item.entry), kHelpBody, o.x, o.y);
        // The picture's box is first placed in layout units, with the layout's offset and the
        // row's scroll offset, and then turned into screen pixels by its anchor. The row offset
        // changes as the list scrolls, so the fit is repeated on each draw.
        const float x = layout->GetOffsetX() + layout->GetWord(kHelpPicture, kLayoutWordX) + o.x;
        const float y = layout->GetOffsetY() + layout->GetWord(kHelpPicture, kLayoutWordY) + o.y;
        float out[4];
        layout->ScaleRectToScreen(x, y, x + layout->GetWord(kHelpPicture, w::kBoxWidth),
                                  y + layout->GetWord(kHelpPicture, w::kBoxHeight),
                                  layout->GetElementAnchor(kHelpPicture), out);
        item.picture->FitToRect(kesto::core::Rectf(out[0], out[1], out[2], out[3]), layout->GetScale());
        item.picture->Draw();
    }
    layout->ClearClipElement();
    if (GUIMgr::GetInstance()) GUIMgr::GetInstance()->GetCanvas().ResetClip();
    // On this page the bars come after the clip is dropped, so the list's box does not cut them.
    m_scrollBar1->Render();
    m_scrollBar2->Render();
}

// True only if the element's sprite is there and has at least one frame; a sprite without frames
// counts as no art and the plain boxes are drawn instead. Without a layout or GUI manager the
// answer is false.
bool CInGameMenuGui::HasArt(int spriteElement) const {
    GUILayout* layout = GetLayout();
    return layout != nullptr && GUIMgr::GetInstance() != nullptr &&
           GUIMgr::GetInstance()->GetCanvas().HasSprite(layout->GetElementSpriteSlot(spriteElement)) &&
           GUIMgr::GetInstance()->GetCanvas().GetFrameCount(layout->GetElementSpriteSlot(spriteElement)) > 0;
}

// Only the first language button is examined and its answer stands for all ten, so the buttons
// must either all have art or all lack it.
bool CInGameMenuGui::HasLanguageArt() const {
    GUILayout* layout = GetLayout();
    return layout != nullptr && layout->GetWord(kFirstLanguage, layout_word::kZoneNormalId) > 0;
}

// Takes edges in screen pixels, not a width and height. The colour passes through ApplyFade, so
// these boxes fade together with the window.
void CInGameMenuGui::FillRect(float left, float top, float right, float bottom, std::uint32_t colour) const {
    if (GUIMgr::GetInstance() == nullptr) return;
    const kesto::core::Vector2f corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    GUIMgr::GetInstance()->GetCanvas().DrawColourQuad(corners, ApplyFade(colour));
}

}  // namespace game
