#pragma once
// The feeds service's facade ("feeds", manager slot 3, operations 1501 and
// 1502): the game's news feed, whole or for a date, paged by offset and
// limit, with a token for the scope "feeds"; and the promotions for the
// player, with a token for "promos", the player's credential text
// ("name:user") and the device description as the endpoint. Answers are
// handed back as bytes, unread.
//
// The date path joins the parts it is given with "/": the request style
// writes a "/" only between parts present ("year" 2013 and "day" 17 give
// "2013/17"), the argument style before the month and the day whenever
// they are not empty (an empty year and month 05 give "/05"). The texts are
// not checked, nor encoded.
//
// The argument style answers -21, -19 (the type not logged in) and the
// promotions' credential failure before queueing. The game identifier is
// "OGI" in the request style, "game_ogi" in a queued task.

#include <cstdint>
#include <memory>
#include <string>

#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

namespace zephra {

class Ferrow;

class Zephra_Ferrow : public ZephraFacade {
public:
    enum : int {
        kGetFeeds = 1501,
        kGamePromosRequest = 1502,
    };
    static constexpr const char* kFeedsScope = "feeds";
    static constexpr const char* kPromosScope = "promos";

    explicit Zephra_Ferrow(Zephra& client);

    // "year", "month", "day", "lang" strings, "offset", "limit", "OGI"
    // unsigned, all optional; "accountType" int unless the request carries
    // its own token.
    int GetFeeds(ZephraRequest* request);
    int GetFeeds(int credentialType, char** bytes, std::int32_t* length, const std::string& year,
                 const std::string& month, const std::string& day, unsigned int offset, unsigned int limit,
                 const std::string& language, unsigned int gameId, bool async, OperationCallback callback,
                 void* callerData);
    // "accountType" int, mandatory; "lang" string and "limit" unsigned, optional.
    int GamePromosRequest(ZephraRequest* request);
    int GamePromosRequest(int credentialType, char** bytes, std::int32_t* length, const std::string& language,
                          unsigned int limit, bool async, OperationCallback callback, void* callerData);

    // The two styles' date paths.
    static std::string RequestDatePath(ZephraRequest* request);
    static std::string ArgumentDatePath(const std::string& year, const std::string& month,
                                        const std::string& day);

    Ferrow* GetFerrow();

protected:
    std::unique_ptr<BaseServiceManager> MakeManager(const std::string& address) override;
};

}  // namespace zephra
