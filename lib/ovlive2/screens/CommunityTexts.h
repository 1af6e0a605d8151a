#pragma once
// The texts the older community screens show themselves (tab captions,
// titles, button titles, alert messages): 28 rows in the ten community
// languages, row 0 each language's own code.

namespace ovlive2 {

constexpr int kCommunityTextRows = 28;
constexpr int kCommunityLanguages = 10;

// The text of `row` (0-27; others read "") in community language
// `language`; a language outside 0-9 reads as 0 (English).
const char* CommunityText(int row, int language);
// `language` when it is 0-9, else 0.
int CommunityLanguage(int language);

}  // namespace ovlive2
