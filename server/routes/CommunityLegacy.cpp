// The older community client's service on the plain-HTTP listener only:
// GET and POST "/ope/ovlive" with a "b=" blob. Control routes script raw
// replies, written below HTTP (header shapes, split writes, a close in place
// of a length), and list the decoded request lines.
#include <arpa/inet.h>
#include <json/value.h>
#include <netinet/in.h>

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
    std::vector<std::string> lines;  // decoded, in arrival order
};

constexpr std::size_t kKeptLines = 1000;

int BlobValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

void Serve(LegacyState& state, const RouteRequest& request, Answer& answer) {
    // The older client speaks plain HTTP: its data never comes from off the machine.
    if (!IsLoopbackPeer(request.logged.peerAddress)) {
        answer.Text(403, "loopback clients only");
        return;
    }
    const std::string* blob = request.Query("b");
    if (blob == nullptr) blob = request.Form("b");
    std::string line;
    if (blob == nullptr || !DecodeLegacyBlob(*blob, line)) {
        answer.Text(400, "b must hold a request blob");
        return;
    }
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!state.raw.empty()) {
            answer.rawPieces = std::move(state.raw.front().pieces);
            answer.rawPauseMillis = state.raw.front().pauseMillis;
            state.raw.pop_front();
        }
        if (state.lines.size() < kKeptLines) state.lines.push_back(line);
        if (!answer.rawPieces.empty()) return;
    }
    answer.Text(501, "no scripted reply");
}

void Refuse(Answer& answer, const std::string& why) {
    Json::Value body(Json::objectValue);
    body["error"] = why;
    answer.Json(400, body);
}

}  // namespace

bool IsLoopbackPeer(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // An IPv4 peer on a dual-stack socket.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

bool DecodeLegacyBlob(std::string_view blob, std::string& bytes) {
    bytes.clear();
    // ceil(8n/6) characters never leave 1 over a multiple of 4.
    if (blob.size() % 4 == 1) return false;
    unsigned pending = 0;
    unsigned count = 0;
    for (const char c : blob) {
        const int value = BlobValue(c);
        if (value < 0) return false;
        pending |= static_cast<unsigned>(value) << count;
        count += 6;
        if (count >= 8) {
            bytes += static_cast<char>(pending & 0xFFu);
            pending >>= 8;
            count -= 8;
        }
    }
    // The bits that filled the last short group are zero.
    return pending == 0;
}

void AddCommunityLegacyRoutes(Router& router, ServerContext&) {
    auto state = std::make_shared<LegacyState>();
    for (const char* method : {"GET", "POST"}) {
        router.Add(method, "/ope/ovlive", kHttpListener,
                   [state](const RouteRequest& request, Answer& answer) { Serve(*state, request, answer); });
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
    router.Add("GET", "/community_legacy/requests", kControlListener,
               [state](const RouteRequest&, Answer& answer) {
                   Json::Value reply(Json::objectValue);
                   reply["requests"] = Json::Value(Json::arrayValue);
                   std::lock_guard<std::mutex> hold(state->lock);
                   for (const std::string& line : state->lines) reply["requests"].append(line);
                   answer.Json(200, reply);
               });
    router.Add("DELETE", "/community_legacy/requests", kControlListener,
               [state](const RouteRequest&, Answer& answer) {
                   std::lock_guard<std::mutex> hold(state->lock);
                   state->lines.clear();
                   answer.Json(200, Json::Value(Json::objectValue));
               });
    router.Add("DELETE", "/community_legacy/raw", kControlListener,
               [state](const RouteRequest&, Answer& answer) {
                   std::lock_guard<std::mutex> hold(state->lock);
                   state->raw.clear();
                   answer.Json(200, Json::Value(Json::objectValue));
               });
}

}  // namespace larkserver
