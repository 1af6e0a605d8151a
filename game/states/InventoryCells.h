#pragma once
// The cells of the inventory window's lists, each drawn from layout 26's
// elements at its position in the list. CInventoryItemElement: one stored
// item (icon, name, count, use and remove buttons); use places a map item
// through the window's callback or credits a money item at once, remove
// throws one unit away after a yes/no question. CSpellInventoryElement:
// one spell item (icon, name, description, count up to 99, use and buy
// buttons with the price); use counts the spell's targets on the town map
// and asks, refuses or hands the spell on; buy pays the shop's price. A
// press that drags 8 pixels goes to the list and clicks nothing. Main thread
// only.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/gui/GuiElement.h"

class CTemplateEntity;
class CInventoryItemsTemplateEntity;
class CMarketPriceEntity;

namespace game {

class CTutorialParticle;
class GUILayout;
class SpritePlayer;
struct Session;

// What the cells share: a text key's text (an empty key stays empty), a
// number as text, the first "%d" or "%s" of a text filled (texts come from
// the language files: never a printf format), and an OK message.
std::string InventoryText(const std::string& key);
std::string InventoryNumber(int value);
std::string FillInventoryText(std::string text, const char* token, const std::string& value);
void ShowInventoryMessage(const std::string& text);
// The price a cell charges from a price entry: its price, or its reference
// price when the price is 0; false (outputs untouched) without an entry.
bool GetChargedPrice(const CMarketPriceEntity* entry, int& amount, int& currency);

// A shortfall: money kind (0 coins, 1 rubies), the amount, and what to do
// once the window has covered it (may be empty).
using NoMoneyCallback = std::function<void(int moneyKind, int amount, std::function<void()> paid)>;

// What the item and spell cells share: the template, the position, the
// icon and its sparkle, and two buttons (0 and 1) whose press clicks on a
// release over the same button and goes to the list once dragged 8 pixels.
class CInventoryButtonCell : public CGuiElement {
public:
    ~CInventoryButtonCell() override;

    int GetItemId() const override;
    void SetPosition(float x, float y) override;
    void Update(int elapsedMs) override;
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;

    // The button under the point that reacts; -1 none.
    virtual int HitTest(kesto::core::TVector2D<float> pos) const = 0;

protected:
    CInventoryButtonCell(Session& session, GUILayout& layout, std::shared_ptr<const CTemplateEntity> item,
                         TouchReceiver* list);
    // The button a press takes: the hit test's unless the cell refuses it.
    virtual int PressedAt(kesto::core::TVector2D<float> pos) { return HitTest(pos); }
    // Whether a press plays the click.
    virtual bool ClicksOnPress() const { return true; }
    // The button a release at the point clicks after a press took `pressed`:
    // that one, when the finger is back over it.
    virtual int ReleasedOn(int pressed, kesto::core::TVector2D<float> pos) const {
        return HitTest(pos) == pressed ? pressed : -1;
    }
    virtual void SetButtonLook(int button, bool pressed) = 0;
    virtual void Click(int button) = 0;
    // The element's rectangle at the cell's position holds the point, edges included.
    bool IsOver(int element, kesto::core::TVector2D<float> pos) const;
    // The icon fitted into the element at (x, y); its rectangle in `out`.
    bool DrawIcon(int element, float x, float y, float out[4]);
    void DrawSparkle(const float rect[4]);

    Session& m_session;
    GUILayout& m_layout;
    std::shared_ptr<const CTemplateEntity> m_template;
    std::unique_ptr<SpritePlayer> m_icon;
    std::shared_ptr<CTutorialParticle> m_sparkle;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int m_pressedButton = -1;
};

class CInventoryItemElement : public CInventoryButtonCell {
public:
    static constexpr int kBackground = 64, kCountPlate = 66, kUse = 67, kUsePressed = 68, kRemove = 69,
                         kRemovePressed = 70, kIconRect = 71, kName = 72, kCount = 73, kUseLabel = 74,
                         kRemoveLabel = 75, kUseZone = 76, kRemoveZone = 77, kPointer = 174;
    static constexpr int kLimit = 999;

    // A cell for what the player holds: `count` units of `templateId`
    // (a pet toy has no use button). Null template: a cell that does nothing.
    CInventoryItemElement(Session& session, GUILayout& layout, std::shared_ptr<const CTemplateEntity> item,
                          int count, std::function<void(int)> emptied, int index,
                          std::function<void(int)> use, TouchReceiver* list);
    // A cell for an item arriving while the window is open: count 0, and a
    // pet toy keeps its use button.
    CInventoryItemElement(Session& session, GUILayout& layout, std::shared_ptr<const CTemplateEntity> item,
                          std::function<void(int)> emptied, int index, std::function<void(int)> use,
                          TouchReceiver* list);
    ~CInventoryItemElement() override;

    // One unit more in the player's inventory and the cell; nothing once
    // the player holds 999.
    void AddOne();
    // One unit more in the cell only: the profile has credited it already.
    void CountOne();
    // One unit less; the emptied callback once the count falls below 1.
    void RemoveOne();
    // Credits a money item (then one unit less), else hands the item to the use callback.
    void Use();

    void Render(float x, float y, int clipElement, bool highlight) override;
    // 0 use, 1 remove, -1 nothing (a button the cell lacks or count 0).
    int HitTest(kesto::core::TVector2D<float> pos) const override;
    int GetCount() const { return m_count; }
    bool IsUsable() const { return m_usable; }
    bool IsRemovable() const { return m_removable; }
    int GetIndex() const { return m_index; }
    int GetSprite(int slot) const { return m_sprites[static_cast<std::size_t>(slot)]; }
    const std::string& GetText(int slot) const { return m_texts[static_cast<std::size_t>(slot)]; }

private:
    void Setup();
    void Click(int button) override;
    void SetButtonLook(int button, bool pressed) override;

    std::array<int, 4> m_sprites{};
    std::array<int, 4> m_textElements{};
    std::array<std::string, 4> m_texts;
    std::array<int, 2> m_normalSprites{};
    std::array<int, 2> m_pressedSprites{};
    std::function<void(int)> m_onEmptied;
    std::function<void(int)> m_onUse;
    int m_count = 0;
    int m_index = 0;
    bool m_usable = false;
    bool m_removable = false;
};

class CSpellInventoryElement : public CInventoryButtonCell {
public:
    static constexpr int kNameLine = 83, kEmpty = 84, kHeld = 85, kBuy = 86, kBuyPressed = 87, kCoinIcon = 88,
                         kRubyIcon = 89, kUse = 90, kUsePressed = 91, kName = 92, kDescription = 93,
                         kPrice = 94, kUseLabel = 95, kCount = 96, kIconRect = 97, kUseZone = 80,
                         kBuyZone = 81;
    static constexpr int kUseFrame = 110, kUsePressedFrame = 109, kUseOffFrame = 113;
    static constexpr int kLimit = 99;
    static constexpr int kPurchaseEvent = 13040, kPotionType = 13213, kPotionLocation = 25084;
    // Building categories of kind-3 spells.
    static constexpr int kHouses = 929, kShops = 934;

    CSpellInventoryElement(Session& session, GUILayout& layout,
                           std::shared_ptr<const CInventoryItemsTemplateEntity> item,
                           std::function<void(int spellId, int itemId)> use, std::function<void(int)> bought,
                           NoMoneyCallback noMoney, TouchReceiver* list);
    ~CSpellInventoryElement() override;

    // One potion more, unless the player holds 99.
    void AddOne();
    // One potion more in the cell only: the profile has credited it already.
    void CountOne();
    // Counts the targets: none gives the "..._NO" popup, one or two ask
    // (kind 0 does not), more hand the spell on.
    void UseSpell();
    // Pays the price (or the reference price when the price is 0) and adds
    // one; a shortfall goes to the money callback. No price entry: not for
    // sale, refused and logged.
    void BuySpell();
    // After the window covered a coin shortfall.
    void PayAndAdd(int amount, int currency);
    // False (and the limit popup) at 99 potions.
    bool CheckLimit() const;

    void Render(float x, float y, int clipElement, bool highlight) override;
    // 0 use, 1 buy, -1 nothing.
    int HitTest(kesto::core::TVector2D<float> pos) const override;
    int GetCount() const { return m_count; }
    int GetSprite(int line) const { return m_sprites[static_cast<std::size_t>(line)]; }
    const std::string& GetText(int line) const { return m_texts[static_cast<std::size_t>(line)]; }
    // The price Buy charges and its currency; false without a price entry.
    bool GetPrice(int& amount, int& currency) const;

private:
    void Setup();
    void Cast();
    void ShowCount();
    void TrackPurchase(int coins, int rubies);
    // Buy at 99 potions shows the limit popup as the finger lands.
    int PressedAt(kesto::core::TVector2D<float> pos) override;
    void Click(int button) override;
    void SetButtonLook(int button, bool pressed) override;

    std::array<int, 5> m_sprites{};
    std::array<int, 5> m_textElements{};
    std::array<std::string, 5> m_texts;
    std::function<void(int, int)> m_onUse;
    std::function<void(int)> m_onBought;
    NoMoneyCallback m_onNoMoney;
    int m_count = 0;
};

}  // namespace game
