/*
 * Turns storage calls into HTTP requests: the arguments are checked, a path is put together from
 * URL-encoded segments, a request carrying the access token is made, its fields or headers are
 * added, and the inherited send queues it and blocks until the client's tick completes it. The
 * plain data calls pass through the entity-tag versions with an empty tag. No state is added to
 * the base class here; the one shared object is a constant table of visibility texts. Since the
 * sends wait for the worker thread, calling these methods on that thread would block the very tick
 * they wait for.
 */
#include "lib/zephra/source/Bramholt.h"

#include <cstddef>
#include <utility>

#include "lib/zephra/source/OpCodes.h"

namespace zephra {

namespace {

// The index is not checked here, so callers run IsVisibility first; a negative one would become a
// huge std::size_t and read outside the table. The returned reference stays valid because the
// table is static.
const std::string& VisibilityText(int visibility) {
    return Bramholt::CreateVisibilityVector()[static_cast<std::size_t>(visibility)];
}

// When this fails, the caller returns before touching either pointer, so a body or length variable
// keeps whatever it held before the call.
bool HasOutputs(char** body, int* length) {
    return body != nullptr && length != nullptr;
}

}  // namespace

// The table's size sets the upper bound: with four entries, 0 to 3 pass while -1 and 4 are
// refused. Index 3 is valid although its text is empty.
bool Bramholt::IsVisibility(int visibility) {
    return visibility >= 0 && visibility < static_cast<int>(CreateVisibilityVector().size());
}

Bramholt::Bramholt(const std::string& host, const std::string& clientId, ServiceEnvironment environment)
    : BaseServiceManager(clientId, GetMaxThreadsPerService(kStorageServiceIndex), std::move(environment),
                         kStorageAnswerLimit) {
    // The base constructor takes no host, so the address is set here, before the first request can
    // be built from it.
    SetServiceUrl(host);
}

Bramholt::~Bramholt() = default;

// The order of the texts is part of the interface, since callers pass plain indexes. The
// initialization of a function-local static is thread-safe, so several calling threads can share
// the table without a lock.
const std::vector<std::string>& Bramholt::CreateVisibilityVector() {
    // Made once, read-only afterwards.
    static const std::vector<std::string> visibilities = {"private", "public", "public_write", ""};
    return visibilities;
}

int Bramholt::SetData(const std::string& token, const std::string& key, const std::string& data,
                      const std::string& owner, int visibility, const ZephraRequest* bound) {
    // The empty tag leaves out "If-Match", making the write unconditional, and without an answer
    // string the body is dropped. Both versions carry code 1001, so CancelRequest(1001) cancels
    // either.
    return SetDataWithETag(token, key, std::string(), data, owner, visibility, bound);
}

int Bramholt::GetData(const std::string& token, const std::string& key, char** body, int* length,
                      const std::string& owner, const ZephraRequest* bound) {
    return GetDataWithETag(token, key, std::string(), body, length, owner, bound);
}

int Bramholt::DeleteData(const std::string& token, const std::string& key, const ZephraRequest* bound) {
    // The owner is fixed to "me": key "slot1" gives "/data/me/slot1/delete".
    std::string path = "/data/me";
    AppendParam(path, "/", key);
    path += "/delete";
    return SendRequestNoBody(NewTokenRequest(kDeleteDataCode, ServiceMethod::kPost, path, token, bound));
}

int Bramholt::SetDataWithETag(const std::string& token, const std::string& key, const std::string& etag,
                              const std::string& data, const std::string& owner, int visibility,
                              const ZephraRequest* bound, std::string* answer) {
    // Checked before the request exists: the send is what releases the creator's reference, so a
    // return between creation and send would leak the request.
    if (!IsVisibility(visibility)) return kInvalidArgument;
    std::string path;
    AppendParam(path, "/data/", owner);
    AppendParam(path, "/", key);
    ServiceRequest* request = NewTokenRequest(kSetDataCode, ServiceMethod::kPost, path, token, bound);
    // The value is URL-encoded, so an "&" inside the data cannot begin another field: "a&b"
    // travels as "&data=a%26b".
    AppendParam(request->parameters, "&data=", data);
    // Index 1 adds "&visibility=public"; index 3 adds nothing, because AppendParam skips an empty
    // value.
    AppendParam(request->parameters, "&visibility=", VisibilityText(visibility));
    if (!etag.empty()) request->requestHeaders["If-Match"] = etag;
    // Either send gives up the request, so it must not be used afterwards. The text version cuts
    // the answer at its first zero byte.
    if (answer != nullptr) return SendRequestText(request, *answer);
    return SendRequestNoBody(request);
}

int Bramholt::GetDataWithETag(const std::string& token, const std::string& key, const std::string& etag,
                              char** body, int* length, const std::string& owner,
                              const ZephraRequest* bound) {
    if (!HasOutputs(body, length)) return kInvalidArgument;
    std::string path;
    AppendParam(path, "/data/", owner);
    AppendParam(path, "/", key);
    ServiceRequest* request = NewTokenRequest(kGetDataCode, ServiceMethod::kGet, path, token, bound);
    // With a tag, an unchanged object answers 304, which comes back as 304 and not 0; callers must
    // not take every nonzero status for a failure.
    if (!etag.empty()) request->requestHeaders["If-None-Match"] = etag;
    return SendRequest(request, body, length);
}

// The visibility is a reference read twice, for the check and for its text, so it must not change
// during the call. Owner "me" with an empty selector gives "/profiles/me/myprofile"; selector "a"
// adds "/a".
int Bramholt::SetProfile(const std::string& token, const std::string& object, const int& visibility,
                         const std::string& owner, const std::string& selector, const std::string& operation,
                         const ZephraRequest* bound) {
    if (!IsVisibility(visibility)) return kInvalidArgument;
    std::string path;
    AppendParam(path, "/profiles/", owner);
    path += "/myprofile";
    AppendParam(path, "/", selector);
    ServiceRequest* request = NewTokenRequest(kSetProfileCode, ServiceMethod::kPost, path, token, bound);
    AppendParam(request->parameters, "&visibility=", VisibilityText(visibility));
    AppendParam(request->parameters, "&object=", object);
    AppendParam(request->parameters, "&operation=", operation);
    return SendRequestNoBody(request);
}

int Bramholt::GetProfile(const std::string& token, const std::string& owner, char** body, int* length,
                         const std::string& selector, const std::string& fieldList,
                         const ZephraRequest* bound) {
    if (!HasOutputs(body, length)) return kInvalidArgument;
    std::string path;
    AppendParam(path, "/profiles/", owner);
    path += "/myprofile";
    AppendParam(path, "/", selector);
    ServiceRequest* request = NewTokenRequest(kGetProfileCode, ServiceMethod::kGet, path, token, bound);
    // An empty field list leaves the parameter out altogether.
    AppendParam(request->parameters, "&include_fields=", fieldList);
    return SendRequest(request, body, length);
}

int Bramholt::DeleteProfile(const std::string& token, const ZephraRequest* bound) {
    return SendRequestNoBody(NewTokenRequest(kDeleteProfileCode, ServiceMethod::kPost,
                                             "/profiles/me/myprofile/delete", token, bound));
}

// Takes the visibility as text, not as an index, and passes it on without comparing it with the
// table; an empty text sends no visibility field.
int Bramholt::SetProfileVisibility(const std::string& token, const std::string& visibility,
                                   const ZephraRequest* bound) {
    ServiceRequest* request = NewTokenRequest(kSetProfileVisibilityCode, ServiceMethod::kPost,
                                              "/profiles/me/myprofile/visibility", token, bound);
    AppendParam(request->parameters, "&visibility=", visibility);
    return SendRequestNoBody(request);
}

int Bramholt::GetProfileVisibility(const std::string& token, char** body, int* length,
                                   const ZephraRequest* bound) {
    if (!HasOutputs(body, length)) return kInvalidArgument;
    return SendRequest(NewTokenRequest(kGetProfileVisibilityCode, ServiceMethod::kGet,
                                       "/profiles/me/myprofile/visibility", token, bound),
                       body, length);
}

int Bramholt::GetProfiles(const std::string& token, char** body, int* length, const std::string& credentials,
                          const std::string& fieldList, const ZephraRequest* bound) {
    if (!HasOutputs(body, length)) return kInvalidArgument;
    ServiceRequest* request =
        NewTokenRequest(kGetProfilesCode, ServiceMethod::kGet, "/profiles", token, bound);
    // The path names no owner; the credentials travel as one encoded field.
    AppendParam(request->parameters, "&credentials=", credentials);
    AppendParam(request->parameters, "&include_fields=", fieldList);
    return SendRequest(request, body, length);
}

int Bramholt::CreateMatcher(const std::string& token, const std::string& name, const std::string& condition,
                            const ZephraRequest* bound) {
    std::string path;
    AppendParam(path, "/profiles/matchers/", name);
    ServiceRequest* request = NewTokenRequest(kCreateMatcherCode, ServiceMethod::kPost, path, token, bound);
    AppendParam(request->parameters, "&condition=", condition);
    return SendRequestNoBody(request);
}

int Bramholt::GetMatches(const std::string& token, const std::string& name, char** body, int* length,
                         unsigned int limit, const std::string& fieldList,
                         const std::map<std::string, std::string>* extraFields, const ZephraRequest* bound) {
    if (!HasOutputs(body, length)) return kInvalidArgument;
    std::string path;
    AppendParam(path, "/profiles/matchers/", name);
    path += "/matches";
    ServiceRequest* request = NewTokenRequest(kGetMatchesCode, ServiceMethod::kGet, path, token, bound);
    // A limit of 0 means no limit field, because zero is not allowed through; 20 adds "&limit=20".
    AppendUnsignedParam(request->parameters, "&limit=", limit, false);
    AppendParam(request->parameters, "&include_fields=", fieldList);
    // Appended after the fixed fields without replacing them, so an extra field named "limit" is
    // sent in addition to the one above.
    AppendExtraFields(request->parameters, extraFields);
    return SendRequest(request, body, length);
}

int Bramholt::DeleteMatcher(const std::string& token, const std::string& name, const ZephraRequest* bound) {
    // The deletion's path says "matcher", not "matchers".
    std::string path;
    AppendParam(path, "/profiles/matcher/", name);
    path += "/delete";
    return SendRequestNoBody(NewTokenRequest(kDeleteMatcherCode, ServiceMethod::kPost, path, token, bound));
}

int Bramholt::GetMatchers(const std::string& token, char** body, int* length, const ZephraRequest* bound) {
    if (!HasOutputs(body, length)) return kInvalidArgument;
    // The new request goes straight into the send, which releases it, so nothing is left to clean
    // up here.
    return SendRequest(
        NewTokenRequest(kGetMatchersCode, ServiceMethod::kGet, "/profiles/matchers", token, bound), body,
        length);
}

}  // namespace zephra
