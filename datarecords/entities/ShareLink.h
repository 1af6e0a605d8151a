#pragma once
// Share links of the link service: a redirect that names the game whose quest
// is shared. The service's host is a setting of the game (scheme and name,
// "https://links.example.org"); until the game sets it, links are relative.

#include <string>

// Sets the host that share links are built on; an empty text clears it.
void SetShareLinkHost(const std::string& host);
const std::string& GetShareLinkHost();

// The redirect link for the promoted game `gameCode` on the configured host:
// host + "/redir/?from=BRMR&op=IPHO&game=" + code + "&ctg=FBOOK". The code
// comes from downloaded data and is percent-encoded, so it can only ever be
// the value of "game".
std::string MakeShareLink(const std::string& gameCode);
