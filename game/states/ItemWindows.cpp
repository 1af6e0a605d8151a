#include "game/states/ItemWindows.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

namespace {

using P = PlainItemLayout;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

std::string Text(const std::string& key) {
    return key.empty() ? key : GetTextOrKey(key.c_str());
}

std::string NameOf(const CTemplateEntity& t) {
    return !t.GetTextId().empty() ? Text(t.GetTextId()) : t.GetName();
}

std::unique_ptr<SpritePlayer> IconOf(const CTemplateEntity& t) {
    if (t.GetSprite().empty()) return nullptr;
    auto icon =
        std::make_unique<SpritePlayer>(kesto::String(t.GetSpriteFolder().c_str()),
                                       kesto::String(ToBinarySpritePath(t.GetSprite()).c_str()), 0.0f, 0.0f);
    icon->SetAnim(ParseEntityIdString(t), true);
    return icon;
}

struct Row {
    std::string name;
    std::string value;
    std::unique_ptr<SpritePlayer> icon;
    std::function<void()> action;
};

// A title, rows of icon, name and value, a close button; a tapped row acts.
class PlainListWindow : public CGui {
public:
    PlainListWindow(int layout, int first, std::string title, std::function<void()> closed)
        : CGui(layout, true, true, true, 3),
          m_first(first),
          m_title(std::move(title)),
          m_closed(std::move(closed)) {
        SetOwnership(WindowOwnership::kOwner);
    }

    void OnButtonClicked(int element) override {
        if (element == m_first + P::kClose && m_closed) m_closed();
    }
    bool OnKeyRelease(int key) override {
        if (key != KeyEventManager::kKeyBack) return false;
        if (m_closed) m_closed();
        return true;
    }
    TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos) override {
        m_pressed = HitRow(pos);
        if (m_pressed >= 0) return this;
        return CGui::OnTouchPress(id, pos);
    }
    void OnTouchRelease(int id, kesto::core::TVector2D<float> pos) override {
        const int row = m_pressed;
        m_pressed = -1;
        if (row < 0) {
            CGui::OnTouchRelease(id, pos);
            return;
        }
        if (HitRow(pos) == row && m_rows[static_cast<std::size_t>(row)].action) {
            // The action may close and delete the window: it runs last.
            std::function<void()> action = m_rows[static_cast<std::size_t>(row)].action;
            action();
        }
    }
    void RenderOverlay() override {
        GUILayout* layout = GetLayout();
        if (layout == nullptr) return;
        layout->DrawText(m_title, m_first + P::kTitle, 0.0f, 0.0f, true, kWhite);
        for (std::size_t i = 0; i < m_rows.size() && i < static_cast<std::size_t>(P::kRows); ++i) {
            const float dy = P::kRowStep * static_cast<float>(i);
            layout->OffsetElement(m_first + P::kCell, 0.0f, dy);
            layout->RenderColourBox(m_first + P::kCell);
            layout->OffsetElement(m_first + P::kCell, 0.0f, -dy);
            float rect[4] = {};
            if (m_rows[i].icon != nullptr && layout->GetElementRect(m_first + P::kIcon, 0.0f, dy, rect)) {
                kesto::core::Rectf r;
                r.min = {rect[0], rect[1]};
                r.max = {rect[0] + rect[2], rect[1] + rect[3]};
                m_rows[i].icon->FitToRect(r, layout->GetScale());
                m_rows[i].icon->Draw();
            }
            layout->DrawText(m_rows[i].name, m_first + P::kName, 0.0f, dy, true, kWhite);
            layout->DrawText(m_rows[i].value, m_first + P::kValue, 0.0f, dy, true, kWhite);
        }
    }

    std::size_t GetRowCount() const { return m_rows.size(); }

protected:
    std::vector<Row> m_rows;

private:
    int HitRow(kesto::core::TVector2D<float> pos) const {
        const GUILayout* layout = GetLayout();
        if (layout == nullptr) return -1;
        for (std::size_t i = 0; i < m_rows.size() && i < static_cast<std::size_t>(P::kRows); ++i) {
            float r[4] = {};
            if (layout->GetElementRect(m_first + P::kCell, 0.0f, P::kRowStep * static_cast<float>(i), r) &&
                pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3]) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    int m_first;
    std::string m_title;
    std::function<void()> m_closed;
    int m_pressed = -1;
};

class PlainPlantShopWindow : public PlainListWindow, public IPlantShopWindow {
public:
    PlainPlantShopWindow(Session& session, PlantShopCallbacks callbacks)
        : PlainListWindow(InventoryLayouts::kPlantShop, P::kPlantShopFirst, Text("STR_UI_PLANT_SHOP"),
                          callbacks.closed),
          m_session(session),
          m_callbacks(std::move(callbacks)) {
        const CMarket* market = CMarket::GetInstance();
        if (market == nullptr) return;
        for (CMarketElement* entry : market->GetActiveElements()) {
            const CTemplateEntity* t = entry != nullptr ? entry->GetTemplate() : nullptr;
            const CMarketPriceEntity* price = entry != nullptr ? entry->GetPriceEntity() : nullptr;
            if (t == nullptr || price == nullptr || !IsPlantShopItem(*t)) continue;
            const std::uint32_t id = static_cast<std::uint32_t>(t->GetId());
            const int currency = price->GetCurrency();
            const int amount = price->GetPrice();
            m_rows.push_back(Row{NameOf(*t), FormatNumber(amount) + (currency == 1 ? " R" : " C"), IconOf(*t),
                                 [this, id, currency, amount] { Choose(id, currency, amount); }});
        }
    }

    CGui* GetWindow() override { return this; }

    // Seeds, plots and plants.
    static bool IsPlantShopItem(const CTemplateEntity& t) {
        const std::uint32_t type = t.GetType();
        return t.IsMapTemplate() &&
               (t.IsSeedTemplate() || type == MakeEntityTag("PLAT") || type == MakeEntityTag("PATT"));
    }

private:
    // Paid here, once; the state plants or places what was paid for.
    void Choose(std::uint32_t templateId, int currency, int amount) {
        if (m_session.purse.GetMoney(currency) < amount) {
            CPopupGui::ShowNoMoneyPopup(m_session, currency, {}, {}, false, amount, false);
            return;
        }
        if (amount > 0 && !m_session.purse.Apply({.reason = PurseReason::kBuy,
                                                  .entry = PurseEntry::kMoney,
                                                  .amount = -amount,
                                                  .id = currency})) {
            return;
        }
        // The state takes the window down and ends when nothing follows.
        PlantShopCallbacks callbacks = m_callbacks;
        if (callbacks.plantChosen) callbacks.plantChosen(templateId);
    }

    Session& m_session;
    PlantShopCallbacks m_callbacks;
};

}  // namespace

std::unique_ptr<IInventoryWindow> PlainItemWindowFactory::MakeInventoryWindow(
    Session& session, InventoryWindowCallbacks callbacks, int guidedItem) {
    return std::make_unique<CInventoryGui>(session, std::move(callbacks), guidedItem, m_inventoryParts);
}

std::unique_ptr<IPlantShopWindow> PlainItemWindowFactory::MakePlantShopWindow(Session& session,
                                                                              PlantShopCallbacks callbacks,
                                                                              int) {
    return std::make_unique<PlainPlantShopWindow>(session, std::move(callbacks));
}

PlainItemWindowFactory& PlainItemWindows() {
    static PlainItemWindowFactory windows;
    return windows;
}

}  // namespace game
