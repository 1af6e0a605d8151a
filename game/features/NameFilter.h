#pragma once
// The name filter that player-made names (town names, pet names) pass
// through: it answers the text with a listed word starred out, or an empty
// text when no listed word occurs. The filter registers itself; the null
// form knows no word and answers empty, so every name stays as it is.

#include <string>

namespace game {

class INameFilter {
public:
    virtual ~INameFilter() = default;
    virtual std::string CheckText(const std::string& text) const = 0;
};

// The registered filter, or the null form.
const INameFilter& GetNameFilter();
// `filter` (not owned) answers from now on; null restores the null form.
void SetNameFilter(const INameFilter* filter);

}  // namespace game
