// The older community client's service on the plain-HTTP listener only:
// GET and POST "/ope/ovlive". Control routes script raw replies, written
// below HTTP (header shapes, split writes, a close in place of a length).
#include <json/value.h>

#include <deque>
#include <memory>
#include <mutex>

#include "server/core/Codec.h"
#include "server/routes/Routes.h"

namespace larkserver {
namespace {

struct RawReply {
    std::vector<std::string> pieces;
    int64_t pauseMillis = 0;
};

struct LegacyState {
    std::mutex lock;
    std::deque<RawReply> raw;
};

void Serve(LegacyState& state, Answer& answer) {
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!state.raw.empty()) {
            answer.rawPieces = std::move(state.raw.front().pieces);
            answer.rawPauseMillis = state.raw.front().pauseMillis;
            state.raw.pop_front();
            return;
        }
    }
    answer.Text(501, "no scripted reply");
}

void Refuse(Answer& answer, const std::string& why) {
    Json::Value body(Json::objectValue);
    body["error"] = why;
    answer.Json(400, body);
}

}  // namespace

void AddCommunityLegacyRoutes(Router& router, ServerContext&) {
    auto state = std::make_shared<LegacyState>();
    for (const char* method : {"GET", "POST"}) {
        router.Add(method, "/ope/ovlive", kHttpListener,
                   [state](const RouteRequest&, Answer& answer) { Serve(*state, answer); });
    }
    router.Add(
        "POST", "/community_legacy/raw", kControlListener,
        [state](const RouteRequest& request, Answer& answer) {
            Json::Value parsed;
            std::string error;
            if (!ReadJson(request.logged.body, parsed, error) || !parsed.isObject()) {
                return Refuse(answer, "the body must be a JSON object");
            }
            const Json::Value& body = parsed;
            const Json::Value& pieces = body["pieces"];
            const Json::Value& pause = body["pause_ms"];
            if (!pieces.isArray() || pieces.empty())
                return Refuse(answer, "\"pieces\" must be a list of texts");
            if (!pause.isNull() && (!pause.isInt64() || pause.asInt64() < 0 || pause.asInt64() > 60000)) {
                return Refuse(answer, "\"pause_ms\" must be 0 to 60000");
            }
            RawReply reply;
            reply.pauseMillis = pause.isNull() ? 0 : pause.asInt64();
            for (const Json::Value& piece : pieces) {
                if (!piece.isString()) return Refuse(answer, "\"pieces\" must be a list of texts");
                reply.pieces.push_back(piece.asString());
            }
            std::lock_guard<std::mutex> hold(state->lock);
            state->raw.push_back(std::move(reply));
            Json::Value done(Json::objectValue);
            done["queued"] = Json::UInt64(state->raw.size());
            answer.Json(200, done);
        });
    router.Add("DELETE", "/community_legacy/raw", kControlListener,
               [state](const RouteRequest&, Answer& answer) {
                   std::lock_guard<std::mutex> hold(state->lock);
                   state->raw.clear();
                   answer.Json(200, Json::Value(Json::objectValue));
               });
}

}  // namespace larkserver
