// The social data cache's own rules: absent kinds, the logout's clear, user
// data stored as a copy with its bytes; and a share's placeholder
// replacement.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/online/social/SNSDataCache.h"
#include "game/online/social/ShareInfo.h"

namespace {

using game::sns::SNSDataCache;
using game::sns::TSNSData;

// Takes one cache through a fixed sequence in which later checks rely on earlier writes, then
// passes one share through three replacements in a row. The helper builds a record from one field
// and raw bytes; the length comes from the string's size, so no terminator is needed or counted.
sociallib::SNSUserData Data(const std::string& bytes) {
    return sociallib::SNSUserData(
        {{"id", "7"}}, CDynamicMemoryStream(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
}

TEST(SNSDataCache, AbsentKindsTheLogoutsClearAndCopiesOfUserData) {
    SNSDataCache cache;
    std::string out = "before";
    EXPECT_FALSE(cache.GetString(TSNSData::kName, out));
    EXPECT_EQ(out, "before") << "left as it was";
    EXPECT_FALSE(cache.HasString(TSNSData::kName));
    EXPECT_TRUE(cache.GetList(TSNSData::kFriendsToInvite).empty());
    // GetList gives a reference into the cache, so an element pushed through it must show up in
    // the next call. A returned copy would leave that call with an empty list.
    cache.GetList(TSNSData::kFriendsToInvite).push_back("added");
    EXPECT_EQ(cache.GetList(TSNSData::kFriendsToInvite), std::vector<std::string>{"added"})
        << "the kind is kept";

    cache.SetString(TSNSData::kName, "Ann");
    cache.SetString(TSNSData::kUserId, "42");
    cache.SetList(TSNSData::kFriendsToInvite, {"a", "b"});
    cache.SetUserNames({{"a", "Al"}});
    cache.SetUserData("a", Data("first"));
    // The second write under the same id replaces the first. The two byte strings differ in
    // length, 5 against 7, so a buffer or size left from the first would show below.
    cache.SetUserData("a", Data("second!"));
    ASSERT_EQ(cache.GetAllUserData().size(), 1u);
    const sociallib::SNSUserData& held = cache.GetUserData("a");
    ASSERT_TRUE(held.hasData());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held.data().getBuffer()), held.data().getSize()),
              "second!");
    EXPECT_TRUE(cache.HasUserNames());

    // The argument names one kind only, yet the user names and all user data go with it, while the
    // name and the list stay.
    cache.Clear(TSNSData::kUserId);
    EXPECT_FALSE(cache.HasString(TSNSData::kUserId));
    EXPECT_TRUE(cache.GetString(TSNSData::kName, out));
    EXPECT_EQ(out, "Ann");
    EXPECT_EQ(cache.GetList(TSNSData::kFriendsToInvite), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(cache.HasUserNames());
    EXPECT_TRUE(cache.GetAllUserData().empty());
    // Reading an absent user adds it, empty.
    EXPECT_FALSE(cache.GetUserData("z").hasData());
    EXPECT_TRUE(cache.HasUserData("z"));
}

TEST(ShareInfo, EveryOccurrenceIsReplacedLeftToRightAndNeverExpandedAgain) {
    game::sns::ShareInfo share;
    share.message = "%p% met %p%";
    share.name = "%p%";
    share.description = "no placeholder";
    share.link = "https://l.example.org/?a=%p%&b=%p%";
    share.picture = "%p%.png";
    // The new text contains the placeholder itself, so the search has to go on behind what it
    // inserted; starting over would find "%p%" again without end.
    share.ReplacePlaceholder("%p%", "x%p%y");
    EXPECT_EQ(share.message, "x%p%y met x%p%y");
    EXPECT_EQ(share.name, "x%p%y");
    EXPECT_EQ(share.description, "no placeholder");
    EXPECT_EQ(share.link, "https://l.example.org/?a=x%p%y&b=x%p%y");
    EXPECT_EQ(share.picture, "%p%.png") << "the picture is not a text of the story";
    // An empty placeholder would match at every position, so it has to change nothing.
    share.ReplacePlaceholder("", "never");
    EXPECT_EQ(share.description, "no placeholder");
    share.ReplacePlaceholder("x%p%y", "");
    EXPECT_EQ(share.message, " met ");
}

}  // namespace
