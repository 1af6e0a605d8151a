#pragma once
// The community service's request texts as the server reads them: the
// query value "b" is a "|"-separated text ("f|<function>|i|<game>|" and the
// request's key and value pairs, each followed by "|") encoded in 6-bit
// groups, least significant bit first, as the symbols "0-9A-Za-z-_"; a text
// of a whole multiple of 3 bytes gets one more symbol "0".

#include <string>
#include <string_view>
#include <vector>

namespace larkserver {

// False for a text no encoding gives: a stray symbol, a length of 4k
// symbols, fill bits that are not zero, a wrong closing symbol.
bool DecodeCommunityText(std::string_view encoded, std::string& text);
std::string EncodeCommunityText(std::string_view text);
// The fields of a request text; false unless it ends in "|", holds an even
// number of fields, and starts "f|<digits>|".
bool SplitCommunityText(std::string_view text, std::vector<std::string>& fields);
// The text as the server keeps it: in the registration and the login (11,
// 15), whose "p" is the password, every "p" value as "***". Elsewhere "p" is
// no secret (a rank list's last row) and stays.
std::string MaskCommunityText(const std::vector<std::string>& fields);
bool CarriesPassword(const std::vector<std::string>& fields);

}  // namespace larkserver
