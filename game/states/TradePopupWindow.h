#pragma once
// The trade popup window (a bubble with a title, a text, two buttons and a
// row of item icons) that the quest and reward screens make. They register
// their maker; until then no window is made and the trade popup state shows
// nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

class CGui;
class SpritePlayer;

struct TradePopupContent {
    std::string title;
    std::string text;
    std::string firstCaption;
    std::string secondCaption;
    std::string iconSprite;
    int iconNumber = 0;
    std::vector<SpritePlayer*> icons;  // handed to the window as they are
};

// Makes the window, owned by the caller, with its two button callbacks.
using TradePopupMaker = std::function<std::unique_ptr<CGui>(
    std::function<void()> first, std::function<void()> second, const TradePopupContent& content)>;

// A window of the registered maker, or null without one.
std::unique_ptr<CGui> MakeTradePopup(std::function<void()> first, std::function<void()> second,
                                     const TradePopupContent& content);
// `maker` makes the windows from now on; empty: none are made.
void SetTradePopupMaker(TradePopupMaker maker);

}  // namespace game
