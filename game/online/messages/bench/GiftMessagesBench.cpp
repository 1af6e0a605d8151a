// The handling of one fetched answer of 100 messages into a player (each
// message with its own id: other players' gifts of a free gift, or
// customer care's two gifts and a credit), its save included; and the
// player's added save part (256 handled ids, 20 pending credits) encoded
// and written as its block, with its size as a counter.

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/online/messages/SyndraMessages.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

constexpr int kRose = 960;

// Sets up the process-wide state a player needs: a user folder of its own, the entity readers and
// one item template. The constructor hands `dir`'s path to `shell`, so `dir` has to stay declared
// first.
struct Folder {
    Folder() : shell(dir.Path() + "/") {
        kesto::System::SetShell(&shell);
        RegisterGameEntityReaders();
        CTemplateManager* templates = CTemplateManager::CreateInstance();
        auto item = std::make_shared<CTemplateEntity>();
        item->SetId(kRose);
        item->SetName("gift_rose");
        templates->Insert(kRose, item);
    }
    // Undoes the constructor's global registrations; the shell pointer must be cleared before the
    // member it points to is destroyed.
    ~Folder() {
        CTemplateManager::DestroyInstance();
        CEntityRWRegistry::ResetForTests();
        kesto::System::SetShell(nullptr);
    }
    kesto_test::TempDir dir;
    kesto_test::UserFolderShell shell;
};

// The game's save: the player's blocks.
struct SavingHost : game::NullPlayerHost {
    void SaveGame() override {
        if (CPlayer* player = CPlayer::GetInstance()) player->Save();
    }
};

// Builds a message in the flat form the handlers read. Customer care's asks for two roses and 10
// cash, and its text ends in the id ("Thanks 7" for id 7), so that no two messages carry the same
// text; another player's names one rose.
Json::Value Message(bool customerCare, int id) {
    Json::Value message(Json::objectValue);
    message["type"] = "gift";
    message["id"] = std::to_string(id);
    message["from"] = customerCare ? "game:customercare" : "facebook:ann";
    message["reply_to"] = "facebook:ann";
    message["body"] = customerCare ? R"({"gifts": [{"name": "gift_rose", "value": "2"}, {"name": "cash",)"
                                     R"( "value": "10"}], "message": "Thanks )" +
                                         std::to_string(id) + "\"}"
                                   : std::string(R"({"gifts": [{"name": "gift_rose", "value": "1"}]})");
    return message;
}

void AnswerOf100Messages(benchmark::State& state) {
    const bool customerCare = state.range(0) != 0;
    // Declared first so that it is destroyed last, after everything that may use the shell or the
    // templates.
    Folder folder;
    SavingHost saving;
    game::GameClock clock;
    game::Session session{.clock = clock};
    // Counts on across iterations. The folder outlives an iteration and LoadForGame reads the save
    // left in it, handled ids included, so ids starting again at 1 would be passed over instead of
    // handled.
    int next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Player, host and messages are made anew with the timer paused, which leaves the handling
        // and the save as the measured work.
        CPlayer::ResetForTests();
        CPlayer::Services services;
        services.host = &saving;
        services.session = &session;
        auto player = std::make_unique<CPlayer>(services);
        CPlayer::LoadForGame(services);
        game::sns::SyndraMessagesHost host;
        host.customerCareSender = "game:customercare";
        host.freeGiftTemplates = [] { return std::vector<int>{kRose}; };
        game::sns::SyndraMessages messages(std::move(host));
        std::vector<Json::Value> answer;
        // The message objects are built ahead of the timed part; parsing the body text inside each
        // of them is still measured, since the handlers do that.
        for (int i = 0; i < 100; ++i) answer.push_back(Message(customerCare, next++));
        state.ResumeTiming();
        bool flag = false;
        for (const Json::Value& message : answer) {
            if (customerCare) {
                // The result of one message is passed to the next, as the answer's "showCoppa"
                // state requires.
                flag = messages.ProcessCustomerCareMessage(message, flag);
            } else {
                messages.ProcessPlayerMessage(message);
            }
        }
        // Inside the timed part on purpose: this writes the player's save, once for the 100
        // messages.
        messages.OnAnswerHandled();
        benchmark::DoNotOptimize(player->GetGifts().size());
        state.PauseTiming();
        // The player is destroyed while the timer is paused, so its teardown does not count.
        player.reset();
        state.ResumeTiming();
    }
    // Makes the reported rate one of messages, not of whole answers.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(AnswerOf100Messages)->Arg(0)->Arg(1)->ArgNames({"customerCare"})->Unit(benchmark::kMicrosecond);

void ServerMessagesSavePart(benchmark::State& state) {
    Folder folder;
    game::save::ServerMessagesBlock block;
    for (int i = 0; i < 256; ++i) block.handledIds.push_back(std::to_string(100000 + i));
    // Twenty different texts give twenty entries, with kinds 0 to 3 in turn and amounts from 0 to
    // 1900.
    for (int i = 0; i < 20; ++i) block.commands["Thanks for playing " + std::to_string(i)] = {i % 4, 100 * i};
    const std::string path = kesto::System::GetUserFolder(game::save::kServerMessagesFile);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Encoding and writing are timed together; the size is the same each round, as the block
        // does not change.
        const std::vector<std::uint8_t> blob = game::save::EncodeServerMessages(block);
        bytes = blob.size();
        if (!game::save::WriteBlockFile(path, game::save::kServerMessagesRecord, blob)) {
            state.SkipWithError("the block could not be written");
            break;
        }
    }
    state.counters["blob_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(ServerMessagesSavePart)->Unit(benchmark::kMicrosecond);

}  // namespace
