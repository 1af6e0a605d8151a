#pragma once
// The right to credit the player from a customer-care message. The player
// profile takes gifted values only with a pass, and only the online layer's
// customer-care path (CustomerCareMessages, game/online/messages) can make one:
// no other code can hand the player money this way.

namespace game {

class CustomerCareMessages;

class CustomerCarePass {
private:
    friend class CustomerCareMessages;
    CustomerCarePass() = default;
};

}  // namespace game
