/*
 * Stands in for the online service and the loading step by writing down what the tested states ask
 * for and carrying none of it out. Requests pile up in public vectors; a test reads them there and
 * decides itself when a stored callback runs, either by calling it or, for a fetch, through
 * Answer. The save handed to a fetch is shared with the requester, so a town the test puts into it
 * is there for the requester to find. The loading factory keeps a copy of each request and hands
 * out a state that does nothing.
 */
#pragma once
// Fakes the state tests share: the online manager that records fetches and
// gifts and keeps their callbacks (even cancelled ones, so a test can answer
// late),
// and a loading factory that records its requests.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/onlinecore/OnlineManager.h"
#include "game/states/GameState.h"

namespace statefakes {

class FakeOnlineManager : public game::IOnlineManager {
public:
    struct Fetch {
        std::shared_ptr<COSPSaveGameEntity> save;
        std::string friendId;
        bool dream = false;
        Received onReceived;
        Failed onFailed;
    };
    int RequestFriendSave(std::shared_ptr<COSPSaveGameEntity> save, const std::string& friendId, bool dream,
                          Received onReceived, Failed onFailed) override {
        fetches.push_back({std::move(save), friendId, dream, std::move(onReceived), std::move(onFailed)});
        // The ticket is the size after the push, so the first fetch gets 1 and ticket n belongs to
        // fetches[n - 1].
        return static_cast<int>(fetches.size());
    }
    void CancelFriendSave(int ticket) override { cancelled.push_back(ticket); }
    struct Gift {
        std::string sender;
        std::string recipient;
        int giftId = 0;
        int value = 0;
        GiftAnswer onAnswer;
    };
    void SendGift(const std::string& sender, const std::string& recipient, int giftId, int value,
                  GiftAnswer onAnswer) override {
        gifts.push_back({sender, recipient, giftId, value, std::move(onAnswer)});
    }
    std::shared_ptr<CFriendCacheDataEntity> GetRandomCachedFriend() override { return randomFriend; }
    void SetRandomFriendVisit(bool random) override { randomVisit = random; }
    bool IsRandomFriendVisit() const override { return randomVisit; }
    bool IsAnonymous() const override { return anonymous; }
    void SetSignInHandler(LoginHandler handler) override { signIn = std::move(handler); }
    void SetOperationFinishedHandler(LoginHandler handler) override {
        operationFinished = std::move(handler);
        // Counts calls, so setting an empty handler counts as well.
        ++finishedHandlerSets;
    }
    void SetLevel(std::int16_t level) override { levels.push_back(level); }
    void SetTownName(const std::string& name) override { townNames.push_back(name); }

    // The last fetch answered with a town record (or without one).
    void Answer(bool withTown) {
        // Needs at least one earlier fetch, since back() on an empty vector is undefined. The town
        // goes in before the callback runs, because the callback may look for it at once.
        Fetch& fetch = fetches.back();
        if (withTown) fetch.save->m_entity1 = std::make_unique<COSPSaveGameEntity>();
        fetch.onReceived();
    }

    std::vector<Fetch> fetches;
    std::vector<int> cancelled;
    std::vector<Gift> gifts;
    // Null until a test sets it, and GetRandomCachedFriend then returns null too.
    std::shared_ptr<CFriendCacheDataEntity> randomFriend;
    bool randomVisit = false;
    bool anonymous = false;
    std::vector<std::int16_t> levels;    // as told
    std::vector<std::string> townNames;  // as told
    LoginHandler signIn;
    LoginHandler operationFinished;
    int finishedHandlerSets = 0;
};

// A loading state that only holds its request.
struct Loading : game::GameState {
    explicit Loading(const game::LoadingRequest& r) : request(r) {}
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
    game::LoadingRequest request;
};

struct RecordingLoadings : game::ILoadingStateFactory {
    game::GameState* MakeLoadingState(const game::LoadingRequest& request) override {
        made.push_back(request);
        // A short form that is easy to compare: map "gamemap1" with mode 1 gives "gamemap1 mode
        // 1".
        requests.push_back(request.mapName + " mode " + std::to_string(request.mode));
        // The caller gets a raw pointer and with it the ownership; neither list refers to the
        // state.
        return new Loading(request);
    }
    std::vector<game::LoadingRequest> made;
    std::vector<std::string> requests;
};

inline std::shared_ptr<CFriendCacheDataEntity> Friend(const std::string& id) {
    auto entry = std::make_shared<CFriendCacheDataEntity>();
    entry->SetFriendId(id);
    return entry;
}

}  // namespace statefakes
