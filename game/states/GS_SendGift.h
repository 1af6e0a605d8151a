#pragma once
// GS_SendGift: sending free gifts to friends while online and logged in (the
// online base handles the other cases). Opened for one friend (the player
// picks the gift) or for any friends (the gift, then the friends). It sends
// one gift per friend through the online manager behind a waiting message,
// then tells the result in a character popup, counts the generous
// achievement and the quests' gift event and reports the sending. It owns
// its two windows; answers that arrive after it went reach nobody. Main
// thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/states/GS_Online.h"

namespace game {

class CGui;
class GS_BusyOverlay;
class ITownWindow;

class GS_SendGift : public GS_Online {
public:
    enum Step : std::int32_t { kChooseGift = 0, kChooseFriends = 1, kSending = 2, kLeaving = 3 };
    static constexpr int kAchievementKind = 995;
    static constexpr int kQuestEventKind = 14;
    static constexpr int kTrackingEvent = 13054;
    static constexpr std::int64_t kRandomVisitValue = 55634, kChosenVisitValue = 55633;

    // An empty `friendId` lets the player pick the friends.
    explicit GS_SendGift(std::string friendId);
    ~GS_SendGift() override;

    // Once leaving (the result popup's leave button) the state goes when it
    // is uncovered; otherwise the online base's resume.
    void ResumeState() override;
    void RenderState() override;

    // The windows' answers.
    void OnWindowClosed();
    void OnGiftChosen(std::uint32_t giftId, std::uint32_t unused);
    void SendToFriends(const std::vector<std::string>& friendIds);
    // The buttons of the result popup.
    void OnSendMore();
    void OnLeave();

    // The recipient the online layer gets for `friendId`: the id itself when
    // it holds ":", else the lowest logged-in network's credential name, ":"
    // and the id.
    static std::string RecipientFor(const std::string& friendId, const std::set<int>& loggedIn);
    // The credential type name of a social network.
    static const char* CredentialName(int network);
    // Whether an id may be sent: not empty, no control characters.
    static bool IsSendableId(const std::string& friendId);

    Step GetStep() const { return m_step; }
    int GetSentCount() const { return m_sentCount; }
    CGui* GetGiftWindow() const;
    CGui* GetFriendWindow() const;

protected:
    void OnConnectedResume() override;
    void SuspendConnected() override;
    void UpdateConnected() override;

private:
    void SendGiftToFriend(const std::string& friendId);
    void OnGiftAnswered(bool sent, const std::string& friendId);
    void OnAllGiftsAnswered(bool allSent);
    void Show(CGui* window);
    void HideBanner();

    std::unique_ptr<ITownWindow> m_giftWindow;
    std::unique_ptr<ITownWindow> m_friendWindow;
    bool m_hasFriend;
    Step m_step = kChooseGift;
    std::string m_friendId;
    int m_friendCount = 0;
    int m_answerCount = 0;
    int m_sentCount = 0;
    bool m_allSent = true;
    bool m_wasOnline = false;
    std::uint32_t m_giftId = 0;
    std::uint32_t m_giftValue = 0;
    // Set at the first sending; owned by the machine once pushed. Only tells
    // that a sending took place after its pop.
    GS_BusyOverlay* m_waitingState = nullptr;
    bool m_waiting = false;
    // The answers' callbacks hold it weakly: answers after the state went
    // are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace game
