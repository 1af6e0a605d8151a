/*
 * Routes name checks to one registered filter, falling back to a static one that answers empty.
 */
#include "game/features/NameFilter.h"

namespace game {

namespace {

class NullNameFilter : public INameFilter {
public:
    std::string CheckText(const std::string& /*text*/) const override { return std::string(); }
};

const NullNameFilter g_nullFilter;
// Not owned, so a filter must stay alive while registered.
const INameFilter* g_filter = nullptr;

}  // namespace

const INameFilter& GetNameFilter() {
    return g_filter != nullptr ? *g_filter : g_nullFilter;
}

void SetNameFilter(const INameFilter* filter) {
    g_filter = filter;
}

}  // namespace game
