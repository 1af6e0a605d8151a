// The downloaded quests' feed and quest files: which entries are quests for
// this device, the file names taken from links, calendar dates, and every
// rule of reading a quest file.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "datarecords/entities/ShareLink.h"
#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "game/quests/ExternalQuestFiles.h"

namespace {

// The feed test writes the first id in lower case and the last in capitals, so matching an author
// must ignore case.
const game::FeedDevice kDevice{"0A:1B:2C:3D:4E:5F", "ad-7", "vendor-9"};

TEST(ExternalQuestFeed, ReadsEntriesAndPicksThoseForThisDevice) {
    TiXmlDocument document;
    ASSERT_TRUE(game::ParseOutsideXml(
        "<feed><entry><title>[CROSS-PROMO][GOLD] A</title><updated>1</updated><link "
        "href='https://h/q/a.xml'/></entry>"
        "<other/><entry><title>[CROSS-PROMO] B</title><author><name>x 0a:1b:2c:3d:4e:5f "
        "y</name></author></entry>"
        "<entry><title>[CROSS-PROMO] C</title><author><name>VENDOR-9</name></author></entry>"
        "<entry><title>[CROSS-PROMO] D</title><author><name>someone else</name></author></entry>"
        "<entry><title>[cross-promo][GOLD] E</title></entry><entry/></feed>",
        game::kMaxFeedBytes, document));
    const std::vector<game::FeedEntry> entries = game::ReadFeedEntries(*document.RootElement());
    // The <other/> element is passed over, while the empty <entry/> still counts, which makes six.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].updated, "1");
    EXPECT_EQ(entries[0].link, "https://h/q/a.xml");
    EXPECT_EQ(entries[1].authorName, "x 0a:1b:2c:3d:4e:5f y");
    // Entry 0 has the [GOLD] tag and needs no author. Entry 1 has the first device id inside a
    // longer author name, and entry 2 the vendor id alone. Entry 3 names someone else, entry 4 has
    // its first tag in lower case, and entry 5 is empty.
    const bool expected[] = {true, true, true, false, false, false};
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(game::IsQuestForDevice(entries[i], kDevice), expected[i]) << i;
    // A device without ids is named by no author.
    EXPECT_FALSE(game::IsQuestForDevice(entries[3], game::FeedDevice{}));
}

TEST(ExternalQuestFeed, RefusesOversizedBrokenAndErrorDocuments) {
    TiXmlDocument document;
    EXPECT_FALSE(game::ParseOutsideXml("<feed><entry>", game::kMaxFeedBytes, document));
    EXPECT_FALSE(game::ParseOutsideXml("", game::kMaxFeedBytes, document));
    // This document is well formed; it is refused for the error element under its root.
    EXPECT_FALSE(game::ParseOutsideXml("<feed><error><error_message>x</error_message></error></feed>",
                                       game::kMaxFeedBytes, document));
    // The spaces alone fill the limit and the two tags add 13 bytes. The XML is valid, so only its
    // size can refuse it.
    const std::string big = "<feed>" + std::string(game::kMaxFeedBytes, ' ') + "</feed>";
    EXPECT_FALSE(game::ParseOutsideXml(big, game::kMaxFeedBytes, document));
    // The smallest feed is accepted, and in the same document object that the refused texts went
    // through.
    EXPECT_TRUE(game::ParseOutsideXml("<feed/>", game::kMaxFeedBytes, document));
}

TEST(ExternalQuestFeed, FileNamesFromLinksStayPlainNames) {
    struct Case {
        const char* link;
        bool usable;
        const char* name;
    } const cases[] = {
        {"https://h/q/meadow.xml", true, "meadow.xml"},
        {"https://h/q/", false, ""},
        {"meadow.xml", false, ""},
        {"", false, ""},
        {"https://h/q/..", true, "questfile.xml"},
        {"https://h/q/.hidden", true, "questfile.xml"},
        {"https://h/q/a b\\c.xml?x=1#f", true, "a_b_c.xml"},
        {"https://h/q/?", true, "questfile.xml"},
        {"https://h/q/..%2F..%2Fx", true, "questfile.xml"},
        {"https://h/q/x..%2Fy", true, "x.._2Fy"},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(game::QuestFileNameFromLink(c.link, name), c.usable) << c.link;
        // Checked for refused links too: their name has to be empty.
        EXPECT_EQ(name, c.name) << c.link;
    }
    // A long name is cut: 300 characters come back as 96.
    EXPECT_EQ(game::PlainDownloadName(std::string(300, 'a'), "f").size(), 96u);
}

TEST(ExternalQuestFeed, IconNamesAreIndexedPastTakenAndReservedNames) {
    // Both plain names and their first index are taken here, so the next free name has index 2.
    const std::set<std::string> inCache = {"icon.png", "icon(1).png", "star", "star(1)"};
    auto taken = [&](const std::string& name) { return inCache.count(name) != 0; };
    // Reserved names count as taken although the cache does not hold them, so two icons chosen in
    // one pass cannot share a file: with "icon(2).png" reserved, "icon.png" becomes "icon(3).png".
    // The index goes before the extension, or at the end when there is none, as in "star(2)". A
    // link with only "?" after the slash falls back to "icon", which is free here because only
    // "icon.png" is cached.
    struct Case {
        const char* url;
        std::vector<std::string> reserved;
        const char* name;
    } const cases[] = {
        {"https://h/i/new.png", {}, "new.png"},
        {"https://h/i/icon.png", {}, "icon(2).png"},
        {"https://h/i/icon.png", {"icon(2).png"}, "icon(3).png"},
        {"https://h/i/new.png", {"new.png", "new(1).png"}, "new(2).png"},
        {"https://h/i/star", {}, "star(2)"},
        {"https://h/i/icon.png?", {}, "icon(2).png"},
        {"https://h/i/?", {}, "icon"},
        {"https://h/i/../../etc/passwd", {}, "passwd"},
        {"https://h/i/a.b.png", {}, "a.b.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::ChooseIconFileName(c.url, taken, c.reserved), c.name) << c.url;
    // Every name taken: the index stops at 1000 and that name is kept.
    EXPECT_EQ(game::ChooseIconFileName("https://h/i/full.png", [](const std::string&) { return true; }, {}),
              "full(1000).png");
}

// Dates are calendar seconds whatever the zone the device is in.
TEST(ExternalQuestFeed, CalendarSecondsIgnoreTheTimeZone) {
    const char* const zones[] = {"UTC", "Europe/Moscow", "America/Sao_Paulo"};
    const char* before = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = before != nullptr ? before : "";
    for (const char* zone : zones) {
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ value before the conversions below.
        tzset();
        EXPECT_EQ(game::CalendarSeconds(2013, 5, 17, 0, 0, 0), 1368748800) << zone;
        EXPECT_EQ(game::CalendarSeconds(1970, 1, 1, 0, 0, 0), 0) << zone;
        // A day past the month's end rolls over: 31 February 2013 is three days after the 28th, so
        // 01:02:03 falls on 3 March.
        EXPECT_EQ(game::CalendarSeconds(2013, 2, 31, 1, 2, 3), 1362272523) << zone;  // 3 March
        // Dates outside the 32-bit range are held at its ends instead of wrapping around.
        EXPECT_EQ(game::CalendarSeconds(1, 1, 1, 0, 0, 0), INT32_MIN) << zone;
        EXPECT_EQ(game::CalendarSeconds(9999, 12, 31, 23, 59, 59), INT32_MAX) << zone;
    }
    // The environment is shared by the whole process, so later tests would otherwise run in the
    // last zone. A TZ that was not set is removed, not set to an empty value.
    if (before != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A complete quest file; each case replaces one part of it.
std::string QuestFile(const std::string& replace = "", const std::string& with = "") {
    // The empty DE name and the languages left out are part of the complete file: ReadsEveryField
    // expects the English text in their place.
    std::string file =
        "<quest>"
        "<startDate><year>2013</year><month>5</month><day>17</day></startDate>"
        "<endDate><year>2013</year><month>6</month><day>1</day><hour>12</hour><minute>30</minute></endDate>"
        "<questName><EN>Meadow</EN><FR>Prairie</FR><DE></DE></questName>"
        "<questDescription><EN>Get it.</EN></questDescription>"
        "<preQuestText><EN>Heard?</EN></preQuestText>"
        "<postQusetText><EN>Done!</EN></postQusetText>"
        "<taskDescription><EN>Install.</EN></taskDescription>"
        "<reward><coins>500</coins><cash>5</cash><mana>3</mana><XP>40</XP><item>7</item></reward>"
        "<conditions><unlockLevel>3</unlockLevel></conditions>"
        "<IGP><iPhone>MEAD</iPhone><iPad>MEAH</iPad></IGP>"
        "<taskSkipPrice>5</taskSkipPrice><taskBIID>11</taskBIID><questBIID>12</questBIID>"
        "<workerQuestGiver>Ava</workerQuestGiver>"
        "<shareMSG><shareBIID>13</shareBIID><shareTitle><EN>T</EN></shareTitle>"
        "<shareDescription><EN>D</EN><RU>R</RU></shareDescription></shareMSG>"
        "<iconURL>https://h/i/meadow.png</iconURL>"
        "</quest>";
    // Only the first occurrence is replaced, so a fragment must be long enough to hit the right
    // part, as "<year>2013</year><month>5" does for the start date. With no arguments the file
    // comes back whole.
    if (!replace.empty()) {
        const size_t at = file.find(replace);
        // Catches a fragment that no longer occurs in the file; its case would otherwise test the
        // unchanged file. ASSERT_NE cannot be used because the function returns a value.
        EXPECT_NE(at, std::string::npos) << replace;
        if (at != std::string::npos) file.replace(at, replace.size(), with);
    }
    return file;
}

// Small lookup tables with one hit each: item 7 gives 70, level 3 gives conditions 30 and 31, and
// "Ava" gives 1. Any other input gives 0 or an empty list, which the tests of the defaults rely
// on.
game::QuestFileTables Tables(int deviceClass = 0) {
    game::QuestFileTables tables;
    tables.itemForTrackingId = [](int id) { return id == 7 ? 70 : 0; };
    tables.levelConditions = [](int level) {
        return level == 3 ? std::vector<int>{30, 31} : std::vector<int>{};
    };
    tables.questGiverByName = [](const std::string& name) { return name == "Ava" ? 1 : 0; };
    tables.shareMessage = "Play with me";
    tables.deviceClass = deviceClass;
    return tables;
}

// False can come from either stage: the XML is refused, or the quest rules fail.
bool Parse(const std::string& text, CExternalQuestEntity& quest, int deviceClass = 0) {
    TiXmlDocument document;
    if (!game::ParseOutsideXml(text, game::kMaxQuestFileBytes, document)) return false;
    return game::ParseQuestFile(document.RootElement(), quest, Tables(deviceClass));
}

TEST(ExternalQuestFile, ReadsEveryField) {
    // The share link expected at the end of this test starts with this host.
    SetShareLinkHost("https://links.test");
    CExternalQuestEntity quest;
    ASSERT_TRUE(Parse(QuestFile(), quest, 1));
    // The start date has no hour or minute and is read as midnight.
    EXPECT_EQ(quest.GetStartDate(), 1368748800);
    // 1 June 2013, 12:30: midnight is 1370044800, and 45000 seconds are added.
    EXPECT_EQ(quest.GetEndDate(), 1370089800);
    // One entry for each of the ten languages: English first, French second. German is present but
    // empty and takes the English text like the missing ones.
    const std::vector<std::string> names = {"Meadow", "Prairie", "Meadow", "Meadow", "Meadow",
                                            "Meadow", "Meadow",  "Meadow", "Meadow", "Meadow"};
    EXPECT_EQ(quest.m_questName, names);
    EXPECT_EQ(quest.m_taskDescription, std::vector<std::string>(10, "Install."));
    EXPECT_EQ(quest.GetRewardCoins(), 500);
    EXPECT_EQ(quest.GetRewardCash(), 5);
    EXPECT_EQ(quest.GetRewardMana(), 3);
    EXPECT_EQ(quest.GetRewardXP(), 40);
    // The file says 7; the quest stores the id the table gives for it.
    EXPECT_EQ(quest.GetRewardItemId(), 70);
    EXPECT_EQ(quest.m_conditionIds, (std::vector<int32_t>{30, 31}));
    EXPECT_EQ(quest.m_promotedGameCodes, (std::vector<std::string>{"MEAD", "MEAH"}));
    EXPECT_EQ(quest.GetTaskSkipPrice(), 5);
    EXPECT_EQ(quest.GetTaskBIID(), 11);
    EXPECT_EQ(quest.GetQuestBIID(), 12);
    EXPECT_EQ(quest.GetWorkerQuestGiverId(), 1);
    EXPECT_EQ(quest.GetShareBIID(), 13);
    // This text comes from the tables, not from the quest file, and is the same in every language.
    EXPECT_EQ(quest.m_shareMessage, std::vector<std::string>(10, "Play with me"));
    EXPECT_EQ(quest.m_shareDescription[9], "R");
    // The game code is MEAH, the iPad entry of the file, because the quest was parsed with device
    // class 1.
    EXPECT_EQ(quest.GetShareLink(), "https://links.test/redir/?from=BRMR&op=IPHO&game=MEAH&ctg=FBOOK");
    SetShareLinkHost("");
}

TEST(ExternalQuestFile, RejectsAndRepairsAsTheFormatSays) {
    // A month or day out of range, a missing day or the year 10000 refuses the file, while a bad
    // hour or minute does not. The English name, the reward and the conditions element are
    // required, though the conditions may be empty. The task id may be missing or 0 only without a
    // skip price: removing both is accepted, removing the id alone is not. The quest id must be a
    // number other than 0.
    struct Case {
        const char* replace;
        const char* with;
        bool accepted;
    } const cases[] = {
        {"<month>5</month>", "<month>0</month>", false},
        {"<month>5</month>", "<month>13</month>", false},
        {"<day>17</day>", "<day>32</day>", false},
        {"<day>17</day>", "<day>0</day>", false},
        {"<day>17</day>", "", false},
        {"<year>2013</year><month>5", "<year>10000</year><month>5", false},
        {"<hour>12</hour>", "<hour>24</hour>", true},
        {"<minute>30</minute>", "<minute>-1</minute>", true},
        {"<EN>Meadow</EN>", "<EN></EN>", false},
        {"<preQuestText><EN>Heard?</EN></preQuestText>", "", false},
        {"<reward><coins>500</coins><cash>5</cash><mana>3</mana><XP>40</XP><item>7</item></reward>", "",
         false},
        {"<conditions><unlockLevel>3</unlockLevel></conditions>", "<conditions/>", true},
        {"<conditions><unlockLevel>3</unlockLevel></conditions>", "", false},
        {"<iPad>MEAH</iPad>", "<iPad></iPad>", false},
        {"<iPhone>MEAD</iPhone>", "", false},
        {"<taskBIID>11</taskBIID>", "", false},
        {"<taskBIID>11</taskBIID>", "<taskBIID>0</taskBIID>", false},
        {"<taskSkipPrice>5</taskSkipPrice><taskBIID>11</taskBIID>", "", true},
        {"<questBIID>12</questBIID>", "", false},
        {"<questBIID>12</questBIID>", "<questBIID>zero</questBIID>", false},
        {"<shareBIID>13</shareBIID>", "", true},
        {"<quest>", "<quest><error/>", false},
    };
    for (const Case& c : cases) {
        // A new quest for each row, so values left by an earlier row cannot influence the next.
        CExternalQuestEntity quest;
        EXPECT_EQ(Parse(QuestFile(c.replace, c.with), quest), c.accepted) << c.replace << " -> " << c.with;
    }
}

TEST(ExternalQuestFile, DefaultsOfTheOptionalParts) {
    // The last four numbers are the results expected after the replacement. A missing or unknown
    // giver gives 976, and an item of 0 or one the table does not know gives 0. Level 20 has no
    // conditions in the table, so the list is empty but the file is still accepted. A share id of
    // 0 or a missing share title leaves the share id at 0.
    struct Case {
        const char* replace;
        const char* with;
        int giver;
        int item;
        size_t conditions;
        int shareBIID;
    } const cases[] = {
        {"<workerQuestGiver>Ava</workerQuestGiver>", "", 976, 70, 2, 13},
        {"<workerQuestGiver>Ava</workerQuestGiver>", "<workerQuestGiver>Nobody</workerQuestGiver>", 976, 70,
         2, 13},
        {"<item>7</item>", "<item>0</item>", 1, 0, 2, 13},
        {"<item>7</item>", "<item>8</item>", 1, 0, 2, 13},
        {"<unlockLevel>3</unlockLevel>", "<unlockLevel>20</unlockLevel>", 1, 70, 0, 13},
        {"<shareBIID>13</shareBIID>", "<shareBIID>0</shareBIID>", 1, 70, 2, 0},
        {"<shareTitle><EN>T</EN></shareTitle>", "", 1, 70, 2, 0},
    };
    for (const Case& c : cases) {
        CExternalQuestEntity quest;
        // The part under test is optional, so the file must be accepted before its defaults are
        // compared.
        ASSERT_TRUE(Parse(QuestFile(c.replace, c.with), quest)) << c.with;
        EXPECT_EQ(quest.GetWorkerQuestGiverId(), c.giver) << c.with;
        EXPECT_EQ(quest.GetRewardItemId(), c.item) << c.with;
        EXPECT_EQ(quest.m_conditionIds.size(), c.conditions) << c.with;
        EXPECT_EQ(quest.GetShareBIID(), c.shareBIID) << c.with;
        // Without a share id the quest carries the general link for "BRMR" instead of one built
        // for the promoted game.
        if (c.shareBIID == 0) {
            EXPECT_EQ(quest.GetShareLink(), MakeShareLink("BRMR")) << c.with;
        }
    }
    CExternalQuestEntity none;
    // A null root element is refused, so a caller may pass on a document's root without checking
    // it first.
    EXPECT_FALSE(game::ParseQuestFile(nullptr, none, Tables()));
}

}  // namespace
