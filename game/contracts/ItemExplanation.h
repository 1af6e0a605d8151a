#pragma once
// The popup that explains a kind of inventory item when its first item
// arrives: a title and a text, the category's picture and the item's icon.
// The session holds the answer; the null form shows nothing.

#include <string>

namespace game {

struct ItemExplanation {
    int categoryId = 0;
    // Text keys, empty for a category without its own texts.
    std::string titleKey;
    std::string bodyKey;
    // The category's picture: sprite path (binary name) and picture number.
    std::string pictureSprite;
    int pictureNumber = 0;
    // The item's icon: binary sprite name, folder and animation.
    std::string iconSprite;
    std::string iconFolder;
    int iconAnimation = 0;
};

class IItemExplanations {
public:
    virtual ~IItemExplanations() = default;
    // Shows the popup over the current game state; nothing without one.
    virtual void Show(const ItemExplanation& explanation) = 0;
};

// The null form.
IItemExplanations& NullItemExplanations();

}  // namespace game
