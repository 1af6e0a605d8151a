/*
 * Shows an item explanation as a popup over whichever game state is current at the time of the
 * call. Show looks up the texts, gathers them with the pictures in one TradePopupContent and
 * builds the trade popup state from it. If that state comes out without a window, the same content
 * is reduced to a single string for the plain popup. Only the host reference is kept between
 * calls, so the host must outlive the returned object.
 */
#include "game/states/ItemExplanationPopup.h"

#include "game/contracts/GameHost.h"
#include "game/contracts/ItemExplanation.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_TradePopup.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

// An empty key or a missing StringMgr gives an empty string, which PlainText can handle.
std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr && !key.empty() ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

// The title over the text, as the one text of the plain popup.
std::string PlainText(const TradePopupContent& content) {
    // The line break is added only between two non-empty parts: "Seeds" and "Plant them" give two
    // lines, "Seeds" alone gives one.
    if (content.title.empty()) return content.text;
    if (content.text.empty()) return content.title;
    return content.title + "\n" + content.text;
}

class ItemExplanationPopupState final : public IItemExplanations {
public:
    explicit ItemExplanationPopupState(IGameHost& host) : m_host(host) {}
    void Show(const ItemExplanation& e) override {
        // Looked up on each call because the current state changes; without one the explanation is
        // dropped.
        GameState* current = CurrentStateOf(m_host);
        if (current == nullptr) return;
        TradePopupContent content;
        content.title = Text(e.titleKey);
        content.text = Text(e.bodyKey);
        content.firstCaption = Text("STR_BUT_OK");
        content.secondCaption = Text("STR_BUT_SHARE");
        content.iconSprite = e.pictureSprite;
        content.iconNumber = e.pictureNumber;
        auto* icon = new SpritePlayer(kesto::String(e.iconFolder.c_str()),
                                      kesto::String(e.iconSprite.c_str()), 0.0f, 0.0f);
        icon->SetAnim(e.iconAnimation, true);
        content.icons.push_back(icon);
        auto* state = new GS_TradePopup(current->GetSession().tradePopupMaker, nullptr, nullptr, content);
        if (state->GetPopup() == nullptr) {
            // No trade window: the icon stays ours, and a state without a
            // window would only block the map. The plain popup explains it.
            delete icon;
            delete state;
            GS_PopupState::Push(m_host, PlainText(content), false, nullptr, 0);
            return;
        }
        // A composite state takes the popup as its sub-state, any other state passes it to its
        // machine. With neither, nothing takes the state over, so it is freed here.
        if (auto* composite = dynamic_cast<CompositeGameState*>(current)) {
            composite->PushSubState(state, false, 0, false);
        } else if (GameStateMachine* machine = current->GetMachine()) {
            machine->PushState(state);
        } else {
            delete state;
        }
    }

private:
    IGameHost& m_host;
};

}  // namespace

std::unique_ptr<IItemExplanations> MakeItemExplanationPopup(IGameHost& host) {
    return std::make_unique<ItemExplanationPopupState>(host);
}

}  // namespace game
