#pragma once
// CRateGameGui: the question whether the player would rate the game in the
// store: a travelling balloon, a title, a body and three answers (rate, no,
// later; the back key is later). The window hands the answer's choice code
// to its owner's callback and closes itself (the stack deletes it).
// GameRatePrompt is the profile's prompt in the running game: it puts a new
// window on the stack and carries the answers out (the store's review page,
// the record's answer, quest event 26, tracking event 13046, the save).

#include <functional>
#include <memory>

#include "game/features/RateGameRule.h"
#include "game/gui/Gui.h"

class SpritePlayer;

namespace game {

class CRateGameGui : public CGui {
public:
    static constexpr int kLayoutIndex = 75;
    static constexpr int kOrder = 3;
    // Layout elements: texts, the balloon's frame, touch zones.
    static constexpr int kQuestionText = 8;
    static constexpr int kBodyText = 9;
    static constexpr int kTitleText = 10;
    static constexpr int kLaterText = 11;
    static constexpr int kRateText = 12;
    static constexpr int kNoText = 13;
    static constexpr int kRateZone = 14;
    static constexpr int kNoZone = 15;
    static constexpr int kLaterZone = 16;
    static constexpr int kBalloonFrame = 17;
    // The answers' choice codes (the tracking event's first value).
    static constexpr int kChoiceRate = 14287;
    static constexpr int kChoiceNo = 14288;
    static constexpr int kChoiceLater = 14289;
    static constexpr const char* kBalloonSprite = "world/traveling_ballom.bsprite";

    // `answer` gets the choice code of the player's answer.
    explicit CRateGameGui(std::function<void(int choice)> answer);
    ~CRateGameGui() override;

    // The balloon, fitted into its frame.
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    // The back key answers later.
    bool OnKeyRelease(int key) override;

    const SpritePlayer* GetBalloon() const { return m_balloon.get(); }

private:
    void Answer(int choice);

    std::function<void(int)> m_answer;
    std::unique_ptr<SpritePlayer> m_balloon;
    bool m_answered = false;
};

// What the rate answers do outside the window.
struct RateGameAnswers {
    // The store's review page.
    std::function<void()> openStoreReview;
    // Quest event (kind, object, value).
    std::function<void(int, int, int)> questEvent;
    // Tracking event 13046 (choice, tracking level value).
    std::function<void(int choice)> track;
    std::function<void()> saveGame;
};

class GameRatePrompt : public IRateGamePrompt {
public:
    static constexpr int kTrackingEvent = 13046;
    static constexpr int kRateQuestEvent = 26;

    explicit GameRatePrompt(RateGameAnswers answers) : m_answers(std::move(answers)) {}
    // A new window on the window stack (nothing without a stack).
    void Show() override;
    // The answer `choice` carried out: rate opens the review page, marks the
    // profile answered and completes the rate quests; no marks it answered;
    // later leaves the profile as it is. Each is tracked and saved.
    void Answer(int choice);

private:
    RateGameAnswers m_answers;
};

}  // namespace game
