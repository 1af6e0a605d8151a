/*
 * Answers social requests from fixed data entirely inside each call, so nothing is left pending
 * when an operation returns. CannedSNSWrapper builds its results from the prefix, uid and name
 * that its two subclasses pass in, stores them in the request's result fields and then marks the
 * request successful. No operation here ends in failure.
 */
#include "lib/ovsociallib/src/TestNetworks.h"

#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"

namespace sociallib {

const char* const LdapWrapper::kAccount = "<your e-mail address>";
const char* const LdapWrapper::kPassword = "<password goes in>";
const char* const LdapWrapper::kDisplayName = "<your name>";

namespace {

void Succeed(SNSRequestState& request) {
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

// The ids of a request whose only parameter is a list.
std::vector<std::string> RequestedIds(SNSRequestState& request) {
    // The count and the type tag come before the value, so both are read and dropped to reach the
    // list.
    request.getParamCount();
    request.getParamType();
    return request.getStringArrayParam();
}

}  // namespace

CannedSNSWrapper::CannedSNSWrapper(int network, std::string idPrefix, std::string uid, std::string name)
    : m_network(network), m_idPrefix(std::move(idPrefix)), m_uid(std::move(uid)), m_name(std::move(name)) {}

void CannedSNSWrapper::init(SNSRequestState& request) {
    // Without a client the initialised mark is skipped, yet the request still succeeds.
    if (client() != nullptr) client()->setSNSInitialized(m_network);
    Succeed(request);
}

void CannedSNSWrapper::getUid(SNSRequestState& request) {
    request.m_resultString = m_uid;
    Succeed(request);
}

void CannedSNSWrapper::getFriends(SNSRequestState& request) {
    request.getParamCount();
    request.getParamType();
    // Filter 0 keeps the playing ids, 1 the others, and any other value both. Prefix "ldap_" with
    // filter 0 gives "ldap_playing_a" to "ldap_playing_d".
    const int filter = request.getIntParam();
    request.getParamType();
    request.getStringArrayParam();
    request.m_resultList.clear();
    for (const char* kind : {"playing_", "not_playing_"}) {
        const bool playing = kind[0] == 'p';
        if ((filter == 0 && !playing) || (filter == 1 && playing)) continue;
        for (const char* letter : {"a", "b", "c", "d"})
            request.m_resultList.push_back(m_idPrefix + kind + letter);
    }
    Succeed(request);
}

void CannedSNSWrapper::getUserData(SNSRequestState& request) {
    request.m_userData.clear();
    for (const std::string& id : RequestedIds(request)) {
        const SNSUserData::Fields fields = {{"id", id},
                                            {"name", id + "_first_name"},
                                            {"birthday", id + "_birthday"},
                                            {"hometown", id + "_hometown"},
                                            {"picture", id + "_picture"}};
        // An id asked for twice yields one entry, because emplace keeps the first.
        request.m_userData.emplace(id, SNSUserData(fields));
    }
    Succeed(request);
}

void CannedSNSWrapper::getUserNames(SNSRequestState& request) {
    request.m_userNames.clear();
    for (const std::string& id : RequestedIds(request)) request.m_userNames[id] = "name_" + id;
    Succeed(request);
}

void CannedSNSWrapper::getName(SNSRequestState& request) {
    request.m_resultString = m_name;
    Succeed(request);
}

void CannedSNSWrapper::getAvatar(SNSRequestState& request) {
    request.m_resultString = "TesterMan.png";
    Succeed(request);
}

void CannedSNSWrapper::getAppId(SNSRequestState& request) {
    request.m_resultString = "TestAppID";
    Succeed(request);
}

void CannedSNSWrapper::likeApplication(SNSRequestState& request) {
    Succeed(request);
}

void CannedSNSWrapper::postMessageToWall(SNSRequestState& request) {
    Succeed(request);
}

// No credentials are compared. The base setLoggedIn does nothing, so login and logout change state
// only in a subclass that overrides it, as LdapWrapper does.
void CannedSNSWrapper::login(SNSRequestState& request) {
    setLoggedIn(true);
    Succeed(request);
}

void CannedSNSWrapper::logout(SNSRequestState& request) {
    setLoggedIn(false);
    Succeed(request);
}

TestSNSWrapper::TestSNSWrapper() : CannedSNSWrapper(CLIENT_SNS_TEST, "", "TesterMan", "TesterMan") {}

// The account text doubles as the uid, so getUid answers kAccount and getName answers
// kDisplayName.
LdapWrapper::LdapWrapper() : CannedSNSWrapper(CLIENT_SNS_LDAP, "ldap_", kAccount, kDisplayName) {}

}  // namespace sociallib
