#pragma once
// What the world map asks of the child-protection accessor: whether the
// player is child-protected. The session holds the age gate's answer; the
// null form says no.

namespace game {

class ICoppaAccessor {
public:
    virtual ~ICoppaAccessor() = default;
    virtual bool IsCoppaLimited() const = 0;
};

// The null form.
const ICoppaAccessor& NullCoppaAccessor();

}  // namespace game
