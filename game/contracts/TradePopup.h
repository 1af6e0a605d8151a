#pragma once
// The trade popup window (a bubble with a title, a text, two buttons and a
// row of item icons) that the quest and reward screens make, and its maker.
// The session holds the maker; the null form makes no window, and the item
// explanation then shows its text in the plain message popup instead.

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

class ITradePopupMaker {
public:
    virtual ~ITradePopupMaker() = default;
    // Sets `window` to the window, owned by the caller, with its two button
    // callbacks; it takes the content's icons. Leaves `window` as it is when
    // none is made (the icons stay the caller's). (An out parameter: the
    // window's type is the window library's, unknown here.)
    virtual void Make(std::function<void()> first, std::function<void()> second,
                      const TradePopupContent& content, std::unique_ptr<CGui>& window) = 0;
};

// The null form.
ITradePopupMaker& NullTradePopupMaker();

}  // namespace game
