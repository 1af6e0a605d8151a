#pragma once
// The community's Interact screen without its views: the action sheet a
// player or game page asks for (a friend's, another player's or the
// recommend-game sheet), what each of its buttons does, and the answers of
// the rate and delete alerts it may ask first. Page addresses are paths on
// the community web-app server with each value percent-encoded. Main thread.

#include <string>
#include <vector>

namespace ovlive2 {

// What the page told about the player or the game.
struct InteractDetails {
    std::string userId;
    std::string userName;
    std::string gameId;
    std::string gameName;  // kept, not used by the actions
    std::string message;   // kept, not used by the actions
    bool recommendGame = false;
    bool interactFriend = false;
    bool isFriend = false;
    bool showAddFriend = false;
    bool showRate = false;
};

struct ActionSheet {
    bool shown = false;
    std::string title;
    std::vector<std::string> buttons;  // the cancel button follows them
    std::string cancel;
};

struct InteractAction {
    enum Kind { kNothing, kOpenPage, kSendMessage, kSendMail, kRateAlert, kDeleteAlert };
    Kind kind = kNothing;
    std::string path;  // kOpenPage: the page; kSendMail: the mail page's address, its "%@" left in
    std::string userId, userName;  // kSendMessage
    std::string gameId;            // kSendMail
};

struct InteractAlert {
    std::string message;
    std::vector<std::string> buttons;  // in index order, the cancel button first when it has one
};

ActionSheet InteractSheet(const InteractDetails& details, int language);
// Button `index` (from 0, the cancel button last) of the sheet.
InteractAction InteractChoice(const InteractDetails& details, int index);
InteractAlert RateAlert(int language);
InteractAlert DeleteAlert(int language);
// The answer `index` of an alert of `buttons` buttons: three buttons are
// the rating, any other number the delete question.
InteractAction InteractAlertAnswer(const InteractDetails& details, int buttons, int index);

}  // namespace ovlive2
