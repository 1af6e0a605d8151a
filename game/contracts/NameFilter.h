#pragma once
// The name filter that player-made names (town names, pet names) pass
// through: it answers the text with a listed word starred out, or an empty
// text when no listed word occurs. The session holds it; the null form knows
// no word and answers empty, so every name stays as it is.

#include <string>

namespace game {

class INameFilter {
public:
    virtual ~INameFilter() = default;
    virtual std::string CheckText(const std::string& text) const = 0;
};

// The null form.
const INameFilter& NullNameFilter();

}  // namespace game
