// The match encoder against larkserver's simulated matches: which match
// gives the token, what it writes, and the requests it makes to find out.
#include <regex>
#include <set>

#include "lib/ovsociallib/src/tests/GameCenterTestSupport.h"

namespace gamecenter_test {
namespace {

// Keeps copies of the answers in the order they arrive, so that tests can look at them after the
// callback has returned.
class Recorder : public GCEncodingDelegate {
public:
    void GKEncodingDidFinishWithResult(const GCEncodingResult* result) override {
        // A null result is stored as an empty one. It still counts as an answer, and a test
        // waiting for one goes on instead of running into the time limit.
        results.push_back(result != nullptr ? *result : GCEncodingResult());
    }
    void GKEncodingDidFailWithError(const platform::GameKitError& error) override { errors.push_back(error); }
    // Counts failures too, so a wait for an answer also ends when the encoder reports an error.
    std::size_t Answers() const { return results.size() + errors.size(); }
    std::vector<GCEncodingResult> results;
    std::vector<platform::GameKitError> errors;
};

class GameCenterMatches : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(network.Start()) << network.server.lastError(); }
    void TearDown() override { EXPECT_TRUE(network.server.stop()) << network.server.errorOutput(); }

    // Ann's signed-in kit of `version` and an encoder over it.
    void SignIn(const std::string& version = "6.1") {
        platform::GameKitSettings settings;
        settings.server.serverUrl = network.server.servicesUrl();
        settings.server.caFile = network.server.caFile();
        settings.systemVersion = version;
        settings.presenter = platform::GameKitAutoPresenter("ann");
        kit = std::make_unique<platform::GameKit>(settings);
        bool done = false;
        // The error argument is ignored: the wait below shows that authentication ended, not that
        // it succeeded.
        kit->AuthenticateWithCompletion([&](const platform::GameKitError*) { done = true; });
        ASSERT_TRUE(Pump([&] { return done; }));
        encoder = std::make_unique<GCEncoding>(*kit, &recorder);
    }
    // Checks the condition before pumping, so one that already holds returns at once with no work
    // done on the kit. The limit is 20 seconds on the steady clock, which changes to the system
    // time don't affect.
    bool Pump(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            kit->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Seeds Ann's matches with these data (null: none); their ids.
    std::vector<std::string> Matches(const std::vector<const char*>& data) {
        Json::Value seed(Json::objectValue);
        for (const char* text : data) {
            Json::Value match(Json::objectValue);
            match["participants"].append(kAnn);
            match["participants"].append(kBen);
            // For null the key is left out altogether, which gives a match without data and not
            // one whose data is an empty text.
            if (text != nullptr) match["data"] = text;
            seed["matches"].append(match);
        }
        EXPECT_TRUE(network.server.control("POST", "/simnet/gamecenter/kit/seed", seed))
            << network.server.lastError();
        std::vector<std::string> ids;
        // Reads back the whole store, so the ids cover matches seeded by earlier calls in the same
        // test as well. A caller that seeds more than once takes the last id.
        const Json::Value store = network.Store();
        for (const Json::Value& match : store["matches"]) ids.push_back(match["id"].asString());
        return ids;
    }
    // Waits until the recorder holds an answer, then returns the latest result. The reference
    // points into the recorder, so it ends when another result is added or the recorder is reset.
    // Without a result it refers to a shared empty one, and the caller's own checks can still run.
    const GCEncodingResult& Answer() {
        EXPECT_TRUE(Pump([&] { return recorder.Answers() > 0; }));
        // The message is evaluated only when the expectation fails, and then there is at least one
        // error for front() to return.
        EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front().description;
        static const GCEncodingResult none;
        return recorder.results.empty() ? none : recorder.results.back();
    }
    std::string Text(const GCEncodingResult& result, const char* key) {
        const std::string* text = result.Text(key);
        return text != nullptr ? *text : "<none>";
    }

    // The order matters on destruction, which runs backwards: the encoder goes first, before the
    // recorder and the kit it was given, and the network goes last.
    GameKitNetwork network;
    std::unique_ptr<platform::GameKit> kit;
    Recorder recorder;
    std::unique_ptr<GCEncoding> encoder;
};

// The account id, an underscore and 32 lower-case hex digits. At 4 bits a digit that makes 128
// bits.
const std::regex kNewToken(std::string(kAnn) + "_[0-9a-f]{32}");

TEST_F(GameCenterMatches, NoMatchesGiveANewTokenAndMakeNoMatch) {
    SignIn();
    // Marks the place in the server's log, so that the sign-in requests are left out of the
    // comparison below.
    const uint64_t since = network.server.lastSeq();
    encoder->findMatch();
    const GCEncodingResult& result = Answer();
    EXPECT_TRUE(std::regex_match(Text(result, "matchData"), kNewToken)) << Text(result, "matchData");
    // The token stands alone: there is no match to name, so no matchID comes with it.
    EXPECT_EQ(result.texts.size(), 1u);
    // The state tells the two outcomes apart: 1 goes with a newly made token, while the tests that
    // find a marked match expect 2.
    EXPECT_EQ(encoder->matchDataState(), 1);
    EXPECT_EQ(network.Since(since), std::vector<std::string>{"GET /simnet/gamecenter/matches"});
    EXPECT_EQ(network.Store()["matches"].size(), 0u);
}

TEST_F(GameCenterMatches, MatchesWithoutDataOrMarkerAreSkippedAndTheFirstMarkedOneWins) {
    SignIn();
    const std::string first = std::string(kMarker) + "first";
    const std::string second = std::string(kMarker) + "second";
    const std::vector<std::string> ids = Matches({nullptr, "other data", first.c_str(), second.c_str()});
    const uint64_t since = network.server.lastSeq();
    encoder->findMatch();
    const GCEncodingResult& result = Answer();
    // The marker is only there to recognise the data. It is cut off before the token is handed to
    // the delegate.
    EXPECT_EQ(Text(result, "matchData"), "first");
    EXPECT_EQ(Text(result, "matchID"), ids[2]);
    EXPECT_EQ(encoder->matchDataState(), 2);
    const std::string data = "GET /simnet/gamecenter/matches/";
    // The data is fetched match by match in list order, and the search ends at the first marker.
    // The fourth match also has one, but its data is never requested.
    EXPECT_EQ(network.Since(since),
              (std::vector<std::string>{"GET /simnet/gamecenter/matches", data + ids[0] + "/data",
                                        data + ids[1] + "/data", data + ids[2] + "/data"}));
}

TEST_F(GameCenterMatches, AKnownEmptyMatchGetsANewMarkedTokenWrittenByTheTurnOfItsSystem) {
    for (const char* version : {"6.1", "5.1"}) {
        SCOPED_TRACE(version);
        // Without this reset the second pass would find the first pass's result still recorded,
        // and Answer() would return it without waiting.
        recorder = Recorder();
        SignIn(version);
        const std::string id = Matches({nullptr}).back();
        const uint64_t since = network.server.lastSeq();
        encoder->loadMatchWithID(id);
        const GCEncodingResult& result = Answer();
        const std::string token = Text(result, "matchData");
        EXPECT_TRUE(std::regex_match(token, kNewToken)) << token;
        EXPECT_EQ(Text(result, "created"), "true");
        EXPECT_EQ(Text(result, "matchID"), id);
        EXPECT_EQ(encoder->matchDataState(), 1);
        const Json::Value stored = network.Store()["matches"];
        // The store holds marker plus token while the delegate got the token alone. The marker is
        // what lets a later search find this match.
        EXPECT_EQ(stored[stored.size() - 1]["data"].asString(), kMarker + token);
        const std::vector<larkserver_test::LoggedRequest> sent = network.server.requests(since);
        ASSERT_FALSE(sent.empty());
        // The write is the last request sent. System 6.1 can save the data within the turn, while
        // 5.1 has to end the turn to store it.
        EXPECT_EQ(sent.back().queryField("turn"), std::string(version) == "6.1" ? "save" : "end");
        // Ending a turn names who plays next. Ann is named again, so the turn stays with her
        // although the data was written.
        if (std::string(version) == "5.1") {
            EXPECT_EQ(sent.back().queryField("next"), kAnn) << "the current participant";
        }
    }
}

TEST_F(GameCenterMatches, AnUnknownMatchIdFallsBackToTheSearch) {
    SignIn();
    const std::string marked = std::string(kMarker) + "kept";
    Matches({marked.c_str()});
    // No seeded match is expected under this id. The encoder reports no error for it but searches
    // the list, and so ends with the marked match and state 2.
    encoder->loadMatchWithID("999999");
    const GCEncodingResult& result = Answer();
    EXPECT_EQ(Text(result, "matchData"), "kept");
    EXPECT_EQ(encoder->matchDataState(), 2);
}

TEST_F(GameCenterMatches, CountsMatchesFromSystemFiveOn) {
    SignIn();
    Matches({nullptr, "a", "b"});
    encoder->getNumberOfMatches();
    // All three matches count, with or without data or marker. The fallback of -1 keeps a missing
    // count from passing as a number of matches.
    EXPECT_EQ(Answer().numberMatches.value_or(-1), 3);

    SignIn("4.3");
    encoder->getNumberOfMatches();
    // Nothing is pumped between the call and this check, so the refusal must reach the delegate
    // from within the call itself.
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].domain, "OVSocialLib_GKEncoding");
    EXPECT_EQ(recorder.errors[0].code, 300);
    EXPECT_EQ(recorder.errors[0].errorMessage, "Matches are not supported on iOS less than 5.0");
}

TEST_F(GameCenterMatches, UpdatingWithTheStoredTextWritesNothingAndAnotherTextIsWritten) {
    SignIn();
    const std::string stored = std::string(kMarker) + "same";
    Matches({"unmarked", stored.c_str()});
    uint64_t since = network.server.lastSeq();
    encoder->updateMatchData(stored);
    // An update gives the delegate no answer to wait for, so the test waits until the kit has no
    // request pending.
    Pump([&] { return kit->Pending() == 0; });
    // rfind with position 0 only matches at the start, so this asks that each request begins with
    // GET, that is, only reads.
    for (const std::string& sent : network.Since(since)) EXPECT_EQ(sent.rfind("GET ", 0), 0u) << sent;
    EXPECT_EQ(network.Since(since).size(), 3u) << "the list and two matches' data";

    since = network.server.lastSeq();
    const std::string other = std::string(kMarker) + "other";
    encoder->updateMatchData(other);
    // Four requests are the same three reads as before plus one write. Waiting for the count as
    // well as for an idle kit makes sure that the write has been logged.
    Pump([&] { return kit->Pending() == 0 && network.Since(since).size() == 4u; });
    // The new text replaces the data of the marked match, second in the list. The unmarked one
    // before it stays as it was.
    EXPECT_EQ(network.Store()["matches"][1]["data"].asString(), other);
    EXPECT_EQ(network.Store()["matches"][0]["data"].asString(), "unmarked");
    EXPECT_TRUE(recorder.results.empty()) << "the update tells the delegate nothing";
}

TEST(GameCenterTokens, NewTokensAreDistinctAndCarry128RandomBits) {
    std::set<std::string> tokens;
    for (int i = 0; i < 1000; ++i) {
        // With no random source passed in, the function has to use one of its own.
        const std::string token = GCEncoding::MakeToken("G:7", {});
        ASSERT_TRUE(std::regex_match(token, std::regex("G:7_[0-9a-f]{32}"))) << token;
        tokens.insert(token);
    }
    // A set drops duplicates, so 1000 entries mean 1000 different tokens. With 128 random bits a
    // chance repeat is out of the question in practice, and a smaller set would mean the bits are
    // not random.
    EXPECT_EQ(tokens.size(), 1000u);
    // A source that reports failure gives an empty text, not a token built from bytes that were
    // never filled.
    EXPECT_EQ(GCEncoding::MakeToken("G:7", [](unsigned char*, std::size_t) { return false; }), "")
        << "no random bytes: no token";
}

}  // namespace
}  // namespace gamecenter_test
