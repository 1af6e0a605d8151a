#pragma once
// What the community's send-SMS and send-mail composers read and send: the
// friend a tapped link of the friend list names, the characters that end a
// typed address, and the form bodies of a message and a mail. Every value in
// a body is percent-encoded on its own, so an "&" or "=" in an address, a
// name or the message stays inside its value. Main thread.

#include <string>
#include <vector>

namespace ovlive2 {

struct FriendLink {
    enum Kind {
        kClose,   // the list's signal-back address: close without a friend
        kFriend,  // a chosen friend
        kIgnored  // anything else: nothing is added
    };
    Kind kind = kIgnored;
    std::string name;
    std::string userId;
};
// A tapped link of the friend list: "…user_name=NAME?user_id=ID" (one
// character between the name and "user_id="), taken as it stands. An id is
// taken only when it is 1 to 64 bytes without control characters.
FriendLink ReadFriendLink(const std::string& url, const std::string& communityDomain);

// Whether a typed replacement ends the address being typed: it lies inside
// " ;," (a space, a semicolon, a comma). Nothing typed ends nothing.
bool EndsTypedAddress(const std::string& replacement);
// `text` typed after `typing`, the address being typed, one character at a
// time: each separator ends the address so far (kept when not empty) and is
// not typed; `typing` is what is still being typed after the last one.
struct TypedAddresses {
    std::vector<std::string> ended;
    std::string typing;
};
TypedAddresses TypeIntoAddress(const std::string& typing, const std::string& text);

// "&user_id[]=ID" for each friend, then "&message=TEXT".
std::string MessageBody(const std::vector<std::string>& userIds, const std::string& message);

struct MailRecipient {
    std::string email;
    std::string name;  // what the token shows
};
// "&email[]=ADDRESS" for each recipient, then "&name[]=NAME" for each.
std::string MailBody(const std::vector<MailRecipient>& recipients);

// A Facebook identity for the community server: the posted form "&id=ID&name=NAME",
// and the login page's path "/ovive/account/facebook-login/id/ID/name/NAME"
// with every blank of the name turned into "_" first.
std::string FacebookDataBody(const std::string& id, const std::string& name);
std::string FacebookLoginPath(const std::string& id, const std::string& name);

}  // namespace ovlive2
