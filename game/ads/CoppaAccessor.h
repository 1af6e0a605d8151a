#pragma once
// What the world map asks of the child-protection accessor: whether the
// player is child-protected. The age gate registers its answer; the null form
// says no.

namespace game {

class ICoppaAccessor {
public:
    virtual ~ICoppaAccessor() = default;
    virtual bool IsCoppaLimited() const = 0;
};

class NullCoppaAccessor : public ICoppaAccessor {
public:
    bool IsCoppaLimited() const override { return false; }
};

// The registered answer, or the null form.
ICoppaAccessor& GetCoppaAccessor();
// `accessor` (not owned) answers from now on; null restores the null form.
void SetCoppaAccessor(ICoppaAccessor* accessor);

}  // namespace game
