#pragma once
// The in-game link commands: the pages the game shows in web views link to
// "goto:" and a command; the web view hands the rest to HandleGotoLink. A
// command opens a shop tab, an inventory tab, the pets shop, the lottery
// pond or a minigame, starts a store purchase, or opens the shop on the item
// the link names; most send tracking event 20890 with their section first.
// Links are outside input: a text over 1 KiB or not UTF-8, and a decoded item
// name with a zero byte or not UTF-8, do nothing; a purchase goes through
// the purchase manager and is refused while the tutorial runs and under
// child protection. A command that cannot be carried out does nothing.

namespace game {

struct Session;

constexpr int kLinkTrackingEvent = 20890;
constexpr int kLinkShopLocation = 48958;
constexpr int kLinkItemLocation = 25084;
constexpr int kLinkPondGiver = 50315;
constexpr int kLinkPondLocation = 49628;
constexpr unsigned kMaxLinkText = 1024;

// `text`: the command, a C string without "goto:"; null does nothing.
void HandleGotoLink(Session& session, const char* text);
// The launcher of the minigame's element on the town map, the camera
// scrolled to it; false when no element of that minigame is on the map.
bool OpenMinigameFromLink(Session& session, int minigameTemplateId);

}  // namespace game
