#pragma once
// What the community composers' views share: their colours, the width
// estimate of the label font the overlay draws, and the recipient strip's
// views laid out from its model. Views do not clip, so the strip shows the
// rows that lie wholly inside it, scrolled so that its last row (or the
// address being typed) shows. Main thread.

#include <string>
#include <vector>

#include "lib/ovlive2/screens/RecipientStrip.h"
#include "platform/web/ViewTree.h"

namespace ovlive2::composer {

inline constexpr platform::Colour kNoBackground{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr platform::Colour kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr platform::Colour kBlack{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr platform::Colour kBar{0.43f, 0.52f, 0.64f, 1.0f};
inline constexpr platform::Colour kToken{0.78f, 0.85f, 0.97f, 1.0f};
inline constexpr platform::Colour kTokenInk{0.1f, 0.2f, 0.5f, 1.0f};

// Whether `point` (screen points) lies on `view`, a shown view in the tree.
bool Touches(const platform::ViewTree& tree, platform::ViewId view, platform::Point point);

// About the label font: 13 points a byte, never wider than the box.
float EstimatedWidth(const std::string& text, float box);

struct StripViews {
    platform::ViewId strip = 0, add = 0, caption = 0;
    std::vector<platform::ViewId> tokens;  // made anew by each layout
};

// Lays out `views` from `model`, the add button shown when `addShown`; an
// `entry` view (0: none) at `entryFrame` is the address being typed. Answers
// how far the strip is scrolled.
float LayOutStrip(platform::ViewTree& tree, const RecipientStrip& model, StripViews& views, bool addShown,
                  platform::ViewId entry = 0, const platform::Rect& entryFrame = {});

}  // namespace ovlive2::composer
