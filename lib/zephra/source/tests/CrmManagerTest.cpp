// The marketing-action manager with the fake welcome screen: loads and their
// results, pointcut validation, the popup pass before the advertisement
// pass, the relays and records, the popups and their clicks, and the cached
// pages a load keeps, deletes and has downloaded.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/tests/CrmTestSupport.h"
#include "lib/zephra/source/tests/LogCapture.h"

namespace {

using crm_test::ParseJson;
using crm_test::Rig;
using zephra::CrmManager;

// A configuration of the given action elements (and, when not empty, the "tags" array).
std::string Configuration(const std::vector<std::string>& actions, const std::string& tags = "") {
    std::string text = "{";
    // The tags and the actions are inserted as raw JSON text, so callers can also pass elements
    // that are malformed or of the wrong type. Without tags the key is left out entirely, which is
    // not the same input as an empty array.
    if (!tags.empty()) text += R"("tags": )" + tags + ", ";
    text += R"("pointcut_actions": [)";
    // The separator goes before all but the first element: "1" and "{}" give [1, {}].
    for (std::size_t i = 0; i < actions.size(); ++i) text += (i == 0 ? "" : ", ") + actions[i];
    return text + "]}";
}

// The page becomes "popup_id", the name under which the screen caches and shows it, while the id
// names only the action. Several actions can thus share a page. Nothing is escaped, so a quote in
// an argument would break the JSON.
std::string Popup(const std::string& id, const std::string& page, const std::string& pointcuts) {
    return R"({"id": ")" + id + R"(", "type": "popup", "frequency": 1.0, "popup_id": ")" + page +
           R"(", "pointcuts": )" + pointcuts + "}";
}

// Both the tags and the pointcuts are JSON arrays given as text. Tests use this for the two
// advertisement types, which carry tags where a popup action has a page.
std::string Tagged(const std::string& id, const std::string& type, const std::string& tags,
                   const std::string& pointcuts) {
    return R"({"id": ")" + id + R"(", "type": ")" + type + R"(", "frequency": 1.0, "tags": )" + tags +
           R"(, "pointcuts": )" + pointcuts + "}";
}

// For types that need nothing beyond a pointcut, such as launch_store and log_event.
std::string Simple(const std::string& id, const std::string& type, const std::string& pointcuts) {
    return R"({"id": ")" + id + R"(", "type": ")" + type + R"(", "frequency": 1.0, "pointcuts": )" +
           pointcuts + "}";
}

// It has no conditions, so any valid level_up trigger matches, whatever the level.
const char* const kOnLevelUp = R"([{"name": "level_up"}])";
const Json::Value kLevel3 = ParseJson(R"({"level": 3})");

// The game's side: it shows what events 6 and 7 ask for and keeps the results.
struct Game {
    CrmManager* manager;
    // The results of both show operations in the order the events came, so a refused popup is
    // visible next to a successful one.
    std::vector<int> shown;

    // The manager is given a bare pointer to this object and nothing here unregisters it, so a
    // Game has to stay alive, at the same address, for as long as events 6 and 7 can be sent.
    explicit Game(CrmManager& m) : manager(&m) {
        m.RegisterEventListener(6, &Game::OnPopup, this);
        m.RegisterEventListener(7, &Game::OnTagged, this);
    }
    static bool OnPopup(void* self, bool, Json::Value payload) {
        auto* game = static_cast<Game*>(self);
        // This calls back into the manager from within its own Update, so the manager must not
        // hold a lock while sending events that the show operation would need again.
        game->shown.push_back(game->manager->ShowPopup(payload));
        return true;
    }
    static bool OnTagged(void* self, bool, Json::Value payload) {
        auto* game = static_cast<Game*>(self);
        // Event 7 carries tags instead of a popup id and goes through the other show operation,
        // but its result joins the same list.
        game->shown.push_back(game->manager->ShowTaggedPopup(payload));
        return true;
    }
};

TEST(CrmManager, NothingHappensBeforeASuccessfulInitialize) {
    Rig rig;
    const std::string config = Configuration({Simple("a", "launch_store", kOnLevelUp)});
    EXPECT_EQ(rig.manager.TriggerPointcut("level_up", kLevel3), 0);
    // After a load the same name gives 6, as the validation test shows; before one, the trigger
    // returns 0 without looking at it.
    EXPECT_EQ(rig.manager.TriggerPointcut("sleep", kLevel3), 0) << "not even validated";
    rig.manager.Update();
    EXPECT_TRUE(rig.events.seen.empty());

    // A load that fails at its second action keeps nothing of the first.
    EXPECT_EQ(rig.manager.Initialize(Configuration({Simple("a", "launch_store", kOnLevelUp), "{}"})), 3);
    EXPECT_FALSE(rig.manager.IsInitialized());
    EXPECT_EQ(rig.manager.GetActionCount(), 0u);
    // Clears whatever the failed load may have sent, so that the check below sees only the trigger
    // and the update.
    rig.events.seen.clear();
    EXPECT_EQ(rig.manager.TriggerPointcut("level_up", kLevel3), 0);
    rig.manager.Update();
    EXPECT_TRUE(rig.events.seen.empty());

    // A failed load leaves the manager uninitialised, so Initialize can be called again without a
    // Shutdown in between.
    ASSERT_EQ(rig.manager.Initialize(config), 0);
    EXPECT_EQ(rig.manager.GetActionCount(), 1u) << "the failed load's action is not there twice";
    EXPECT_TRUE(rig.manager.IsReady());
    EXPECT_EQ(rig.manager.TriggerPointcut("level_up", kLevel3), 0);
    rig.manager.Update();
    EXPECT_EQ(rig.events.Of(11).size(), 1u);
}

TEST(CrmManager, InitializeResults) {
    const std::string good = Simple("a", "launch_store", kOnLevelUp);
    // 16 means that the root has no "pointcut_actions", or is not an object at all. 3 covers text
    // that does not parse, a "pointcut_actions" of the wrong type and an unusable action. A null
    // element fails the load, unlike the number and the text, which are passed over. Two actions
    // with the same id are both kept, and comments in the text are accepted.
    const struct {
        std::string text;
        int result;
        std::size_t actions;
    } cases[] = {
        {"not json", 3, 0},
        {"[1]", 16, 0},
        {R"({"tags": ["x"]})", 16, 0},
        {R"({"pointcut_actions": {}})", 3, 0},
        {R"({"pointcut_actions": [null]})", 3, 0},
        {Configuration({good, R"({"id": "b", "type": "popup", "frequency": 1.0})"}), 3, 0},
        {Configuration({"1", R"("text")", good}), 0, 1},  // elements that are not objects are skipped
        {"// a comment\n" + Configuration({good, good}), 0, 2},
    };
    for (const auto& c : cases) {
        Rig rig;
        EXPECT_EQ(rig.manager.Initialize(c.text), c.result) << c.text;
        // A load is all or nothing: any result other than 0 leaves the manager uninitialised and
        // without actions.
        EXPECT_EQ(rig.manager.IsInitialized(), c.result == 0) << c.text;
        EXPECT_EQ(rig.manager.GetActionCount(), c.actions) << c.text;
    }
    Rig twice;
    ASSERT_EQ(twice.manager.Initialize(Configuration({good})), 0);
    // The second configuration has three actions, so a count of 1 shows that it was ignored even
    // though the result is 0. A new configuration takes effect only after Shutdown.
    EXPECT_EQ(twice.manager.Initialize(Configuration({good, good, good})), 0);
    EXPECT_EQ(twice.manager.GetActionCount(), 1u) << "initialised already: nothing changes";
    EXPECT_EQ(twice.manager.Shutdown(), 0);
    EXPECT_FALSE(twice.manager.IsInitialized());
    EXPECT_EQ(twice.manager.GetActionCount(), 0u);
}

TEST(CrmManager, ActionsWithUnsafeIdsOrAddressesAreDropped) {
    // Has to exist before Initialize so that it catches the lines logged during the load.
    zephra_test::LogCapture log;
    Rig rig;
    const std::string url =
        R"({"id": "u%", "type": "launch_url", "frequency": 1.0, "url": "%", "pointcuts": [{"name": "level_up"}]})";
    auto launch = [&](const std::string& id, const std::string& address) {
        std::string element = url;
        // The id goes first because it holds the first percent sign. Once it is replaced, the
        // search for a lone percent sign finds the address; in the opposite order the address
        // would land in the id.
        element.replace(element.find("u%"), 2, id);
        element.replace(element.find('%'), 1, address);
        return element;
    };
    // Dropped are two ids with a slash, a page name with slashes, a tag with a space, and the
    // file: and javascript: addresses. An https: address and a goto: link stay, as does an id of
    // letters, digits, dot, underscore and hyphen.
    const std::string config = Configuration({
        Simple("../x", "launch_store", kOnLevelUp),
        Simple("a/b", "launch_store", kOnLevelUp),
        Popup("p1", "../../secret", kOnLevelUp),
        Tagged("t1", "ad_non_game_popups", R"(["a b"])", kOnLevelUp),
        launch("u1", "file:///etc/passwd"),
        launch("u2", "javascript:alert(1)"),
        launch("u3", "https://example.com/sale"),
        launch("u4", "goto:shop"),
        Simple("", "launch_store", kOnLevelUp),
        Simple("ok.1_A-b", "launch_store", kOnLevelUp),
    });
    // Dropping an action is not a failure: the load returns 0 and the remaining actions keep their
    // order.
    ASSERT_EQ(rig.manager.Initialize(config), 0);
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < rig.manager.GetActionCount(); ++i)
        kept.push_back(rig.manager.GetAction(i).GetId());
    EXPECT_EQ(kept, (std::vector<std::string>{"u3", "u4", "", "ok.1_A-b"}));
    // The pages of the dropped p1 and t1 must not get into the popup list either, or the load
    // would go on to fetch them.
    EXPECT_TRUE(rig.manager.GetPopupIds().empty());
    EXPECT_TRUE(rig.screen.Calls().empty());
    int dropped = 0;
    // One log line per dropped action: ten in the configuration less the four kept makes six.
    for (const std::string& line : log.Lines()) dropped += line.find("dropped") != std::string::npos ? 1 : 0;
    EXPECT_EQ(dropped, 6);
}

TEST(CrmManager, PointcutValidation) {
    Rig rig;
    // No action is needed, because a pointcut is checked by its name and parameters before any
    // action is matched. The load itself is needed, since an unloaded manager returns 0 for
    // everything.
    ASSERT_EQ(rig.manager.Initialize(Configuration({})), 0);
    // 6 is an unknown name, 7 a parameter that is missing or not accepted. "launch" needs both of
    // its keys, though a null value will do. A section must be one of the accepted names, so
    // "shop" and 5 fail. Extra keys are allowed. "pause" accepts null, but an array is refused for
    // "level_up".
    const struct {
        const char* name;
        const char* parameters;
        int result;
    } cases[] = {
        {"sleep", "{}", 6},
        {"launch", R"({"first_time": true})", 7},
        {"launch", R"({"first_time": true, "resumed": null})", 0},  // presence only
        {"enter_section", R"({"section": "shop"})", 7},
        {"enter_section", R"({"section": 5})", 7},
        {"enter_section", R"({"section": "social"})", 0},
        {"enter_section", R"({"section": "online_store", "extra": 1})", 0},
        {"purchase", R"({"item": "a", "quantity": 1})", 7},
        {"purchase", R"({"item": "a", "quantity": 1, "store": "x"})", 0},
        {"pause", "{}", 0},
        {"pause", "null", 0},
        {"level_up", "[]", 7},
    };
    for (const auto& c : cases) {
        // Cleared per row so that the count of event 5 belongs to this trigger alone.
        rig.events.seen.clear();
        EXPECT_EQ(rig.manager.TriggerPointcut(c.name, ParseJson(c.parameters)), c.result)
            << c.name << ' ' << c.parameters;
        EXPECT_EQ(rig.events.Of(5).size(), c.result == 0 ? 1u : 0u) << "only a valid pointcut is traced";
    }
    rig.events.seen.clear();
    // The overload for text parses it first, so the trace carries an object and not the string
    // that was passed.
    rig.manager.TriggerPointcut("level_up", std::string(R"({"level": 4})"));
    ASSERT_EQ(rig.events.Of(5).size(), 1u);
    EXPECT_EQ(crm_test::Text(rig.events.Of(5)[0]),
              crm_test::Text(ParseJson(R"({"location": "level_up", "data": {"level": 4}})")));
}

TEST(CrmManager, ExtraParametersReachTheConditions) {
    Rig rig;
    // All the conditions must hold. A parameter the trigger did not supply makes its condition
    // false and is not an error: level 3 without "vip" still returns 0 but runs nothing.
    const std::string pointcuts = R"([{"name": "level_up", "conditions": ["level > 2", "vip == true"]}])";
    ASSERT_EQ(rig.manager.Initialize(Configuration({Simple("a", "launch_store", pointcuts)})), 0);
    const struct {
        const char* parameters;
        std::size_t runs;
    } cases[] = {
        {R"({"level": 3})", 0}, {R"({"level": 3, "vip": false})", 0}, {R"({"level": 3, "vip": true})", 1}};
    for (const auto& c : cases) {
        rig.events.seen.clear();
        ASSERT_EQ(rig.manager.TriggerPointcut("level_up", ParseJson(c.parameters)), 0);
        // The trigger's result says only that the pointcut was valid, so whether a condition let
        // the action run shows after the update.
        rig.manager.Update();
        EXPECT_EQ(rig.events.Of(11).size(), c.runs) << c.parameters;
    }
}

TEST(CrmManager, PopupsAreArmedBeforeAdvertisements) {
    const std::string both = R"([{"name": "level_up"}, {"name": "launch"}])";
    // The advertisements stand before the popup on purpose: in a single pass over the list they
    // would be armed before the popup was seen. The launch_store action matches both pointcuts and
    // runs either way, as neither pass holds it back.
    const std::string config = Configuration({
        Tagged("ad1", "ad_non_game_popups", R"(["spring"])", both),
        Tagged("ad2", "ad_3rd_party", R"(["net"])", both),
        Popup("p", "sale", kOnLevelUp),
        Simple("s", "launch_store", both),
    });
    // Both keys are required for "launch"; without them the trigger would return 7 and arm
    // nothing.
    const Json::Value launch = ParseJson(R"({"first_time": false, "resumed": true})");
    const struct {
        const char* pointcut;
        Json::Value parameters;
        std::vector<int> events;  // the actions' events after the update, in action order
    } cases[] = {
        {"level_up", kLevel3, {6, 11}},  // a popup armed: no advertisement
        {"launch", launch, {7, 8, 11}},  // no popup matched: the advertisements too
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_EQ(rig.manager.Initialize(config), 0);
        ASSERT_EQ(rig.manager.TriggerPointcut(c.pointcut, c.parameters), 0);
        // Cleared between the trigger and the update, so what remains was sent by the update.
        rig.events.seen.clear();
        rig.manager.Update();
        std::vector<int> events;
        // Event 5 is the trace that accompanies relayed events, so it is left out and only the
        // actions' own events are compared.
        for (int id : rig.events.Ids())
            if (id != 5) events.push_back(id);
        EXPECT_EQ(events, c.events) << c.pointcut;
    }
}

TEST(CrmManager, TwoPopupsArmedRunAndTheSecondWaitsForTheScreen) {
    Rig rig;
    Game game(rig.manager);
    ASSERT_EQ(rig.manager.Initialize(
                  Configuration({Popup("p1", "one", kOnLevelUp), Popup("p2", "two", kOnLevelUp)})),
              0);
    EXPECT_EQ(rig.mainThread.Pending(), 1u) << "the missing pages are fetched on the main thread";
    EXPECT_TRUE(rig.screen.Calls().empty());
    // The download has to run before the trigger: showing a page that is not cached returns 5, and
    // then the first popup would fail as well.
    rig.mainThread.RunAll();
    ASSERT_EQ(rig.screen.Calls(), std::vector<std::string>{"download:one,two"});
    rig.screen.ClearCalls();

    ASSERT_EQ(rig.manager.TriggerPointcut("level_up", kLevel3), 0);
    rig.manager.Update();
    EXPECT_EQ(rig.events.Of(6).size(), 2u);
    // Both actions ran and sent their event within one update. The first popup took the screen, so
    // the second got 5, the same result as for a missing page.
    EXPECT_EQ(game.shown, (std::vector<int>{0, 5}));
    EXPECT_EQ(rig.screen.Calls(), std::vector<std::string>{"show:one"});
    const std::vector<Json::Value> shown = rig.events.Records(CrmManager::kPopupShownRecord);
    // The refused popup leaves no record, and the current ids below still belong to the first.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(crm_test::Text(shown[0]),
              crm_test::Text(ParseJson(R"({"popup_id": "one", "pointcut_id": "level_up"})")));
    EXPECT_EQ(rig.manager.GetCurrentPopupId(), "one");
    EXPECT_EQ(rig.manager.GetCurrentPointcutId(), "level_up");

    // Relayed events are traced with their type and payload.
    int relayed = 0;
    // Counts only the traces of relayed events. The trigger's own trace holds "location" and
    // "data" and has no "action_type".
    for (const Json::Value& trace : rig.events.Of(5)) relayed += trace.isMember("action_type") ? 1 : 0;
    EXPECT_EQ(relayed, 2);
}

TEST(CrmManager, ShowOperationsCheckTheirPayloadAndTheCache) {
    // No configuration is loaded here: the show operations depend on the payload and the screen,
    // not on the actions.
    Rig rig;
    rig.screen.Cache("sale");
    rig.screen.Cache("tags_x");
    // The rows share one rig and their order matters. Once "sale" is up, a second ShowPopup
    // returns 5, while ShowTaggedPopup still shows "tags_x" over it. 3 means that the needed key
    // is missing or not text. An external advertisement makes no call to the screen but is
    // recorded as shown.
    const struct {
        int (CrmManager::*show)(const Json::Value&);
        const char* payload;
        int result;
        const char* screenCall;  // empty: none
    } cases[] = {
        {&CrmManager::ShowPopup, R"({"pointcut_id": "launch"})", 3, ""},
        {&CrmManager::ShowPopup, R"({"popup_id": 4})", 3, ""},
        {&CrmManager::ShowPopup, R"({"popup_id": "later"})", 5, ""},
        {&CrmManager::ShowPopup, R"({"popup_id": "sale", "pointcut_id": "launch"})", 0, "show:sale"},
        {&CrmManager::ShowPopup, R"({"popup_id": "sale"})", 5, ""},  // a page is on screen
        {&CrmManager::ShowTaggedPopup, R"({"tags": "tags_y"})", 5, ""},
        {&CrmManager::ShowTaggedPopup, R"({"popup_id": "sale"})", 3, ""},
        {&CrmManager::ShowTaggedPopup, R"({"tags": "tags_x", "pointcut_id": "pause"})", 0, "show:tags_x"},
        {&CrmManager::ShowExternalAd, R"({"tags": 1})", 3, ""},
        {&CrmManager::ShowExternalAd, R"({"tags": "net-vip", "pointcut_id": "launch"})", 0, ""},
    };
    for (const auto& c : cases) {
        rig.screen.ClearCalls();
        // Records pile up across the rows, so each row checks growth: one more on success, none on
        // a refusal.
        const std::size_t records = rig.events.Records(CrmManager::kPopupShownRecord).size();
        EXPECT_EQ((rig.manager.*c.show)(ParseJson(c.payload)), c.result) << c.payload;
        EXPECT_EQ(rig.events.Records(CrmManager::kPopupShownRecord).size(), records + (c.result == 0 ? 1 : 0))
            << c.payload;
        const std::vector<std::string> calls = rig.screen.Calls();
        EXPECT_EQ(calls, std::string(c.screenCall).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.screenCall})
            << c.payload;
    }
    // The last successful show sets the current ids, even for an external advertisement that this
    // screen never displayed.
    EXPECT_EQ(rig.manager.GetCurrentPopupId(), "net-vip");
    EXPECT_EQ(rig.manager.GetCurrentPointcutId(), "launch");
}

TEST(CrmManager, CampaignTagsAreRecorded) {
    // Text elements are joined with a comma and a space. The separator depends on the element's
    // position and not on the text gathered so far, so a skipped first element leaves ", b" while
    // a skipped middle one leaves "a, b". An empty array or no tags at all sends no record.
    const struct {
        const char* tags;
        std::vector<std::string> records;
    } cases[] = {
        {R"(["spring", "vip"])", {"spring, vip"}},
        {R"(["a", 1, "b"])", {"a, b"}},
        {R"([1, "b"])", {", b"}},  // a skipped element still counts
        {"[]", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_EQ(rig.manager.Initialize(Configuration({}, c.tags)), 0) << c.tags;
        std::vector<std::string> records;
        for (const Json::Value& data : rig.events.Records(CrmManager::kCampaignRecord))
            records.push_back(data["campaign_list"].asString());
        EXPECT_EQ(records, c.records) << c.tags;
        EXPECT_EQ(rig.manager.GetCampaignList(), c.records.empty() ? "" : c.records[0]) << c.tags;
    }
    // The list stays for the next load without tags, and goes into the action data.
    Rig rig;
    ASSERT_EQ(rig.manager.Initialize(Configuration({}, R"(["spring"])")), 0);
    rig.manager.Shutdown();
    // This load brings no tags, so the list it reports was kept in the manager through the
    // Shutdown.
    ASSERT_EQ(rig.manager.Initialize(Configuration({})), 0);
    EXPECT_EQ(rig.manager.GetCampaignList(), "spring");
    rig.manager.Shutdown();
    // The tags are written even though the configuration has no actions.
    EXPECT_EQ(ParseJson(rig.File(CrmManager::kActionDataFile))["tags"], "spring");
}

TEST(CrmManager, ALoadDeletesThePagesNoLongerNeededAndFetchesTheMissingOnes) {
    Rig rig;
    ASSERT_EQ(rig.manager.Initialize(Configuration({
                  Popup("p1", "one", kOnLevelUp),
                  Popup("p2", "two", kOnLevelUp),
                  Popup("p3", "one", kOnLevelUp),
                  Tagged("t", "ad_non_game_popups", R"(["x", "y"])", kOnLevelUp),
                  Tagged("n", "ad_3rd_party", R"(["x"])", kOnLevelUp),
              })),
              0);
    // Two actions use page "one", but it is listed once, where it first appeared. The tagged page
    // is named from its tags, x and y giving "tags_x-y". The ad_3rd_party action has no page to
    // cache and adds nothing.
    EXPECT_EQ(rig.manager.GetPopupIds(), (std::vector<std::string>{"one", "two", "tags_x-y"}));
    EXPECT_EQ(rig.File(CrmManager::kPopupListFile), "one\ntwo\ntags_x-y\n");
    // The load only posts its work for the screen, so no call can be seen until the posted work
    // has run.
    rig.mainThread.RunAll();
    EXPECT_EQ(rig.screen.Calls(), std::vector<std::string>{"download:one,two,tags_x-y"});

    rig.screen.ClearCalls();
    rig.manager.Shutdown();
    // The stored list still holds one, two and tags_x-y. Compared with the new need for two and
    // four, "one" and "tags_x-y" are deleted, "two" is already cached and left alone, and "four"
    // is fetched.
    ASSERT_EQ(rig.manager.Initialize(
                  Configuration({Popup("p2", "two", kOnLevelUp), Popup("p4", "four", kOnLevelUp)})),
              0);
    rig.mainThread.RunAll();
    EXPECT_EQ(rig.screen.Calls(),
              (std::vector<std::string>{"delete:one", "delete:tags_x-y", "download:four"}));
    EXPECT_EQ(rig.File(CrmManager::kPopupListFile), "two\nfour\n");
    EXPECT_EQ(rig.manager.GetStoredPopupIds(), (std::vector<std::string>{"two", "four"}));

    // A damaged list names no file outside the cache.
    rig.manager.Shutdown();
    // Written after Shutdown so that the next load reads it. The line with slashes is skipped,
    // while "three" is used although no line feed ends it.
    rig.folder.Put(CrmManager::kPopupListFile, "../../etc/passwd\nthree");
    rig.screen.ClearCalls();
    ASSERT_EQ(rig.manager.Initialize(Configuration({})), 0);
    rig.mainThread.RunAll();
    EXPECT_EQ(rig.screen.Calls(), std::vector<std::string>{"delete:three"});
    // The list is rewritten even when no page is needed, so the damaged line is gone for the loads
    // that follow.
    EXPECT_EQ(rig.File(CrmManager::kPopupListFile), "");
}

TEST(CrmManager, ClicksAndClosesAreRecorded) {
    // Closing the page records 52455, and following a link closes it too, so that record comes
    // last in each row. Before it, a goto: link adds 52453 and the other links 52454. Tagged pages
    // are downloaded again once closed; ordinary popups stay cached.
    const struct {
        const char* page;
        int (CrmManager::*show)(const Json::Value&);
        const char* link;  // followed in the page; empty: the page is closed
        std::vector<int> clicks;
        bool fetchedAgain;
    } cases[] = {
        {"sale", &CrmManager::ShowPopup, "goto:shop", {52453, 52455}, false},
        {"sale", &CrmManager::ShowPopup, "link:friends", {52454, 52455}, false},
        {"sale", &CrmManager::ShowPopup, "", {52455}, false},
        {"tags_x", &CrmManager::ShowTaggedPopup, "", {52455}, true},
        {"tags_x", &CrmManager::ShowTaggedPopup, "play:level", {52454, 52455}, true},
    };
    for (const auto& c : cases) {
        Rig rig;
        // Without this the show would return 5, since the page would not be in the cache.
        rig.screen.Cache(c.page);
        // The page is put under both keys so that the same payload serves ShowPopup, which reads
        // "popup_id", and ShowTaggedPopup, which reads "tags".
        Json::Value payload = ParseJson(R"({"popup_id": "", "tags": "", "pointcut_id": "launch"})");
        payload["popup_id"] = c.page;
        payload["tags"] = c.page;
        ASSERT_EQ((rig.manager.*c.show)(payload), 0) << c.page;
        // Either way the page ends up closed. The screen answers false for a link, so the page
        // does not load the address itself.
        if (std::string(c.link).empty())
            rig.screen.QuitWelcomeScreen();
        else
            EXPECT_FALSE(rig.screen.ShouldStartLoadWithRequest(c.link)) << c.link;
        std::vector<int> clicks;
        for (const Json::Value& data : rig.events.Records(CrmManager::kPopupClickRecord)) {
            EXPECT_EQ(data["popup_id"], c.page);
            EXPECT_EQ(data["pointcut_id"], "launch");
            clicks.push_back(data["click_type"].asInt());
        }
        EXPECT_EQ(clicks, c.clicks) << c.page << ' ' << c.link;
        // The new download is posted and not made during the close, so it waits here as one
        // pending piece of work.
        EXPECT_EQ(rig.mainThread.Pending(), c.fetchedAgain ? 1u : 0u) << c.page << ' ' << c.link;
        rig.mainThread.RunAll();
        EXPECT_EQ(rig.screen.Calls().back(), c.fetchedAgain ? "download:" + std::string(c.page) : "quit");
        // The ids are cleared only after the click records were made, which is why those records
        // could still name the page and its pointcut.
        EXPECT_EQ(rig.manager.GetCurrentPopupId(), "");
        EXPECT_EQ(rig.manager.GetCurrentPointcutId(), "");
    }
}

TEST(CrmManager, RelayedRecordsCarryTheirPointcut) {
    Rig rig;
    ASSERT_EQ(rig.manager.Initialize(Configuration({
                  Simple("log", "log_event", kOnLevelUp),
                  R"({"id": "gift", "type": "give_object", "frequency": 1.0, "item": "gem", "quantity": 3,
                      "pointcuts": [{"name": "level_up"}]})",
              })),
              0);
    ASSERT_EQ(rig.manager.TriggerPointcut("level_up", kLevel3), 0);
    rig.manager.Update();
    // Two actions, two records on event 12, in action order. The log_event record names its action
    // type, while the gift's record has a type of its own and carries the item and quantity as
    // "reward_name" and "reward_amount".
    const std::vector<Json::Value> records = rig.events.Of(12);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(
        crm_test::Text(records[0]),
        crm_test::Text(ParseJson(
            R"({"crm_action_type": 12, "pointcut_id": "level_up", "data": {"pointcut_id": "level_up"}})")));
    EXPECT_EQ(
        crm_test::Text(records[1]),
        crm_test::Text(ParseJson(R"({"type": 51855, "data": {"pointcut_id": "level_up", "reward_name": "gem",
                                           "reward_amount": 3}})")));
    // The gift itself travels separately on event 9; the record above only reports it.
    ASSERT_EQ(rig.events.Of(9).size(), 1u);
    EXPECT_EQ(rig.events.Of(9)[0]["item"], "gem");
}

// The configuration facade reloads on a worker while the main thread
// triggers, updates and runs the posted work: the screen is asked only here.
TEST(CrmManager, LoadsOnAWorkerMeetTriggersAndUpdatesOnTheMainThread) {
    Rig rig;
    // Both actions wait for the same pointcut and neither has a limit, so an update that sees a
    // complete load runs both or, if nothing was armed, neither.
    const std::string config = Configuration({Popup("p", "sale", R"([{"name": "pause"}])"),
                                              Simple("s", "launch_store", R"([{"name": "pause"}])")});
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int cycle = 0; cycle < 40; ++cycle) {
            // The first Shutdown meets a manager that was never loaded. Later ones can fall
            // between the main thread's trigger and its update, which is the overlap being tested.
            rig.manager.Shutdown();
            EXPECT_EQ(rig.manager.Initialize(config), 0);
        }
        done = true;
    });
    std::size_t updates = 0;
    // The second condition guarantees one full pass even if the worker finishes before this loop
    // starts.
    while (!done.load() || updates == 0) {
        // The result is 0 whether the manager is loaded at this moment or between two loads, since
        // an unloaded one returns 0 too.
        EXPECT_EQ(rig.manager.TriggerPointcut("pause", Json::Value(Json::objectValue)), 0);
        rig.manager.Update();
        rig.mainThread.RunAll();
        ++updates;
    }
    worker.join();
    // The last load may have posted work after the loop's final pass, so what is left is run
    // before the calls are checked.
    rig.mainThread.RunAll();

    // Each cycle ends with Initialize, so the manager is loaded once the worker has been joined,
    // with the two actions of a single load.
    ASSERT_EQ(rig.manager.GetActionCount(), 2u);
    EXPECT_EQ(rig.manager.GetAction(0).GetId(), "p");
    EXPECT_EQ(rig.manager.GetAction(1).GetId(), "s");
    const std::vector<std::thread::id> calls = rig.screen.Threads();
    // The page "sale" had to be downloaded, so there must be calls; with none, the loop below
    // would pass without checking anything.
    ASSERT_FALSE(calls.empty());
    for (const std::thread::id& thread : calls) ASSERT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(rig.events.Of(6).size(), rig.events.Of(11).size()) << "each run dispatched both actions";
}

}  // namespace
