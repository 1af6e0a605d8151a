#pragma once
// ISNSRequestDispatcher: what the social-network manager hands each social
// request the library finished, and the shares it posted on the player's own
// wall (whose result arrives later as a wall post's). The manager owns one,
// made with a reference back to it.

namespace sociallib {
class SNSRequestState;
}

namespace game::sns {

struct ShareInfo;

class ISNSRequestDispatcher {
public:
    virtual ~ISNSRequestDispatcher() = default;
    // The result of one finished request (done or failed); types without a
    // handler are dropped.
    virtual void Dispatch(sociallib::SNSRequestState& request) = 0;
    // A copy of a share handed to the library as a post on the player's wall.
    virtual void QueueShare(const ShareInfo& share) = 0;
};

}  // namespace game::sns
