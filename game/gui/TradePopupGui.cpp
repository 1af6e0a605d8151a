/*
 * Builds and runs the popup of layout 87. Both public constructors go through the private one,
 * then fill the icon places and have Finish make the share bubble. Whether sharing is limited is
 * settled once, during construction, and decides which buttons show and which captions are drawn.
 * The window owns its picture, icons and bubble, and takes the bubble off when it closes or is
 * destroyed. The maker at the end builds the icons form for callers that know just the contract.
 */
#include "game/gui/TradePopupGui.h"

#include <utility>

#include "datarecords/entities/TemplateManager.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShareBubble.h"
#include "game/contracts/TradePopup.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUIAnimatedSprite.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"

namespace game {

namespace {

constexpr std::uint32_t kDimColour = 0x70000000u;

// Falls back to the null session while there is no window stack, so the popup can be built without
// one.
Session& WindowSession() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance()->GetSession() : NullSession();
}

class TradePopupMaker final : public ITradePopupMaker {
public:
    // The first callback becomes the OK callback. The raw pointers in content.icons pass to the
    // new window, which deletes them, so the caller must not free them afterwards.
    void Make(std::function<void()> first, std::function<void()> second, const TradePopupContent& content,
              std::unique_ptr<CGui>& window) override {
        window = std::make_unique<CTradePopupGui>(std::move(first), std::move(second), content.title,
                                                  content.text, content.firstCaption, content.secondCaption,
                                                  content.iconSprite, content.iconNumber, content.icons);
    }
};

}  // namespace

CTradePopupGui::CTradePopupGui(bool opaque, int order, Callback onOk, Callback onSecond, std::string title,
                               std::string message, std::string okText, std::string shareText,
                               const std::string& pictureFile, int pictureAnimation)
    : CGui(kLayout, true, opaque, true, order),
      m_onOk(std::move(onOk)),
      m_onSecond(std::move(onSecond)),
      m_picture(
          std::make_unique<GUIAnimatedSprite>(kLayout, kPicture, kPicture, pictureFile, pictureAnimation, 0)),
      m_title(std::move(title)),
      m_message(std::move(message)),
      m_okText(std::move(okText)),
      m_shareText(std::move(shareText)) {
    // Read once and kept, so that the buttons shown here and the captions drawn later agree for as
    // long as the window lives.
    m_sharingLimited = WindowSession().coppaAccessor.IsCoppaLimited();
    if (GUILayout* layout = GetLayout()) {
        // The two button sets exclude each other: elements 3, 13, 1 and 12 show without the limit,
        // 5 and 14 with it.
        for (int element : {kOkArt, kOkZone, kShareArt, kShareZone})
            layout->SetElementShown(element, !m_sharingLimited);
        for (int element : {kLoneOkArt, kLoneOkZone}) layout->SetElementShown(element, m_sharingLimited);
    }
}

// The layout is set up by the delegated constructor, so AddIcon can already fit icons into it. The
// order is item, experience, coins, and a reward left out gives its place to the next: with no
// item, 50 experience and 20 coins, experience stands on element 16 and coins on 17.
CTradePopupGui::CTradePopupGui(Callback onOk, Callback onSecond, std::string title, std::string message,
                               std::string okText, std::string shareText, const TradeRewards* rewards,
                               const std::string& pictureFile, int pictureAnimation)
    : CTradePopupGui(false, 5, std::move(onOk), std::move(onSecond), std::move(title), std::move(message),
                     std::move(okText), std::move(shareText), pictureFile, pictureAnimation) {
    if (rewards != nullptr) {
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        // A quantity below 1 or a missing template manager leaves the item null, and the check
        // below then adds no icon for it.
        const std::shared_ptr<CTemplateEntity> item = rewards->itemQuantity >= 1 && templates != nullptr
                                                          ? templates->GetItemById(rewards->itemId)
                                                          : nullptr;
        if (item != nullptr) AddIcon(MakeItemIcon(*item));
        // One sprite, picked by the screen width, serves both amounts; the animation tells them
        // apart.
        const char* sprite = JumpingIconSprite(WindowSession().gameHost.GetScreenWidth());
        for (const auto& [amount, animation] :
             {std::pair{rewards->experience, kExperienceAnim}, std::pair{rewards->coins, kCoinAnim}}) {
            if (amount < 1) continue;
            auto icon = std::make_unique<SpritePlayer>(kesto::String(sprite), 0.0f, 0.0f);
            icon->SetAnim(animation, true);
            AddIcon(std::move(icon));
        }
    }
    Finish(kRewardsShareMessage);
}

CTradePopupGui::CTradePopupGui(Callback onOk, Callback onSecond, std::string title, std::string message,
                               std::string okText, std::string shareText, const std::string& pictureFile,
                               int pictureAnimation, std::vector<SpritePlayer*> icons)
    : CTradePopupGui(true, 4, std::move(onOk), std::move(onSecond), std::move(title), std::move(message),
                     std::move(okText), std::move(shareText), pictureFile, pictureAnimation) {
    // Taken over, all of them; only three have a place.
    for (SpritePlayer* icon : icons) AddIcon(std::unique_ptr<SpritePlayer>(icon));
    Finish(kIconsShareMessage);
}

CTradePopupGui::~CTradePopupGui() {
    // The window may be destroyed without OnClose having run, and the bubble has to come off
    // before the member that owns it goes.
    TakeShareBubbleOff(m_shareBubble.get());
}

// An icon past the third is refused, yet it is owned by the parameter and so destroyed on return.
// A null takes no place. The element follows from the count before the push: with one icon held,
// the next goes to 16 + 1 = 17.
void CTradePopupGui::AddIcon(std::unique_ptr<SpritePlayer> icon) {
    if (icon == nullptr || m_icons.size() >= kMaxIcons) return;
    if (const GUILayout* layout = GetLayout())
        FitIntoElement(*layout, kFirstIcon + static_cast<int>(m_icons.size()), *icon);
    m_icons.push_back(std::move(icon));
}

void CTradePopupGui::Finish(int shareMessage) {
    m_shareBubble = WindowSession().shareBubbleMaker.Make({}, 1, shareMessage);
}

void CTradePopupGui::Show() {
    PlayUiSound("sfx_bubble_opens.mpc");
}

void CTradePopupGui::OnClose() {
    CGui::OnClose();
    TakeShareBubbleOff(m_shareBubble.get());
}

void CTradePopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_picture->Update(elapsedMs);
    for (auto& icon : m_icons) icon->Update(elapsedMs);
}

void CTradePopupGui::RenderBackground() {
    DimScreen(kDimColour);
}

void CTradePopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    m_picture->Render();
    const auto draw = [layout](const std::string& text, int element) {
        layout->DrawText(text, element, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    };
    draw(m_message, kMessage);
    draw(m_title, kTitle);
    if (m_sharingLimited) {
        draw(m_okText, kLoneOkCaption);
    } else {
        draw(m_shareText, kShareCaption);
        draw(m_okText, kOkCaption);
    }
    for (auto& icon : m_icons) icon->Draw();
}

void CTradePopupGui::OnButtonClicked(int element) {
    if (element == kOkZone || element == kLoneOkZone) {
        PlayUiSound("sfx_ui_close_window.mpc");
        // Closing is asked for first, so the code behind the callback finds this window already on
        // its way out. An empty callback is allowed.
        Close();
        if (m_onOk) m_onOk();
    } else if (element == kShareZone) {
        ToggleShareBubble(m_shareBubble.get(), kLayout, kShareZone);
    }
}

bool CTradePopupGui::OnKeyRelease(int key) {
    // Back acts as OK with either button set, since OnButtonClicked treats the two OK zones alike,
    // even while zone 13 is hidden. Other keys do nothing here but still return true.
    if (key == KeyEventManager::kKeyBack) OnButtonClicked(kOkZone);
    return true;
}

ITradePopupMaker& TradePopupWindows() {
    static TradePopupMaker maker;
    return maker;
}

}  // namespace game
