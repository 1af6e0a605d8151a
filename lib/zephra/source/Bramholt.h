#pragma once
// The storage service's manager: data objects (bytes under a key for an
// owner, with a visibility and an entity tag the server keeps) and profiles
// (one JSON document per player, its visibility, and named matchers that
// find other players' profiles). Each call is one request; it blocks until
// the client's tick completed it and returns its status (BaseServiceManager.h).
//
// An owner is "me" (the token's owner) or "TYPE:USER" (sent as TYPE%3AUSER).
// A visibility is an index into CreateVisibilityVector(): 0 "private",
// 1 "public", 2 "public_write", 3 none (the field is not sent); another
// index, or a null body or length pointer, answers -22 without sending.
// Reads hand back the body (whatever the status) as a block from the C heap
// the caller frees, null when empty. An empty text argument drops its field,
// or its path segment with the "/" before it. Nothing of an answer is kept.

#include <map>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseServiceManager.h"

namespace zephra {

class ZephraRequest;

class Bramholt : public BaseServiceManager {
public:
    // The operation codes the requests carry (the entity-tag calls carry
    // those of their plain twins).
    enum : int {
        kSetDataCode = 1001,
        kGetDataCode = 1002,
        kDeleteDataCode = 1004,
        kSetProfileCode = 1007,
        kGetProfileCode = 1008,
        kDeleteProfileCode = 1009,
        kCreateMatcherCode = 1010,
        kGetMatchesCode = 1011,
        kDeleteMatcherCode = 1012,
        kGetMatchersCode = 1013,
        kSetProfileVisibilityCode = 1014,
        kGetProfileVisibilityCode = 1015,
        kGetProfilesCode = 1016,
        kInvalidArgument = -22,
    };

    Bramholt(const std::string& host, const std::string& clientId, ServiceEnvironment environment);
    ~Bramholt() override;

    // The visibilities' wire texts by index; the last is empty (none sent).
    static const std::vector<std::string>& CreateVisibilityVector();
    static bool IsVisibility(int visibility);

    int SetData(const std::string& token, const std::string& key, const std::string& data,
                const std::string& owner, int visibility, const ZephraRequest* bound = nullptr);
    int GetData(const std::string& token, const std::string& key, char** body, int* length,
                const std::string& owner, const ZephraRequest* bound = nullptr);
    int DeleteData(const std::string& token, const std::string& key, const ZephraRequest* bound = nullptr);
    // With a non-empty tag: "If-Match" (the write) and "If-None-Match" (the
    // read, 304 when the stored object still has that tag). With `answer`
    // the write's answer body is kept there.
    int SetDataWithETag(const std::string& token, const std::string& key, const std::string& etag,
                        const std::string& data, const std::string& owner, int visibility,
                        const ZephraRequest* bound = nullptr, std::string* answer = nullptr);
    int GetDataWithETag(const std::string& token, const std::string& key, const std::string& etag,
                        char** body, int* length, const std::string& owner,
                        const ZephraRequest* bound = nullptr);

    int SetProfile(const std::string& token, const std::string& object, const int& visibility,
                   const std::string& owner, const std::string& selector, const std::string& operation,
                   const ZephraRequest* bound = nullptr);
    int GetProfile(const std::string& token, const std::string& owner, char** body, int* length,
                   const std::string& selector, const std::string& fieldList,
                   const ZephraRequest* bound = nullptr);
    int DeleteProfile(const std::string& token, const ZephraRequest* bound = nullptr);
    int SetProfileVisibility(const std::string& token, const std::string& visibility,
                             const ZephraRequest* bound = nullptr);
    int GetProfileVisibility(const std::string& token, char** body, int* length,
                             const ZephraRequest* bound = nullptr);
    int GetProfiles(const std::string& token, char** body, int* length, const std::string& credentials,
                    const std::string& fieldList, const ZephraRequest* bound = nullptr);
    int CreateMatcher(const std::string& token, const std::string& name, const std::string& condition,
                      const ZephraRequest* bound = nullptr);
    // `extraFields` (null for none) follow the fixed fields (AppendExtraFields).
    int GetMatches(const std::string& token, const std::string& name, char** body, int* length,
                   unsigned int limit, const std::string& fieldList,
                   const std::map<std::string, std::string>* extraFields,
                   const ZephraRequest* bound = nullptr);
    int DeleteMatcher(const std::string& token, const std::string& name,
                      const ZephraRequest* bound = nullptr);
    int GetMatchers(const std::string& token, char** body, int* length, const ZephraRequest* bound = nullptr);
};

}  // namespace zephra
