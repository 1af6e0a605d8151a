/*
 * Asks the player to rate the game and carries out the answer. GameRatePrompt::Show puts a
 * CRateGameGui on the window stack, where a tap or the back key becomes one of three choices. The
 * window closes itself and hands the choice to its callback, which leads to
 * GameRatePrompt::Answer. That callback holds the prompt's address, so the prompt has to outlive
 * the window.
 */
#include "game/application/RateGameGui.h"

#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/player/Player.h"

namespace game {

namespace {

struct TextSlot {
    int element;
    const char* key;
};
// RenderOverlay walks this table and draws each text into its element, so a further text needs
// only a new row.
constexpr TextSlot kTexts[] = {
    {CRateGameGui::kQuestionText, "STR_POP_RATE_GAME"},
    {CRateGameGui::kTitleText, "STR_RATE_GAME_TITLE"},
    {CRateGameGui::kBodyText, "STR_RATE_GAME_BODY"},
    {CRateGameGui::kRateText, "STR_POP_RATE_GAME_RATE"},
    {CRateGameGui::kLaterText, "STR_POP_RATE_GAME_LATER"},
    {CRateGameGui::kNoText, "STR_BUT_NO"},
};

}  // namespace

CRateGameGui::CRateGameGui(std::function<void(int choice)> answer)
    : CGui(kLayoutIndex, true, true, true, kOrder), m_answer(std::move(answer)) {
    // Nobody else keeps it: the stack deletes it as it leaves.
    SetOwnership(WindowOwnership::kStack);
}

CRateGameGui::~CRateGameGui() = default;

void CRateGameGui::Show() {
    CGui::Show();
    // The balloon exists only from Show to OnClose, which is why Update and RenderOverlay test it
    // for null.
    m_balloon = std::make_unique<SpritePlayer>(kesto::String(kBalloonSprite), 0.0f, 0.0f);
    m_balloon->SetAnim(0, true);
    GUILayout* layout = GetLayout();
    float r[4];
    // The array r has no values until GetElementRect succeeds, so it is read only in that case.
    // Otherwise the balloon stays unfitted.
    if (layout != nullptr && layout->GetElementRect(kBalloonFrame, r))
        m_balloon->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout->GetScale());
}

void CRateGameGui::OnClose() {
    CGui::OnClose();
    m_balloon.reset();
}

void CRateGameGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_balloon != nullptr) m_balloon->Update(elapsedMs);
}

void CRateGameGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    if (m_balloon != nullptr) {
        // Keeps the balloon inside its frame. The clip is lifted again before the texts, which lie
        // in other elements and would be cut by it.
        layout->SetClipToElement(kBalloonFrame);
        m_balloon->Draw();
        layout->ClearClipElement();
        if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    }
    // Each text takes its element's colour through ApplyFade, so it fades together with the
    // window.
    for (const TextSlot& text : kTexts)
        layout->DrawText(GetTextOrKey(text.key), text.element, 0.0f, 0.0f, false,
                         ApplyFade(layout->GetElementColour(text.element)));
}

void CRateGameGui::OnButtonClicked(int element) {
    switch (element) {
        case kRateZone:
            Answer(kChoiceRate);
            break;
        case kNoZone:
            Answer(kChoiceNo);
            break;
        case kLaterZone:
            Answer(kChoiceLater);
            break;
        default:
            break;
    }
}

bool CRateGameGui::OnKeyRelease(int key) {
    // Leaving with the back key counts as "later", so the player is not marked as having answered.
    // The method returns true for other keys as well.
    if (key == KeyEventManager::kKeyBack) Answer(kChoiceLater);
    return true;
}

void CRateGameGui::Answer(int choice) {
    // One answer a window: a second tap before the stack takes it away is none.
    if (m_answered) return;
    // Set before Close and the callback, so that a call coming back here from either of them ends
    // at once.
    m_answered = true;
    Close();
    if (m_answer) m_answer(choice);
}

void GameRatePrompt::Show() {
    // Without a window stack nothing is shown, and so no answer is tracked or saved.
    if (!GUIStack::HasInstance()) return;
    GUIStack::GetInstance()->AddGui(new CRateGameGui([this](int choice) { Answer(choice); }));
}

// Rating and refusing both mark the player as having answered, while "later" leaves the mark
// alone. Tracking and saving follow for all three choices, and saving comes last so that the mark
// and the quest event are done before it. Each hook may be unset and is then skipped.
void GameRatePrompt::Answer(int choice) {
    CPlayer* player = CPlayer::GetInstance();
    if (choice == CRateGameGui::kChoiceRate) {
        if (m_answers.openStoreReview) m_answers.openStoreReview();
        if (player != nullptr) player->MarkRateGameAnswered();
        if (m_answers.questEvent) m_answers.questEvent(kRateQuestEvent, -1, 1);
    } else if (choice == CRateGameGui::kChoiceNo) {
        if (player != nullptr) player->MarkRateGameAnswered();
    }
    if (m_answers.track) m_answers.track(choice);
    if (m_answers.saveGame) m_answers.saveGame();
}

}  // namespace game
