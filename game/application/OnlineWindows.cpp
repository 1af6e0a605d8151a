#include "game/application/OnlineWindows.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "datarecords/entities/TemplateManager.h"
#include "game/application/TableManagers.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/WorldGui.h"
#include "game/player/Player.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_InviteFriends.h"
#include "game/states/GS_SendGift.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

std::string Text(const std::string& key) {
    return GetTextOrKey(key.c_str());
}

constexpr std::uint32_t kTextColour = 0xFFFFFFFFu;

class PlainScreens final : public IOnlineScreens {
public:
    std::unique_ptr<ITownWindow> MakeInviteWindow(Session&, InviteFinished finished, Closed) override {
        std::vector<CPlainListGui::Row> rows;
        for (const SampleFriend& f : SampleFriends()) rows.push_back({f.id, Text(f.nameKey)});
        auto shared = std::make_shared<InviteFinished>(std::move(finished));
        return std::make_unique<CPlainListGui>(
            "STR_POPUP_INVITE_TITLE", "STR_BUT_SEND", std::move(rows), true,
            [shared] {
                if (*shared) (*shared)(false);
            },
            [shared](const std::vector<const CPlainListGui::Row*>& chosen) {
                if (*shared) (*shared)(!chosen.empty());
            });
    }

    std::unique_ptr<ITownWindow> MakeGiftWindow(Session&, bool, Closed closed, GiftChosen chosen,
                                                Closed) override {
        std::vector<const CFreeGiftEntity*> gifts;
        if (const CFreeGiftManager* table = CFreeGiftManager::GetInstance()) {
            const int level = CPlayer::HasInstance() ? CPlayer::GetInstance()->GetLevel() : 1;
            for (const auto& [id, gift] : table->GetItems()) {
                if (gift != nullptr && gift->GetUnlockLevel() <= level) gifts.push_back(gift.get());
            }
        }
        std::stable_sort(gifts.begin(), gifts.end(), CompareFreeGiftsByUnlockLevel);
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        std::vector<CPlainListGui::Row> rows;
        for (const CFreeGiftEntity* gift : gifts) {
            const auto item = templates != nullptr ? templates->GetItemById(gift->GetTemplateId()) : nullptr;
            if (item == nullptr) continue;
            rows.push_back({std::to_string(gift->GetTemplateId()), Text(item->GetTextId())});
        }
        if (rows.size() > CPlainListGui::kRows) rows.resize(CPlainListGui::kRows);
        return std::make_unique<CPlainListGui>(
            "STR_GIFT_CHOOSE_GIFT", "", std::move(rows), false, std::move(closed),
            [chosen = std::move(chosen)](const std::vector<const CPlainListGui::Row*>& picked) {
                if (!picked.empty() && chosen)
                    chosen(static_cast<std::uint32_t>(std::stoul(picked.front()->id)), 0);
            });
    }

    std::unique_ptr<ITownWindow> MakeFriendWindow(Session&, Closed closed, FriendsChosen chosen) override {
        std::vector<CPlainListGui::Row> rows;
        const CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
        for (const SampleFriend& f : SampleFriends()) {
            if (player == nullptr || player->HasDayPassedSince(f.id)) rows.push_back({f.id, Text(f.nameKey)});
        }
        return std::make_unique<CPlainListGui>(
            "STR_GIFT_CHOOSE_FRIENDS", "STR_BUT_SEND", std::move(rows), false, std::move(closed),
            [chosen = std::move(chosen)](const std::vector<const CPlainListGui::Row*>& picked) {
                std::vector<std::string> ids;
                for (const CPlainListGui::Row* row : picked) ids.push_back(row->id);
                if (chosen) chosen(ids);
            });
    }

    bool OpenSendGift(Session& session, const std::string& friendId) override {
        GameStateMachine* machine = session.gameHost.GetStateMachine();
        auto* map =
            machine != nullptr ? dynamic_cast<CompositeGameState*>(machine->GetCurrentState()) : nullptr;
        if (map == nullptr) return false;
        map->PushSubState(new GS_SendGift(friendId), true, 0, false);
        return true;
    }
};

}  // namespace

CPlainListGui::CPlainListGui(std::string titleKey, std::string confirmKey, std::vector<Row> rows,
                             bool closesItself, Closed closed, Chosen chosen)
    : CGui(kLayout, true, false, true, kOrder),
      m_titleKey(std::move(titleKey)),
      m_confirmKey(std::move(confirmKey)),
      m_rows(std::move(rows)),
      m_closesItself(closesItself),
      m_closed(std::move(closed)),
      m_chosen(std::move(chosen)) {
    if (m_rows.size() > kRows) m_rows.resize(kRows);
}

void CPlainListGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(Text(m_titleKey), kTitle, 0.0f, 0.0f, false, kTextColour);
    layout->DrawText("X", kCloseCaption, 0.0f, 0.0f, false, kTextColour);
    if (!m_confirmKey.empty()) {
        layout->RenderColourBox(kConfirmLook);
        layout->DrawText(Text(m_confirmKey), kConfirmCaption, 0.0f, 0.0f, false, kTextColour);
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int row = static_cast<int>(i);
        layout->RenderColourBox(kFirstRowLook + row);
        if (m_rows[i].marked) layout->RenderColourBox(kFirstRowMark + row);
        layout->DrawText(m_rows[i].label, kFirstRowText + row, 0.0f, 0.0f, false, kTextColour);
    }
}

void CPlainListGui::OnButtonClicked(int element) {
    if (element == kCloseZone) {
        OnClosePressed();
        return;
    }
    if (element == kConfirmZone && !m_confirmKey.empty()) {
        std::vector<const Row*> marked;
        for (const Row& row : m_rows) {
            if (row.marked) marked.push_back(&row);
        }
        Choose(marked);
        return;
    }
    const int row = element - kFirstRowZone;
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    if (m_confirmKey.empty()) {
        Choose({&m_rows[static_cast<std::size_t>(row)]});
    } else {
        m_rows[static_cast<std::size_t>(row)].marked = !m_rows[static_cast<std::size_t>(row)].marked;
    }
}

void CPlainListGui::OnClosePressed() {
    if (m_closesItself) {
        Close();
        Hide();
    }
    if (m_closed) m_closed();
}

void CPlainListGui::Choose(const std::vector<const Row*>& rows) {
    if (m_closesItself) {
        Close();
        Hide();
    }
    if (m_chosen) m_chosen(rows);
}

bool CPlainListGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) OnClosePressed();
    return true;
}

const std::vector<SampleFriend>& SampleFriends() {
    static const std::vector<SampleFriend> friends = {{"fake_friend_0", "STR_COPPA_FAKE_NEIGHBOUR_FAIRYTOWN"},
                                                      {"fake_friend_1", "STR_COPPA_FAKE_NEIGHBOUR_DWARFTOWN"},
                                                      {"fake_friend_2", "STR_COPPA_FAKE_NEIGHBOUR_MUSHROOMS"},
                                                      {"fake_friend_3", "STR_COPPA_FAKE_NEIGHBOUR_FAIRYPARK"},
                                                      {"fake_friend_4", "STR_COPPA_FAKE_NEIGHBOUR_CASTLES"}};
    return friends;
}

IWorldScreens& GameWorldScreens() {
    static WorldHudScreens screens([]() -> GameState* { return new GS_InviteFriends(nullptr); });
    return screens;
}

IOnlineScreens& PlainOnlineScreens() {
    static PlainScreens screens;
    return screens;
}

}  // namespace game
