/*
 * Supplies one shared filter that finds no word in whatever text it is given.
 */
#include "game/contracts/NameFilter.h"

namespace game {

namespace {

class NoWordFilter : public INameFilter {
public:
    // Empty means no match, not an erased name, so the caller must keep its own text.
    std::string CheckText(const std::string& /*text*/) const override { return std::string(); }
};

}  // namespace

const INameFilter& NullNameFilter() {
    static const NoWordFilter filter;
    return filter;
}

}  // namespace game
