#pragma once
// The plain friends and gifting windows, until the online layer's own exist:
// one list window on layout 59 (a title, up to five rows, a confirm and a
// close button) in three uses: inviting the five sample friends, choosing a
// free gift unlocked at the player's level, and choosing the sample friends
// a gift may go to now. PlainOnlineScreens is the session's answer; it also
// opens the send-gift state over the current map state. GameWorldScreens
// makes the world HUD and the world map's invite-friends state. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/contracts/OnlineScreens.h"
#include "game/contracts/WorldScreens.h"
#include "game/gui/Gui.h"

namespace game {

class CPlainListGui : public CGui, public ITownWindow {
public:
    static constexpr int kLayout = 59;
    static constexpr int kOrder = 4;
    static constexpr int kRows = 5;
    // Layout elements.
    static constexpr int kTitle = 1, kCloseZone = 2, kCloseCaption = 4, kConfirmZone = 5, kConfirmLook = 6,
                         kConfirmCaption = 7, kFirstRowZone = 8, kFirstRowLook = 13, kFirstRowText = 18,
                         kFirstRowMark = 23;

    struct Row {
        std::string id;
        std::string label;
        bool marked = false;
    };

    using Closed = std::function<void()>;
    // The pressed row (no confirm button) or the marked rows.
    using Chosen = std::function<void(const std::vector<const Row*>& rows)>;

    // With an empty `confirmKey` a row press chooses it at once; else rows
    // are marked and the confirm button chooses the marked ones. A window
    // that `closesItself` asks for its close (CGui::Close and Hide) before
    // it tells its choice or its close button.
    CPlainListGui(std::string titleKey, std::string confirmKey, std::vector<Row> rows, bool closesItself,
                  Closed closed, Chosen chosen);

    CGui* GetWindow() override { return this; }
    const std::vector<Row>& GetRows() const { return m_rows; }

    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

private:
    void OnClosePressed();
    void Choose(const std::vector<const Row*>& rows);

    std::string m_titleKey;
    std::string m_confirmKey;
    std::vector<Row> m_rows;
    bool m_closesItself;
    Closed m_closed;
    Chosen m_chosen;
};

// The sample friends' ids and the text keys of their names.
struct SampleFriend {
    const char* id;
    const char* nameKey;
};
const std::vector<SampleFriend>& SampleFriends();

IOnlineScreens& PlainOnlineScreens();
// The world HUD and the invite-friends state.
IWorldScreens& GameWorldScreens();

}  // namespace game
