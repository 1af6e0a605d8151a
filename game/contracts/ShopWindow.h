#pragma once
// The shop window as its state drives it: made with the tab list, the
// callbacks of a chosen item, of closing and of waiting for the online
// store, and what the opener passes through (tab category, flag, origin,
// required amount, guided item). The session holds the shop's window
// factory (the game's is the plain one of market/ShopWindow.h, a plain
// window on the shop layouts: 38 tablet, 39 wide phone, 35 otherwise); the
// null form makes a window that is no window (GetWindow is null, nothing
// is chosen or closed) and guides to no item. The caller owns the window it
// is handed.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMarketCategory;
class CMarketPriceEntity;

namespace game {

class CGui;
struct Session;

struct ShopWindowLayouts {
    static constexpr int kPhone = 35;
    static constexpr int kTablet = 38;
    static constexpr int kWidePhone = 39;
    // Elements of the plain window.
    static constexpr int kClose = 116;
    static constexpr int kBackdrop = 5;
    static constexpr int kTabCell = 142;
    static constexpr int kTabSelected = 21;
    static constexpr int kTabCaption = 106;
    static constexpr int kEntryCell = 143;
    static constexpr int kEntryIcon = 144;
    static constexpr int kEntryName = 145;
    static constexpr int kEntryPrice = 146;
    static constexpr int kCoinMark = 147;
    static constexpr int kRubyMark = 148;
    static constexpr int kLockedCell = 149;
    // Tab and entry grid of the plain window, in reference pixels.
    static constexpr float kTabStep = 72.0f;
    static constexpr float kEntryStepX = 310.0f;
    static constexpr float kEntryStepY = 100.0f;
    static constexpr int kEntryColumns = 3;
    static constexpr int kEntryRows = 4;
};

struct ShopWindowCallbacks {
    // (template id, category value of the tab, the entry's price record).
    std::function<void(std::uint32_t templateId, int category, CMarketPriceEntity* price)> itemChosen;
    std::function<void()> closed;
    // True while the window waits for the online store.
    std::function<void(bool show)> waiting;
};

struct ShopWindowArgs {
    int layout = ShopWindowLayouts::kPhone;
    int category = 0;
    std::uint8_t flag = 0;
    int origin = 0;
    int requiredAmount = 0;
    int guidedItem = 0;
};

class IShopWindow {
public:
    virtual ~IShopWindow() = default;
    virtual CGui* GetWindow() = 0;
    // Points the player at the item: its tab is selected.
    virtual void GuideToItem(int templateId) = 0;
};

class IShopWindowFactory {
public:
    virtual ~IShopWindowFactory() = default;
    // Never null; the window is not on the window stack yet. It answers
    // through `session`, which outlives it.
    virtual std::unique_ptr<IShopWindow> MakeShopWindow(Session& session,
                                                        const std::vector<const CMarketCategory*>& categories,
                                                        ShopWindowCallbacks callbacks,
                                                        const ShopWindowArgs& args) = 0;
    // The template id of the item the shop guides to; -1 for none.
    virtual int GetGuidedItemId() const = 0;
};

// The null form.
IShopWindowFactory& NullShopWindows();

}  // namespace game
