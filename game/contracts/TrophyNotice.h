#pragma once
// The shell's community trophy notice as the achievement popup sees it:
// whether the notice of the last trophy has finished (the popup's banner
// slides in only then), and the popup clearing that when it closes. The
// session holds the answer; the null form is a notice that never finishes.

namespace game {

class ITrophyNotice {
public:
    virtual ~ITrophyNotice() = default;
    virtual bool IsDone() const = 0;
    virtual void ClearDone() = 0;
};

// The null form.
ITrophyNotice& NullTrophyNotice();

}  // namespace game
