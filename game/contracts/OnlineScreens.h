#pragma once
// The friends and gifting screens: the invite-friends, gift choice and
// friend choice windows the online states show, and the send-gift state the
// inventory's gift tab and a visited friend's town open. The session holds
// the game's answer; the null form makes no window and opens nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/TownWindows.h"

namespace game {

struct Session;

class IOnlineScreens {
public:
    using Closed = std::function<void()>;
    using InviteFinished = std::function<void(bool sent)>;
    using GiftChosen = std::function<void(std::uint32_t giftTemplateId, std::uint32_t value)>;
    using FriendsChosen = std::function<void(const std::vector<std::string>& friendIds)>;

    virtual ~IOnlineScreens() = default;

    // Each window is owned by the caller and not yet on the window stack;
    // null when there is none (its GetWindow is never null).
    // The invite window closes itself (CGui::Close and Hide) when the player
    // ends the invitation, then calls `finished`; `noFriends` when it finds
    // nobody to invite.
    virtual std::unique_ptr<ITownWindow> MakeInviteWindow(Session& session, InviteFinished finished,
                                                          Closed noFriends) = 0;
    // The gifts the player may send; `oneFriend` when they go to one friend.
    virtual std::unique_ptr<ITownWindow> MakeGiftWindow(Session& session, bool oneFriend, Closed closed,
                                                        GiftChosen chosen, Closed other) = 0;
    // The friends a gift may go to now (a day after the last one).
    virtual std::unique_ptr<ITownWindow> MakeFriendWindow(Session& session, Closed closed,
                                                          FriendsChosen chosen) = 0;

    // Opens the send-gift state over the current map state, for `friendId`
    // alone or, with an empty id, for friends the player picks. False when
    // nothing was opened.
    virtual bool OpenSendGift(Session& session, const std::string& friendId) = 0;
};

// No windows and no send-gift state: the null form, and the base of an
// answer that has only some of them.
class NoOnlineScreens : public IOnlineScreens {
public:
    std::unique_ptr<ITownWindow> MakeInviteWindow(Session&, InviteFinished, Closed) override;
    std::unique_ptr<ITownWindow> MakeGiftWindow(Session&, bool, Closed, GiftChosen, Closed) override;
    std::unique_ptr<ITownWindow> MakeFriendWindow(Session&, Closed, FriendsChosen) override;
    bool OpenSendGift(Session&, const std::string&) override;
};

// The null form.
IOnlineScreens& NullOnlineScreens();

}  // namespace game
