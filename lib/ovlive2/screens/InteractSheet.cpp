/*
 * Decides which buttons an interaction offers and what each one leads to, without touching any
 * view. The caller shows the captions from InteractSheet and hands the pressed index to
 * InteractChoice along with the same details. The answer is a page path, a message or mail to
 * compose, or a request for an alert, whose own index goes to InteractAlertAnswer. Captions and
 * answers are tied by position alone, so adding or moving a button in one function needs the same
 * change in its counterpart.
 */
#include "lib/ovlive2/screens/InteractSheet.h"

#include <utility>

#include "lib/ovlive2/screens/CommunityScreen.h"
#include "lib/ovlive2/screens/CommunityTexts.h"

namespace ovlive2 {
namespace {

// The community text table's rows.
enum TextRow {
    // These numbers are passed to CommunityText as row numbers, so they must change together with
    // that table.
    kCancel = 12,
    kInteract = 13,
    kEmail = 14,
    kRecommendVia = 16,
    kSendMessage = 17,
    kCompareGames = 20,
    kInviteToPlay = 21,
    kDeleteFriend = 22,
    kAddAsFriend = 23,
    kRate = 25,
    kThumbsUp = 26,
    kThumbsDown = 27,
    kOk = 2
};

InteractAction OpenPage(std::string path) {
    InteractAction action;
    action.kind = InteractAction::kOpenPage;
    action.path = std::move(path);
    return action;
}

InteractAction Ask(InteractAction::Kind kind) {
    InteractAction action;
    action.kind = kind;
    return action;
}

InteractAction SendMessage(const InteractDetails& d) {
    InteractAction action;
    action.kind = InteractAction::kSendMessage;
    action.userId = d.userId;
    action.userName = d.userName;
    return action;
}

std::string User(const InteractDetails& d) {
    // Ids are encoded before they join a path, so a "/" in one cannot start a new segment.
    return PercentEncoded(d.userId);
}

}  // namespace

ActionSheet InteractSheet(const InteractDetails& d, int language) {
    ActionSheet sheet;
    const auto text = [language](int row) { return std::string(CommunityText(row, language)); };
    if (d.recommendGame) {
        sheet.title = text(kRecommendVia);
        // The two service names are the same in every language; only the mail caption is looked
        // up.
        sheet.buttons = {text(kEmail), "Twitter", "Facebook"};
    } else if (d.interactFriend && d.isFriend) {
        sheet.title = text(kInteract);
        sheet.buttons = {text(kInviteToPlay), text(kSendMessage), text(kCompareGames)};
        if (d.showRate) sheet.buttons.push_back(text(kRate));
        sheet.buttons.push_back(text(kDeleteFriend));
    } else if (d.interactFriend) {
        sheet.title = text(kInteract);
        sheet.buttons = {text(kSendMessage), text(kCompareGames)};
        if (d.showAddFriend) sheet.buttons.push_back(text(kAddAsFriend));
    } else {
        // None of the flags fits, so shown is left unset and the caller opens nothing.
        return sheet;
    }
    sheet.shown = true;
    sheet.cancel = text(kCancel);
    return sheet;
}

// Maps a button's position to its action. An index outside the handled cases, such as the cancel
// button's, gives a default action.
InteractAction InteractChoice(const InteractDetails& d, int index) {
    const std::string compare = "/ovive/games/compare/uid/" + User(d);
    if (d.interactFriend && d.isFriend) {
        switch (index) {
            case 0:
                return OpenPage("/ovive/challenges/create-challenge?challenged_user_id=" + User(d));
            case 1:
                return SendMessage(d);
            case 2:
                return OpenPage(compare);
            case 3:
                // The rate button is optional and shifts what follows: with showRate, index 3 is
                // rate and 4 is delete; without it, 3 is delete and 4 is cancel.
                return Ask(d.showRate ? InteractAction::kRateAlert : InteractAction::kDeleteAlert);
            case 4:
                return d.showRate ? Ask(InteractAction::kDeleteAlert) : InteractAction{};
            default:
                return {};
        }
    }
    if (d.interactFriend) {
        switch (index) {
            case 0:
                return SendMessage(d);
            case 1:
                return OpenPage(compare);
            case 2:
                // Without showAddFriend the sheet has two buttons, so index 2 is cancel.
                return d.showAddFriend ? OpenPage("/ovive/account/add-friend/uid/" + User(d))
                                       : InteractAction{};
            default:
                return {};
        }
    }
    if (!d.recommendGame) return {};
    const std::string game = PercentEncoded(d.gameId);
    switch (index) {
        case 0: {
            InteractAction mail;
            mail.kind = InteractAction::kSendMail;
            mail.gameId = d.gameId;
            // The path leaves here with "%@" unfilled; the game's id travels beside it in gameId,
            // not encoded.
            mail.path = "/ovive/games/recommend-via-mail/id/%@";
            return mail;
        }
        case 1:
            return OpenPage("/ovive/games/recommend-via-twitter/id/" + game);
        case 2:
            return OpenPage("/ovive/games/show-game/gid/" + game + "/fb_send/yes");
        default:
            return {};
    }
}

InteractAlert RateAlert(int language) {
    // Three buttons, with cancel last; InteractAlertAnswer recognises this alert by that count.
    return {CommunityText(kRate, language),
            {CommunityText(kThumbsUp, language), CommunityText(kThumbsDown, language),
             CommunityText(kCancel, language)}};
}

InteractAlert DeleteAlert(int language) {
    // Here cancel comes first and the confirming button second, so index 1 deletes.
    return {CommunityText(kDeleteFriend, language),
            {CommunityText(kCancel, language), CommunityText(kOk, language)}};
}

// The alerts are told apart only by their number of buttons, so giving both the same number would
// mix up their answers.
InteractAction InteractAlertAnswer(const InteractDetails& d, int buttons, int index) {
    if (buttons == 3) {
        if (index != 0 && index != 1) return {};
        // Thumbs up, index 0, sends value 1 and thumbs down, index 1, sends value 0.
        return OpenPage("/ovive/friends/evaluate/fid/" + User(d) + "/value/" + (index == 0 ? "1" : "0") +
                        "/iDelete=1");
    }
    if (index == 1) return OpenPage("/ovive/friends/delete-friend/uid/" + User(d));
    return {};
}

}  // namespace ovlive2
