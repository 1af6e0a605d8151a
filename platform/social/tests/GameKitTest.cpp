// The simulated game kit against a larkserver the test starts: two kits on
// one server see each other as players and friends, the sign-in view waits
// until it is shown, and what the kit writes (achievements, scores, default
// leaderboard, matches and their turns) lands in the server's store.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/social/GameKit.h"
#include "server/core/Codec.h"
#include "server/testing/ServerFixture.h"

namespace {

using namespace platform;

// A text that does not parse marks the test as failed but does not stop it; the caller goes on
// with whatever was read.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    std::string error;
    EXPECT_TRUE(larkserver::ReadJson(text, value, error)) << text;
    return value;
}

// Each test gets its own server, seeded with two accounts that are friends. Tests sign in by
// handle ("ann") and compare against the ids given in the seed.
class GameKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        ASSERT_TRUE(server.control("POST", "/simnet/gamecenter/seed", Parse(R"({
            "accounts": [{"id": "100000000000001", "handle": "ann", "name": "Ann"},
                         {"id": "100000000000002", "handle": "ben", "name": "Ben"}],
            "friendships": [["100000000000001", "100000000000002"]]})")));
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // The presenter signs in as `account`; an empty name makes the sign-in end as cancelled. Kits
    // made here share the fixture's server, so one can see what another wrote.
    std::unique_ptr<GameKit> Kit(const std::string& account, const std::string& version = "6.1") {
        GameKitSettings settings;
        settings.server.serverUrl = server.servicesUrl();
        settings.server.caFile = server.caFile();
        settings.systemVersion = version;
        settings.presenter = GameKitAutoPresenter(account);
        return std::make_unique<GameKit>(settings);
    }
    // Pumps only the kit it is given, so a test with two kits must settle each of them. The
    // condition is tested before the first pump, and the wait gives up with false after 20
    // seconds.
    static bool Settle(GameKit& kit, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            kit.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Signs the kit in through its sign-in view; the handler's calls.
    static int SignIn(GameKit& kit) {
        // Held by shared pointers because the kit keeps the handler after SignIn has returned and
        // may call it again.
        auto calls = std::make_shared<int>(0);
        auto shown = std::make_shared<std::shared_ptr<GameKitViewController>>();
        kit.SetAuthenticateHandler(
            [calls, shown](std::shared_ptr<GameKitViewController> view, const GameKitError*) {
                // Expects two calls: the first brings the view, the second reports the outcome
                // after Appear. The view is stored only when there is one, so the second call
                // cannot erase it. Callers check that the count is 2.
                ++*calls;
                if (view) *shown = view;
            });
        Settle(kit, [&] { return *shown != nullptr; });
        (*shown)->Appear();
        Settle(kit, [&] { return *calls == 2; });
        return *calls;
    }
    // Asks the server anew on each call; a value kept from an earlier call does not follow later
    // writes.
    Json::Value Store() {
        Json::Value store;
        EXPECT_TRUE(server.control("GET", "/simnet/gamecenter/kit/store", Json::Value(), &store));
        return store;
    }

    larkserver_test::ServerFixture server;
};

TEST_F(GameKitTest, TheSignInViewWaitsUntilShownThenTwoKitsSeeEachOther) {
    auto ann = Kit("ann");
    auto views = std::make_shared<int>(0);
    std::shared_ptr<GameKitViewController> view;
    ann->SetAuthenticateHandler(
        [&](std::shared_ptr<GameKitViewController> controller, const GameKitError* error) {
            EXPECT_EQ(error, nullptr);
            if (controller) view = controller;
            ++*views;
        });
    ASSERT_TRUE(Settle(*ann, [&] { return view != nullptr; }));
    // The view has arrived but was not shown. These pumps would let a sign-in that did not wait
    // for it come through and raise the count above 1.
    for (int i = 0; i < 20; ++i) ann->Pump();
    EXPECT_EQ(*views, 1) << "nobody signs in before the view is shown";
    EXPECT_FALSE(ann->GetLocalPlayer()->authenticated);
    view->Appear();
    ASSERT_TRUE(Settle(*ann, [&] { return *views == 2; }));
    EXPECT_TRUE(ann->GetLocalPlayer()->authenticated);
    EXPECT_EQ(ann->GetLocalPlayer()->playerId, "100000000000001");
    EXPECT_EQ(ann->GetLocalPlayer()->alias, "Ann");

    auto ben = Kit("ben", "5.1");
    // Two levels of absence: an empty optional means the handler has not run, a held null pointer
    // means it ran without an error.
    std::optional<const GameKitError*> done;
    ben->AuthenticateWithCompletion([&](const GameKitError* error) { done = error; });
    ASSERT_TRUE(Settle(*ben, [&] { return done.has_value(); }));
    EXPECT_EQ(*done, nullptr);

    std::vector<std::string> friends;
    ann->LoadFriendIds([&](const std::vector<std::string>* ids, const GameKitError*) {
        if (ids != nullptr) friends = *ids;
    });
    std::vector<GameKitPlayer> players;
    // One known id and one that no account has; the answer holds just the known player.
    ben->LoadPlayers({"100000000000001", "999"},
                     [&](const std::vector<GameKitPlayer>* list, const GameKitError*) {
                         if (list != nullptr) players = *list;
                     });
    ASSERT_TRUE(Settle(*ann, [&] { return !friends.empty(); }));
    ASSERT_TRUE(Settle(*ben, [&] { return !players.empty(); }));
    EXPECT_EQ(friends, std::vector<std::string>{"100000000000002"});
    ASSERT_EQ(players.size(), 1u) << "an unknown id gives no player";
    EXPECT_EQ(players[0].alias, "Ann");
    // The seed names the friendship once, as ann and ben. Ann's list above and this flag on Ben's
    // side show that it holds both ways.
    EXPECT_TRUE(players[0].isFriend);
}

TEST_F(GameKitTest, ACancelledSignInOrNoPlayerLeavesTheKitSignedOut) {
    auto kit = Kit("");
    std::optional<int> code;
    // Turns the outcome into a number, 0 for no error, so the wait can tell "not called yet" from
    // "called without an error".
    kit->AuthenticateWithCompletion([&](const GameKitError* error) { code = error ? error->code : 0; });
    ASSERT_TRUE(Settle(*kit, [&] { return code.has_value(); }));
    EXPECT_EQ(*code, GameKitError::kCancelled);
    EXPECT_FALSE(kit->GetLocalPlayer()->authenticated);

    GameKitSettings none;
    // No server address is needed: this kit is never pumped and is asked only for its local
    // player, which must be null.
    none.hasLocalPlayer = false;
    GameKit absent(none);
    EXPECT_EQ(absent.GetLocalPlayer(), nullptr);
}

TEST_F(GameKitTest, WritesReachTheStoreAndUnauthenticatedCallsFail) {
    auto kit = Kit("ann");
    std::optional<int> refused;
    // Called before any sign-in. The refusal comes through the handler like any other answer, so
    // it has to be waited for.
    kit->LoadMatches([&](const std::vector<GameKitMatch>*, const GameKitError* error) {
        refused = error ? error->code : 0;
    });
    ASSERT_TRUE(Settle(*kit, [&] { return refused.has_value(); }));
    EXPECT_EQ(*refused, GameKitError::kNotAuthenticated);

    ASSERT_EQ(SignIn(*kit), 2);
    int answered = 0;
    // Shared by all the writes below: it fails on any error and counts the answers. The waits use
    // the running total: 3 after the reports, 4 after the turn, 6 after the two removals.
    const auto count = [&](const GameKitError* error) {
        EXPECT_EQ(error, nullptr) << (error ? error->description : "");
        ++answered;
    };
    kit->ReportAchievement({"a.first", 50}, count);
    // The score is negative, and the context 4000000000 is above 2147483647, the largest signed
    // 32-bit number; a narrower type on the way would change it. The last field asks for this
    // board to become the default.
    kit->ReportScore({"board", "", -7, 4000000000u, true}, count);
    kit->ReportScore({"other", "", 12, 0, false}, count);
    std::optional<GameKitMatch> match;
    kit->FindMatch(2, 2, [&](const GameKitMatch* made, const GameKitError*) {
        if (made != nullptr) match = *made;
    });
    // Waits for the reports and the match together, since match->matchId is used right after.
    ASSERT_TRUE(Settle(*kit, [&] { return answered == 3 && match.has_value(); }));
    // The length is given because the text holds a zero byte: 4 + 1 + 4 = 9 bytes. Without it the
    // string would end at "turn" and the test would not cover binary data.
    kit->SaveCurrentTurn(match->matchId, std::string("turn\0data", 9), count);
    ASSERT_TRUE(Settle(*kit, [&] { return answered == 4; }));
    std::optional<std::string> data;
    kit->LoadMatchData(match->matchId, [&](const std::string* bytes, const GameKitError*) {
        if (bytes != nullptr) data = *bytes;
    });
    ASSERT_TRUE(Settle(*kit, [&] { return data.has_value(); }));
    EXPECT_EQ(*data, std::string("turn\0data", 9));

    const Json::Value store = Store();
    EXPECT_EQ(store["achievements"][0]["percent"].asDouble(), 50);
    // Both reports are kept in the order they were made, so index 0 is the score for "board".
    ASSERT_EQ(store["scores"].size(), 2u);
    EXPECT_EQ(store["scores"][0]["value"].asInt64(), -7);
    EXPECT_EQ(store["scores"][0]["context"].asInt64(), 4000000000);
    ASSERT_EQ(store["defaults"].size(), 1u);
    EXPECT_EQ(store["defaults"][0]["category"].asString(), "board") << "only the flagged report sets it";
    ASSERT_EQ(store["matches"].size(), 1u);
    EXPECT_EQ(store["matches"][0]["participants"][0].asString(), "100000000000001");

    kit->RemoveMatch(match->matchId, count);
    kit->ResetAchievements(count);
    ASSERT_TRUE(Settle(*kit, [&] { return answered == 6; }));
    // Fetched again, since `store` was read before the removals.
    EXPECT_EQ(Store()["matches"].size(), 0u);
    EXPECT_EQ(Store()["achievements"].size(), 0u);
}

// Friend lists as the server answers them: read off the pumping thread,
// handed over as the kit handed them before.
TEST_F(GameKitTest, AnswersAreReadOffThePumpingThreadWithTheSameResultsAndErrors) {
    constexpr std::size_t kLimit = 64u << 10;
    const std::string head = R"({"ids": ["a", "b"], "pad": ")";
    // Pads the answer to exactly the limit: `head` is 28 characters and the ending 2, so 65536 -
    // 28 - 2 = 65506 fillers give 65536 bytes.
    const std::string atLimit = head + std::string(kLimit - head.size() - 2, 'x') + "\"}";
    // An `ids` without a value means the handler got no list. The "no ids" case expects neither a
    // list nor an error, which differs from an answer that cannot be read.
    const struct {
        const char* name;
        int status;
        std::string body;
        std::optional<std::vector<std::string>> ids;
        std::string error;  // the error's description; empty: none
    } cases[] = {
        {"good", 200, R"({"ids": ["a", "b"]})", std::vector<std::string>{"a", "b"}, ""},
        {"no ids", 200, R"({"other": 1})", std::nullopt, ""},
        {"malformed", 200, R"({"ids": ["a")", std::nullopt, "The game kit's server sent no readable answer."},
        {"refused", 403, R"({"error": {"code": 8, "description": "Not yours."}})", std::nullopt,
         "Not yours."},
        {"at the limit", 200, atLimit, std::vector<std::string>{"a", "b"}, ""},
        {"over the limit", 200, atLimit + " ", std::nullopt,
         "The requested operation could not be completed due to an error communicating with the server."},
    };
    // The parse function runs on another thread than the test, so the set needs a lock. Both are
    // declared before the kit and therefore outlive it.
    std::mutex lock;
    std::set<std::thread::id> readers;
    GameKitSettings settings;
    settings.server.serverUrl = server.servicesUrl();
    settings.server.caFile = server.caFile();
    settings.server.answerLimit = kLimit;
    settings.server.parse = [&](const std::string& body, Json::Value& value) {
        std::lock_guard<std::mutex> hold(lock);
        readers.insert(std::this_thread::get_id());
        // Hands the work on to ParseAnswerJson, so the results are those of the usual reading; the
        // function adds just the record of its thread.
        return ParseAnswerJson(body, value);
    };
    GameKit kit(settings);
    int script = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's script before the next is added, so each case gets its own
        // answer. 0 stands for no script yet.
        if (script != 0) server.removeScript(script);
        Json::Value answer(Json::objectValue);
        answer["path"] = "/simnet/gamecenter/friends";
        answer["status"] = c.status;
        answer["body"] = c.body;
        script = server.addScript(answer);
        ASSERT_GT(script, 0) << server.lastError();
        // A flag of its own is needed because the "no ids" case leaves both `ids` and `error`
        // empty; neither could end the wait.
        bool done = false;
        std::optional<std::vector<std::string>> ids;
        std::string error;
        kit.LoadFriendIds([&](const std::vector<std::string>* result, const GameKitError* failure) {
            done = true;
            if (result != nullptr) ids = *result;
            if (failure != nullptr) error = failure->description;
        });
        ASSERT_TRUE(Settle(kit, [&] { return done; }));
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(error, c.error);
    }
    std::lock_guard<std::mutex> hold(lock);
    // Without this the next check would prove nothing: an unused parse function leaves the set
    // empty, and the count is then 0 as well.
    EXPECT_FALSE(readers.empty());
    EXPECT_EQ(readers.count(std::this_thread::get_id()), 0u) << "a pump read an answer";
}

// Receives the encoder's output for stb_image_write. `context` is the string to fill, and
// appending keeps the bytes whole if they come in several pieces.
void AppendPng(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// Player photos as the server keeps them: decoded off the pumping thread,
// handed over as the kit handed them before (a photo, nothing, an error).
TEST_F(GameKitTest, PhotosAreDecodedOffThePumpingThread) {
    std::vector<unsigned char> rgba(5 * 3 * 4, 0);
    // Sets the first and fourth byte of each 4-byte pixel, which makes 15 opaque red pixels out of
    // the 60 bytes.
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 3] = 255;
    std::string png;
    // The last argument is the length of a row, 5 * 4 = 20 bytes. The function gives 0 when it
    // fails.
    ASSERT_NE(stbi_write_png_to_func(&AppendPng, &png, 5, 3, 4, rgba.data(), 5 * 4), 0);
    // Bytes that cannot be decoded give neither a photo nor an error; an account without a picture
    // gives an error. The cut picture is the first half of the real one, so it starts like a PNG
    // but lacks its end.
    const struct {
        const char* name;
        std::string bytes;  // the picture the server keeps; empty: none
        int width;          // of the photo handed over; 0: none
        std::string error;  // the error's description; empty: none
    } cases[] = {
        {"a photo", png, 5, ""},
        {"no picture", "not a picture at all", 0, ""},
        {"a cut picture", png.substr(0, png.size() / 2), 0, ""},
        {"none kept", "", 0, "The player has no photo."},
    };
    std::mutex lock;
    std::set<std::thread::id> decoders;
    GameKitSettings settings;
    settings.server.serverUrl = server.servicesUrl();
    settings.server.caFile = server.caFile();
    settings.presenter = GameKitAutoPresenter("ann");
    // Notes the decoding thread and leaves the work to DecodeGameKitPhoto. It takes the lock
    // because it runs beside the test's own thread.
    settings.decodePhoto = [&](const std::string& bytes) {
        std::lock_guard<std::mutex> hold(lock);
        decoders.insert(std::this_thread::get_id());
        return DecodeGameKitPhoto(bytes);
    };
    GameKit kit(settings);
    ASSERT_EQ(SignIn(kit), 2);
    int decodes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(server.putPicture("gamecenter", "100000000000002", c.bytes)) << server.lastError();
            ++decodes;
        }
        bool done = false;
        int width = 0, height = 0;
        std::size_t pixels = 0;
        std::string error;
        // Pictures are put on Ben's account, one case after another. The case without one asks for
        // Ann's photo instead, as her account was given none.
        kit.LoadPhoto(c.bytes.empty() ? "100000000000001" : "100000000000002", false,
                      [&](const GameKitPhoto* photo, const GameKitError* failure) {
                          done = true;
                          if (photo != nullptr) {
                              width = photo->width;
                              height = photo->height;
                              pixels = photo->rgba.size();
                          }
                          if (failure != nullptr) error = failure->description;
                      });
        ASSERT_TRUE(Settle(kit, [&] { return done; }));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.width != 0 ? 3 : 0);
        // For the good photo this is 5 * 3 * 4 = 60 bytes. In the other cases width and height
        // stay 0, so no pixels are expected.
        EXPECT_EQ(pixels, static_cast<std::size_t>(width) * height * 4);
        EXPECT_EQ(error, c.error);
    }
    std::lock_guard<std::mutex> hold(lock);
    // One thread must have done every decode. A size of 0 would mean the function was never used,
    // so this also keeps the next check from passing for nothing.
    EXPECT_EQ(decoders.size(), 1u) << decodes << " photos decoded";
    EXPECT_EQ(decoders.count(std::this_thread::get_id()), 0u) << "a pump decoded a photo";
}

}  // namespace
