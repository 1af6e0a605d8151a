/*
 * Queues requests to social networks and works them one at a time. A public call passes
 * canBeMade(), builds an SNSRequestState and queues it; update(), called again and again, hands
 * the first request that is not discarded to its network's adapter and returns true once that
 * request is finished. The caller then reads the result with a retrieve method and must call
 * removeCurrentRequestIfDone(), because a finished request holds up those behind it. Refusals
 * travel the same way, as queued requests already in the error state. Which networks are supported
 * is settled in the constructor from the JSON configuration, and apart from init a request is
 * admitted only after setSNSInitialized() for its network.
 */
#include "lib/ovsociallib/src/ClientSNSInterface.h"

#include <json/json.h>
#include <sys/time.h>

#include <chrono>
#include <utility>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/TestNetworks.h"
#include "lib/ovsociallib/src/adapters/facebook/FacebookSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/gameapi/GameAPISNSWrapper.h"
#include "lib/ovsociallib/src/adapters/gamecenter/GameCenterSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/kakao/KakaoSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/phonebook/PhonebookSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/renren/RenrenSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/twitter/TwitterSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/vk/VkSNSWrapper.h"
#include "lib/ovsociallib/src/ovlive/OVLiveSNSWrapper.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "webtools/Log.h"

namespace sociallib {

// Becomes the result of a getUserData() request with too many ids; the caller meets it when that
// request's turn comes.
const char* const ClientSNSInterface::kUserDataCapText =
    "ClientSNSInterface ERROR: Because getUserData returns raw image data it is currently capped to 100 "
    "requests at "
    "a time, consider splitting the number of friends data you load at a time into smaller sizes! If you "
    "only want "
    "Usernames then use getUserNames instead which isn't capped.";

namespace {

// The limit itself is allowed: 100 ids go through, 101 make the request fail.
constexpr std::size_t kUserDataCap = 100;

// The adapter of each network; an adapter issue fills its own row.
using AdapterMaker = std::unique_ptr<SNSWrapperBase> (*)();
// Gives every adapter class a creator of one and the same signature, so that plain function
// pointers fit in the table below.
template <typename Adapter>
std::unique_ptr<SNSWrapperBase> Make() {
    return std::make_unique<Adapter>();
}
// Indexed by the network number, so the rows must stay in the order of the CLIENT_SNS values. A
// null row leaves a supported network without an adapter, and update() then answers its requests
// as not supported.
const AdapterMaker kAdapterTable[kNetworkCount] = {
    nullptr,                           // 0
    nullptr,                           // 1
    &Make<TestSNSWrapper>,             // CLIENT_SNS_TEST
    &Make<LdapWrapper>,                // CLIENT_SNS_LDAP
    &Make<FacebookSNSWrapper>,         // CLIENT_SNS_FACEBOOK
    &Make<GameCenterAdapter>,          // CLIENT_SNS_GAME_CENTER
    &Make<OVLiveSNSWrapper>,           // the community network
    &Make<TwitterSNSWrapper>,          // CLIENT_SNS_TWITTER
    &Make<EmailPhonebookSNSWrapper>,   // CLIENT_SNS_EMAIL_PHONEBOOK
    &Make<NumberPhonebookSNSWrapper>,  // CLIENT_SNS_NUMBER_PHONEBOOK
    &Make<SinaWeiboSNSWrapper>,        // CLIENT_SNS_SINA_WEIBO
    &Make<RenrenSNSWrapper>,           // CLIENT_SNS_RENREN
    &Make<VkSNSWrapper>,               // CLIENT_SNS_VK
    &Make<GameAPISNSWrapper>,          // CLIENT_SNS_GAME_API
    nullptr,                           // XboxLIVE: supported, never an adapter
    &Make<KakaoSNSWrapper>,            // CLIENT_SNS_KAKAO
};

// When a section's entry adds its network.
enum class Condition { Always, AndroidSection, GameCenter, CanSendMail, CanSendText };

// Ties an entry name in a configuration section to its network and to the condition for adding
// that network to the section's set.
struct EntryRow {
    const char* name;
    int network;
    Condition condition;
};
// In the order names are compared.
const EntryRow kEntries[] = {
    {"Test", CLIENT_SNS_TEST, Condition::Always},
    {"Ldap", CLIENT_SNS_LDAP, Condition::Always},
    {"Facebook", CLIENT_SNS_FACEBOOK, Condition::Always},
    {"GameAPI", CLIENT_SNS_GAME_API, Condition::AndroidSection},
    {"GameCenter", CLIENT_SNS_GAME_CENTER, Condition::GameCenter},
    {"OVLive", CLIENT_SNS_OVLIVE, Condition::Always},
    {"VK", CLIENT_SNS_VK, Condition::Always},
    {"Twitter", CLIENT_SNS_TWITTER, Condition::Always},
    {"EmailPhonebook", CLIENT_SNS_EMAIL_PHONEBOOK, Condition::CanSendMail},
    {"NumberPhonebook", CLIENT_SNS_NUMBER_PHONEBOOK, Condition::CanSendText},
    {"SinaWeibo", CLIENT_SNS_SINA_WEIBO, Condition::Always},
    {"Kakao", CLIENT_SNS_KAKAO, Condition::Always},
    {"Renren", CLIENT_SNS_RENREN, Condition::Always},
    {"XboxLIVE", CLIENT_SNS_XBOXLIVE, Condition::Always},
};

// The one setter table: which key of which entry goes to which setter.
struct KeyRow {
    // The row applies to the entry whose EntryRow carries the same network number.
    int network;
    const char* key;
    // A pointer to member, so the table can be constant while the setter itself is picked from
    // m_settings when a section is read.
    PlatformSetters::Setter PlatformSetters::*setter;
    // When true, the key counts in the iPhone section alone and is passed over in the others.
    bool iPhoneOnly;
    // When true, a missing or empty key still calls the setter, with an empty text; otherwise the
    // setter is not called.
    bool handOverEmpty;
};
// One key may feed several setters: appID of the VK entry goes to vkAppId and vkClientId from the
// iPhone section, but to vkAppId alone from any other section.
const KeyRow kKeys[] = {
    {CLIENT_SNS_VK, "appID", &PlatformSetters::vkAppId, false, false},
    {CLIENT_SNS_VK, "appID", &PlatformSetters::vkClientId, true, false},
    {CLIENT_SNS_TWITTER, "apiKey", &PlatformSetters::twitterApiKey, true, true},
    {CLIENT_SNS_TWITTER, "consumerKey", &PlatformSetters::twitterConsumerKey, true, true},
    {CLIENT_SNS_TWITTER, "consumerSecret", &PlatformSetters::twitterConsumerSecret, true, true},
    {CLIENT_SNS_SINA_WEIBO, "appID", &PlatformSetters::sinaWeiboAppKey, true, false},
    {CLIENT_SNS_SINA_WEIBO, "appSecret", &PlatformSetters::sinaWeiboAppSecret, true, false},
    {CLIENT_SNS_KAKAO, "appID", &PlatformSetters::kakaoAppId, true, false},
    {CLIENT_SNS_KAKAO, "appSecret", &PlatformSetters::kakaoAppSecret, true, false},
    {CLIENT_SNS_RENREN, "apiKey", &PlatformSetters::renrenApiKey, true, false},
    {CLIENT_SNS_RENREN, "secretKey", &PlatformSetters::renrenSecretKey, true, false},
    {CLIENT_SNS_RENREN, "appID", &PlatformSetters::renrenAppId, true, false},
};

// Types whose requests may be queued several times for one network.
bool IsDuplicateTolerant(int type) {
    // A type not listed here, such as login or user names, is refused while another request of the
    // same type and network is still queued.
    switch (type) {
        case SNS_REQUEST_TYPE_FRIENDS:
        case SNS_REQUEST_TYPE_FRIENDS_DATA:
        case SNS_REQUEST_TYPE_USER_DATA:
        case SNS_REQUEST_TYPE_POST_TO_WALL:
        case SNS_REQUEST_TYPE_HAS_PERMISSION:
        case SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL:
        case SNS_REQUEST_TYPE_SEND_MESSAGE_TO:
        case SNS_REQUEST_TYPE_ISSUE_ACHIEVEMENT_CHALLENGE:
        case SNS_REQUEST_TYPE_GOT_ACHIEVEMENT:
        case SNS_REQUEST_TYPE_ISSUE_LEADERBOARD_CHALLENGE:
        case SNS_REQUEST_TYPE_GAME_REQUEST:
        case SNS_REQUEST_TYPE_GET_COUNTRY:
        case SNS_REQUEST_TYPE_INCREMENT_ACHIEVEMENT:
            return true;
        default:
            return false;
    }
}

// Calling an empty std::function throws, so an ability that was not supplied is tested first and
// counts as absent.
bool Ask(const std::function<bool()>& ability) {
    return ability && ability();
}

// Shared by initSNS() and canBeMade(), so an unsupported network gives the same text on both
// paths.
std::string NotMarkedText(int network) {
    return "ERROR: You didn't mark SNS " + NetworkDisplayName(network) +
           " in snsconfig.json as being supported!\n";
}

std::string DuplicateText(int network, int type) {
    return "ERROR: Duplicate request " + RequestTypeDisplayText(type) + " for SNS " +
           NetworkDisplayName(network);
}

}  // namespace

ClientSNSInterface::ClientSNSInterface() : ClientSNSInterface(Settings{}) {}

// The order matters: the configuration fills the support tables, the iPhone table becomes
// m_supported, and adapters are then made for just those networks.
ClientSNSInterface::ClientSNSInterface(Settings settings) : m_settings(std::move(settings)) {
    loadSnsConfigJson();
    // Copied from the iPhone section alone; the sets of the other sections are reachable through
    // supportedOn() but admit no request.
    m_supported = m_supportTable[SNS_DEVICE_IPHONE];
    for (const int network : m_supported) {
        // Support is not enough for a request: canBeMade() refuses the network until
        // setSNSInitialized() turns this flag on.
        m_initialized[network] = false;
        ovwebtools::Log(ovwebtools::kLogInfo, "sociallib: %s (%d) is a supported network",
                        NetworkEntryName(network), network);
        std::unique_ptr<SNSWrapperBase> adapter;
        // A supplied maker replaces the table completely: if it returns null, the table is not
        // tried after it.
        if (m_settings.makeAdapter) {
            adapter = m_settings.makeAdapter(network);
        } else if (kAdapterTable[network] != nullptr) {
            adapter = kAdapterTable[network]();
        }
        // The network stays supported without an adapter, so its requests are still admitted and
        // are answered in update().
        if (adapter == nullptr) continue;
        // The adapter keeps company with this object from here on, yet is not in m_adapters until
        // the next line, so hasAdapter() still says false for it during attach().
        adapter->attach(this);
        m_adapters[network] = std::move(adapter);
    }
}

ClientSNSInterface::~ClientSNSInterface() {
    // Adapters go first, while the requests still exist, because update() has handed them
    // references to requests in the queue.
    m_adapters.clear();
    m_snsRequestQueue.clear();
}

// Fills m_supportTable for each device. The tables are emptied before the parse result is looked
// at, so a text that does not parse leaves no network supported instead of keeping earlier
// entries.
void ClientSNSInterface::loadSnsConfigJson() {
    const std::string text = m_settings.readFile ? m_settings.readFile(kConfigFile) : std::string();
    Json::Value root;
    const bool parsed = ParseJsonText(text, root, true);
    for (int device = 0; device < kDeviceCount; ++device) m_supportTable[device].clear();
    if (!parsed) {
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: %s does not parse: no network is supported",
                        kConfigFile);
        return;
    }
    // The other sections are read too, since they fill the sets behind supportedOn() and may call
    // the setters that are not limited to iPhone.
    for (int device = 0; device < kDeviceCount; ++device) readSection(&root, device);
}

// The document must point to a Json::Value, as the cast checks nothing. A missing snsConfig or a
// missing section returns without a log line and leaves the device's set empty.
void ClientSNSInterface::readSection(const void* document, int device) {
    const Json::Value& root = *static_cast<const Json::Value*>(document);
    // JsonCpp's isMember() must not be called on an array or a plain value, so the object test has
    // to come first.
    if (!root.isObject() || !root.isMember("snsConfig")) return;
    const Json::Value& config = root["snsConfig"];
    const char* sectionName = DeviceSectionName(device);
    if (!config.isObject() || !config.isMember(sectionName)) return;
    const Json::Value& section = config[sectionName];
    if (!section.isObject()) {
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: section %s is not an object: skipped",
                        sectionName);
        return;
    }
    std::set<int>& networks = m_supportTable[device];
    const bool iPhone = device == SNS_DEVICE_IPHONE;
    for (const std::string& name : section.getMemberNames()) {
        const EntryRow* row = nullptr;
        for (const EntryRow& entry : kEntries) {
            // The comparison is exact, including case: "Facebook" matches, "facebook" does not.
            if (name == entry.name) {
                row = &entry;
                break;
            }
        }
        // Unknown names are skipped without a log line, so an entry can be misspelt without a
        // trace.
        if (row == nullptr) continue;
        const Json::Value& keys = section[name];
        // The value has to be an object even when it holds no keys: "Facebook": {} adds the
        // network, while "Facebook": true is logged and skipped.
        if (!keys.isObject()) {
            ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: %s entry %s is not an object: skipped",
                            sectionName, row->name);
            continue;
        }
        bool added = false;
        switch (row->condition) {
            case Condition::Always:
                added = true;
                break;
            case Condition::AndroidSection:
                // In a section other than Android's, the GameAPI entry is recognised but adds
                // nothing to the set.
                added = device == SNS_DEVICE_ANDROID;
                break;
            case Condition::GameCenter:
                // This and the next two abilities are asked of m_settings.device whichever section
                // is being read, so they describe the running device and not the section's
                // platform.
                added = Ask(m_settings.device.gameCenterAvailable);
                break;
            case Condition::CanSendMail:
                added = Ask(m_settings.device.canSendMail);
                break;
            case Condition::CanSendText:
                added = Ask(m_settings.device.canSendText);
                break;
        }
        // Only the set depends on the condition; the key loop below runs either way. At present
        // the networks in kKeys all have Condition::Always, so the two cannot differ.
        if (added) networks.insert(row->network);
        for (const KeyRow& key : kKeys) {
            if (key.network != row->network || (key.iPhoneOnly && !iPhone)) continue;
            std::string value;
            if (keys.isMember(key.key)) {
                const Json::Value& held = keys[key.key];
                // Values are not converted: "appID": 123 is logged and skipped, and the setter is
                // not called even when handOverEmpty is set.
                if (!held.isString()) {
                    ovwebtools::Log(ovwebtools::kLogMinor,
                                    "sociallib: %s entry %s key %s is not a text: skipped", sectionName,
                                    row->name, key.key);
                    continue;
                }
                value = held.asString();
            }
            // In the iPhone section an empty Twitter entry calls its three setters with an empty
            // text, while an empty Kakao entry calls none.
            if (value.empty() && !key.handOverEmpty) continue;
            const PlatformSetters::Setter& setter = m_settings.setters.*(key.setter);
            // A setter left unset in the settings is passed over, as calling an empty
            // std::function would throw.
            if (setter) setter(value);
        }
    }
}

bool ClientSNSInterface::isSNSSupported(int network) const {
    return m_supported.count(network) != 0;
}

// Looks the flag up with find() because operator[] would insert an entry; a network without a flag
// counts as not initialized.
bool ClientSNSInterface::isSNSInitialized(int network) const {
    const auto flag = m_initialized.find(network);
    return flag != m_initialized.end() && flag->second;
}

// Does not test for support, but canBeMade() does so before it looks at this flag, so setting it
// for an unsupported network opens nothing.
void ClientSNSInterface::setSNSInitialized(int network) {
    m_initialized[network] = true;
}

bool ClientSNSInterface::hasAdapter(int network) const {
    return m_adapters.count(network) != 0;
}

// The pointer is borrowed: m_adapters keeps ownership. It is null for a network without an
// adapter, supported or not.
SNSWrapperBase* ClientSNSInterface::adapter(int network) const {
    const auto found = m_adapters.find(network);
    return found == m_adapters.end() ? nullptr : found->second.get();
}

// The device is used directly as an index and must lie from 0 to kDeviceCount - 1. The reference
// is to the table itself, not to a copy.
const std::set<int>& ClientSNSInterface::supportedOn(int device) {
    return m_supportTable[device];
}

// isLoggedIn() also requires a reachable network, so the token comes back empty while offline,
// even if the adapter still has a session.
std::string ClientSNSInterface::getAccessToken(int network) {
    if (!isSNSInitialized(network) || !isLoggedIn(network)) return {};
    const auto adapter = m_adapters.find(network);
    return adapter == m_adapters.end() ? std::string() : adapter->second->getAccessToken();
}

// Wall clock time since the epoch, which can jump when the clock is set; timeouts therefore use
// now(). For example, 5 s and 250999 us give 5250.
std::uint64_t ClientSNSInterface::getTimeMillis() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_usec) / 1000u;
}

// Serves for measuring spans only, as its starting point is arbitrary. A supplied monotonicMs
// replaces the steady clock and must not run backwards, or timeouts come late.
std::int64_t ClientSNSInterface::now() const {
    if (m_settings.monotonicMs) return m_settings.monotonicMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<SNSRequestState> ClientSNSInterface::makeRequest(int network, SNSOperation operation,
                                                                 int type, int response) {
    // The inactive state is what makes update() start the request later; nothing is queued yet.
    return std::make_unique<SNSRequestState>(network, operation, type, response, SNS_REQUEST_STATE_INACTIVE);
}

// Has a side effect: each refusal queues an error request that explains it, so a caller just
// returns on false and must not ask twice for one request. The tests run from support to
// initialization to duplicates, and the first that fails gives the text.
bool ClientSNSInterface::canBeMade(int network, int type) {
    if (!isSNSSupported(network)) {
        addErrorRequest(network, type, NotMarkedText(network));
        return false;
    }
    if (!isSNSInitialized(network)) {
        addErrorRequest(network, type,
                        "ERROR: SNS " + NetworkDisplayName(network) +
                            " was never initialized using initSNS() or initialization failed function!\n");
        return false;
    }
    for (const auto& queued : m_snsRequestQueue) {
        // State plays no part: a finished request that has not been removed yet still counts as a
        // duplicate for the types that tolerate none.
        if (queued->m_snsType != network || queued->m_requestType != type) continue;
        if (IsDuplicateTolerant(type)) return true;
        addErrorRequest(network, type, DuplicateText(network, type));
        return false;
    }
    return true;
}

// Appends a request that is already in the error state, so update() does not start it and no
// adapter sees it. The caller finds the text through retrieveResultString() when its turn comes.
void ClientSNSInterface::addErrorRequest(int network, int type, const std::string& text) {
    auto request = std::make_unique<SNSRequestState>(network, &SNSWrapperBase::noOperation, type,
                                                     SNS_RESPONSE_STRING, SNS_REQUEST_STATE_ERROR);
    request->m_resultString = text;
    m_snsRequestQueue.push_back(std::move(request));
}

// Last step for a request with its parameters written. If a parameter was refused, the request is
// still queued, but as a failed one, so the caller gets an answer in turn.
void ClientSNSInterface::queueBuilt(std::unique_ptr<SNSRequestState> request, bool byPriority) {
    if (request->paramRefused()) {
        // Swaps out the adapter operation, so that it cannot be run on an incomplete set of
        // parameters.
        request->m_callback = &SNSWrapperBase::noOperation;
        request->fail("ERROR: A text parameter of " + RequestTypeDisplayText(request->m_requestType) +
                      " is longer than 65535 bytes!\n");
    }
    if (byPriority) {
        pushRequest(std::move(request));
    } else {
        // Appends whatever m_priority says; the priority has an effect on the place only through
        // pushRequest().
        m_snsRequestQueue.push_back(std::move(request));
    }
}

// Path for operations without parameters.
void ClientSNSInterface::queueSimple(int network, SNSOperation operation, int type, int response,
                                     bool byPriority) {
    if (!canBeMade(network, type)) return;
    auto request = makeRequest(network, operation, type, response);
    // The same value login() uses, so a login and a logout keep the order in which they were
    // called.
    if (byPriority) request->m_priority = 2;
    queueBuilt(std::move(request), byPriority);
}

// Makes its own checks because canBeMade() would refuse a network that is not initialized yet.
// Duplicates are looked for first: two calls for an unsupported network queue the "didn't mark"
// error and then a duplicate error, as the first error is itself a queued init request.
void ClientSNSInterface::initSNS(int network) {
    for (const auto& queued : m_snsRequestQueue) {
        if (queued->m_snsType == network && queued->m_requestType == SNS_REQUEST_TYPE_INIT) {
            addErrorRequest(network, SNS_REQUEST_TYPE_INIT, DuplicateText(network, SNS_REQUEST_TYPE_INIT));
            return;
        }
    }
    if (!isSNSSupported(network)) {
        addErrorRequest(network, SNS_REQUEST_TYPE_INIT, NotMarkedText(network));
        return;
    }
    m_snsRequestQueue.push_back(
        makeRequest(network, &SNSWrapperBase::init, SNS_REQUEST_TYPE_INIT, SNS_RESPONSE_NONE));
}

void ClientSNSInterface::getUid(int network) {
    queueSimple(network, &SNSWrapperBase::getUid, SNS_REQUEST_TYPE_UID, SNS_RESPONSE_STRING, false);
}

void ClientSNSInterface::getName(int network) {
    queueSimple(network, &SNSWrapperBase::getName, SNS_REQUEST_TYPE_NAME, SNS_RESPONSE_STRING, false);
}

void ClientSNSInterface::getFriends(int network, int filter, const std::vector<std::string>& fields) {
    if (!canBeMade(network, SNS_REQUEST_TYPE_FRIENDS)) return;
    auto request =
        makeRequest(network, &SNSWrapperBase::getFriends, SNS_REQUEST_TYPE_FRIENDS, SNS_RESPONSE_LIST);
    // The count is written ahead of the parameters and must match the number of writes that
    // follow.
    request->writeParamCount(2);
    request->writeIntParam(filter);
    request->writeStringArrayParam(fields);
    // The filter is kept on the request as well, besides being a parameter.
    request->m_resultInt = filter;
    request->m_flag = false;
    queueBuilt(std::move(request), false);
}

void ClientSNSInterface::requestPermissions(int network, const std::string& permissions, int flag) {
    if (!canBeMade(network, SNS_REQUEST_TYPE_REQUEST_PERMISSIONS)) return;
    auto request = makeRequest(network, &SNSWrapperBase::requestPermissions,
                               SNS_REQUEST_TYPE_REQUEST_PERMISSIONS, SNS_RESPONSE_NONE);
    request->writeParamCount(2);
    request->writeStringParam(permissions);
    request->writeIntParam(flag);
    queueBuilt(std::move(request), false);
}

void ClientSNSInterface::getUserData(int network, const std::vector<std::string>& ids, bool withPicture) {
    if (!canBeMade(network, SNS_REQUEST_TYPE_USER_DATA)) return;
    auto request = makeRequest(network, &SNSWrapperBase::getUserData, SNS_REQUEST_TYPE_USER_DATA,
                               SNS_RESPONSE_USER_DATA);
    request->writeParamCount(1);
    request->writeStringArrayParam(ids);
    request->m_flag = withPicture;
    // The request is queued all the same, already failed and with a harmless callback, so the
    // error arrives in order with other results.
    if (ids.size() > kUserDataCap) {
        request->m_callback = &SNSWrapperBase::noOperation;
        request->fail(kUserDataCapText);
    }
    queueBuilt(std::move(request), false);
}

// Has no cap on ids, but a second call for the same network is refused while the first is queued,
// unlike getUserData().
void ClientSNSInterface::getUserNames(int network, const std::vector<std::string>& ids) {
    if (!canBeMade(network, SNS_REQUEST_TYPE_USER_NAMES)) return;
    auto request = makeRequest(network, &SNSWrapperBase::getUserNames, SNS_REQUEST_TYPE_USER_NAMES,
                               SNS_RESPONSE_USER_NAMES);
    request->writeParamCount(1);
    request->writeStringArrayParam(ids);
    queueBuilt(std::move(request), false);
}

// Shared by the three wall posts, which differ in operation and type. The seven texts are written
// in a fixed order, so a new one needs its place in the list and a higher count.
void ClientSNSInterface::queueWallPost(int network, SNSOperation operation, int type, const WallPost& post) {
    if (!canBeMade(network, type)) return;
    auto request = makeRequest(network, operation, type, SNS_RESPONSE_NONE);
    request->writeParamCount(7);
    for (const std::string* text : {&post.message, &post.link, &post.name, &post.picture, &post.description,
                                    &post.actionName, &post.caption}) {
        // Stops at the first refused text; queueBuilt() then sees paramRefused() and turns the
        // request into a failed one.
        if (!request->writeStringParam(*text)) break;
    }
    queueBuilt(std::move(request), false);
}

void ClientSNSInterface::postMessageToWall(int network, const WallPost& post) {
    queueWallPost(network, &SNSWrapperBase::postMessageToWall, SNS_REQUEST_TYPE_POST_TO_WALL, post);
}

// Unlike the other two wall posts, this type does not tolerate duplicates: a second post is
// refused until the first has left the queue.
void ClientSNSInterface::postMessageToWallWithoutDialog(int network, const WallPost& post) {
    queueWallPost(network, &SNSWrapperBase::postMessageToWallWithoutDialog,
                  SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG, post);
}

void ClientSNSInterface::postMessageToFriendsWall(int network, const WallPost& post) {
    queueWallPost(network, &SNSWrapperBase::postMessageToFriendsWall, SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL,
                  post);
}

void ClientSNSInterface::postPhotoToWallWithoutDialog(int network, const std::string& photo,
                                                      const std::string& message) {
    if (!canBeMade(network, SNS_REQUEST_TYPE_POST_PHOTO_TO_WALL_WITHOUT_DIALOG)) return;
    auto request = makeRequest(network, &SNSWrapperBase::postPhotoToWallWithoutDialog,
                               SNS_REQUEST_TYPE_POST_PHOTO_TO_WALL_WITHOUT_DIALOG, SNS_RESPONSE_NONE);
    request->writeParamCount(1);
    request->writeStringParam(message);
    // The photo travels in the result field and not as a parameter, so the parameter length check
    // does not cover it. Until something overwrites the field, retrieveResultString() returns the
    // photo.
    request->m_resultString = photo;
    queueBuilt(std::move(request), false);
}

void ClientSNSInterface::sendGameRequestToFriends(int network, const std::vector<std::string>& recipients,
                                                  const std::string& message, const std::string& second) {
    if (!canBeMade(network, SNS_REQUEST_TYPE_GAME_REQUEST)) return;
    auto request = makeRequest(network, &SNSWrapperBase::sendGameRequestToFriends,
                               SNS_REQUEST_TYPE_GAME_REQUEST, SNS_RESPONSE_NONE);
    request->writeParamCount(3);
    // The chain stops at the first refused parameter, and queueBuilt() deals with the refusal.
    if (request->writeStringArrayParam(recipients) && request->writeStringParam(message))
        request->writeStringParam(second);
    // Goes ahead of waiting requests of priority 0, but behind a waiting login or logout of
    // priority 2.
    request->m_priority = 1;
    queueBuilt(std::move(request), true);
}

void ClientSNSInterface::login(int network) {
    // The answer is kept in a variable for both the log and the test, since a second call could
    // queue a second error.
    const bool admitted = canBeMade(network, SNS_REQUEST_TYPE_LOGIN);
    ovwebtools::Log(ovwebtools::kLogInfo, "sociallib: login(%s) canBeMade = %d",
                    NetworkDisplayName(network).c_str(), admitted ? 1 : 0);
    if (!admitted) return;
    auto request = makeRequest(network, &SNSWrapperBase::login, SNS_REQUEST_TYPE_LOGIN, SNS_RESPONSE_NONE);
    // The highest priority set here: a login passes waiting messages and game requests, but not a
    // request already being processed.
    request->m_priority = 2;
    queueBuilt(std::move(request), true);
}

void ClientSNSInterface::logout(int network) {
    queueSimple(network, &SNSWrapperBase::logout, SNS_REQUEST_TYPE_LOGOUT, SNS_RESPONSE_NONE, true);
}

void ClientSNSInterface::sendMessageTo(int network, const std::string& message,
                                       const std::vector<std::string>& recipients, const std::string& subject,
                                       bool isHtml, int value) {
    if (!canBeMade(network, SNS_REQUEST_TYPE_SEND_MESSAGE_TO)) return;
    auto request = makeRequest(network, &SNSWrapperBase::sendMessageTo, SNS_REQUEST_TYPE_SEND_MESSAGE_TO,
                               SNS_RESPONSE_NONE);
    request->writeParamCount(5);
    // The flag and the number are written only after all three texts were accepted, so the
    // parameters stay in order.
    if (request->writeStringParam(message) && request->writeStringArrayParam(recipients) &&
        request->writeStringParam(subject)) {
        request->writeBoolParam(isHtml);
        request->writeIntParam(value);
    }
    request->m_priority = 1;
    queueBuilt(std::move(request), true);
}

// Discarded requests can stand at the front while an adapter still works on them, so the active
// request is the first that is not discarded and not simply the front.
ClientSNSInterface::Queue::iterator ClientSNSInterface::activeRequest() {
    for (auto it = m_snsRequestQueue.begin(); it != m_snsRequestQueue.end(); ++it) {
        if (!(*it)->m_discard) return it;
    }
    return m_snsRequestQueue.end();
}

// The pointer is borrowed and dangles once the request is removed from the queue; it is null when
// nothing live is queued.
SNSRequestState* ClientSNSInterface::getCurrentActiveRequestState() {
    const auto active = activeRequest();
    return active == m_snsRequestQueue.end() ? nullptr : active->get();
}

bool ClientSNSInterface::isCurrentActiveRequest(int network, int type) {
    const SNSRequestState* active = getCurrentActiveRequestState();
    return active != nullptr && active->m_snsType == network && active->m_requestType == type;
}

// Searches the whole queue, so the login found may still be waiting behind other requests.
SNSRequestState* ClientSNSInterface::getActiveLoginRequest(int network) {
    for (const auto& queued : m_snsRequestQueue) {
        if (!queued->m_discard && queued->m_requestType == SNS_REQUEST_TYPE_LOGIN &&
            queued->m_snsType == network)
            return queued.get();
    }
    return nullptr;
}

// Advances everything by one step. True means the active request is finished and its result can be
// read; it stays true on later calls until removeCurrentRequestIfDone() takes the request off.
bool ClientSNSInterface::update() {
    // The manager and the adapters run before the queue is looked at, so a request they finish now
    // is reported by this same call.
    if (m_settings.manager != nullptr) m_settings.manager->Update();
    for (int network = 0; network < kNetworkCount; ++network) {
        if (!isSNSSupported(network)) continue;
        const auto adapter = m_adapters.find(network);
        if (adapter != m_adapters.end()) adapter->second->update();
    }
    // Discarded requests on the way are dropped once nothing works on them.
    auto it = m_snsRequestQueue.begin();
    while (it != m_snsRequestQueue.end() && (*it)->m_discard) {
        // An adapter may still hold a reference to a discarded request in processing, so it must
        // stay alive; the scan steps over it and the next live request can start meanwhile.
        if ((*it)->m_state == SNS_REQUEST_STATE_PROCESSING) {
            ++it;
            continue;
        }
        // Start times are keyed by the request's address, so the entry goes before the request is
        // freed; a later request may get the same address.
        m_startedMs.erase(it->get());
        it = m_snsRequestQueue.erase(it);
    }
    if (it == m_snsRequestQueue.end()) return false;
    SNSRequestState& request = **it;
    if (request.m_state == SNS_REQUEST_STATE_INACTIVE) {
        // The request stays inactive and is tried again on the next call.
        if (m_settings.manager != nullptr && m_settings.manager->IsBusy()) return false;
        ovwebtools::Log(ovwebtools::kLogInfo,
                        "sociallib: SNS_REQUEST_STATE_INACTIVE -> SNS_REQUEST_STATE_PROCESSING %s --- %s",
                        NetworkDisplayName(request.m_snsType).c_str(),
                        RequestTypeDisplayText(request.m_requestType).c_str());
        // State and start time are set before the adapter is called, because it may finish the
        // request inside the call; setting them afterwards would overwrite its outcome.
        request.m_state = SNS_REQUEST_STATE_PROCESSING;
        m_startedMs[&request] = now();
        const auto adapter = m_adapters.find(request.m_snsType);
        if (adapter == m_adapters.end()) {
            // Supported without an adapter: nothing can serve it.
            SNSWrapperBase::requestNotSupported(request);
        } else {
            (adapter->second.get()->*request.m_callback)(request);
        }
        // Returns false even if the adapter finished at once; the next call reports it.
        return false;
    }
    if (request.isFinished()) return true;
    if (request.m_state == SNS_REQUEST_STATE_PROCESSING) {
        const auto started = m_startedMs.find(&request);
        // Counted from the start of processing, not from queueing. With a limit of 30000 ms, a
        // request started at 1000 times out at the first update() from 31000 on.
        if (started != m_startedMs.end() && now() - started->second >= m_settings.requestTimeoutMs) {
            ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: %s --- %s timed out",
                            NetworkDisplayName(request.m_snsType).c_str(),
                            RequestTypeDisplayText(request.m_requestType).c_str());
            // The timed-out request stays queued with its error text until the caller removes it.
            request.fail(kTimedOutText);
            return true;
        }
    }
    return false;
}

// Call it after reading the result, which is destroyed with the request. It returns false and
// removes nothing while the active request is unfinished or the queue has no live request.
bool ClientSNSInterface::removeCurrentRequestIfDone() {
    const auto active = activeRequest();
    if (active == m_snsRequestQueue.end() || !(*active)->isFinished()) return false;
    m_startedMs.erase(active->get());
    // Erases at the iterator and not at the front, where a discarded request may still be in
    // processing.
    m_snsRequestQueue.erase(active);
    return true;
}

// Drops waiting requests and also finished ones whose results were not read. Requests in
// processing stay, since an adapter may still write to them, and they finish or time out in the
// usual way.
void ClientSNSInterface::cancelAllRequests() {
    ovwebtools::Log(ovwebtools::kLogInfo, "sociallib: cancelAllRequests: %zu queued",
                    m_snsRequestQueue.size());
    int deleted = 0;
    for (auto it = m_snsRequestQueue.begin(); it != m_snsRequestQueue.end();) {
        if ((*it)->m_state == SNS_REQUEST_STATE_PROCESSING) {
            ++it;
            continue;
        }
        (*it)->m_state = SNS_REQUEST_STATE_ERROR;
        m_startedMs.erase(it->get());
        it = m_snsRequestQueue.erase(it);
        ++deleted;
    }
    ovwebtools::Log(ovwebtools::kLogInfo, "sociallib: cancelAllRequests: %d deleted", deleted);
}

// Puts the request before the first waiting one of lower priority, so equal priorities keep their
// order. With a request in processing followed by waiting priorities 2, 1 and 0, a new 1 lands
// just before the 0. Priority 0 goes to the end.
void ClientSNSInterface::pushRequest(std::unique_ptr<SNSRequestState> request) {
    if (request->m_priority > 0) {
        for (auto it = m_snsRequestQueue.begin(); it != m_snsRequestQueue.end(); ++it) {
            if ((*it)->m_state == SNS_REQUEST_STATE_INACTIVE && (*it)->m_priority < request->m_priority) {
                m_snsRequestQueue.insert(it, std::move(request));
                return;
            }
        }
    }
    m_snsRequestQueue.push_back(std::move(request));
}

// Checks neither state nor priority: the new request becomes the active one even if the former
// front is already being processed.
void ClientSNSInterface::pushFrontRequest(std::unique_ptr<SNSRequestState> request) {
    m_snsRequestQueue.push_front(std::move(request));
}

void ClientSNSInterface::insertRequestAfterFront(std::unique_ptr<SNSRequestState> request) {
    // With an empty queue there is no position after the front, and std::next() on the end
    // iterator would be invalid.
    if (m_snsRequestQueue.empty()) {
        m_snsRequestQueue.push_back(std::move(request));
        return;
    }
    m_snsRequestQueue.insert(std::next(m_snsRequestQueue.begin()), std::move(request));
}

// Returns a copy, so it outlives the request. An empty text can mean either no active request or
// an empty result; for a refused request it is the error text.
std::string ClientSNSInterface::retrieveResultString() {
    const SNSRequestState* active = getCurrentActiveRequestState();
    return active == nullptr ? std::string() : active->m_resultString;
}

std::map<std::string, std::string> ClientSNSInterface::retrieveUserNames() {
    const SNSRequestState* active = getCurrentActiveRequestState();
    return active == nullptr ? std::map<std::string, std::string>() : active->m_userNames;
}

std::map<std::string, SNSUserData> ClientSNSInterface::retrieveUserData() {
    const SNSRequestState* active = getCurrentActiveRequestState();
    return active == nullptr ? std::map<std::string, SNSUserData>() : active->m_userData;
}

// Returns the networks whose adapters were told. Initialization is not required, and a supported
// network without an adapter does not appear.
std::vector<int> ClientSNSInterface::onApplicationBecameActive() {
    std::vector<int> told;
    for (const auto& [network, adapter] : m_adapters) {
        if (!isSNSSupported(network)) continue;
        adapter->onApplicationBecameActive();
        told.push_back(network);
    }
    return told;
}

// The adapter is asked only when the network is reachable, supported and initialized, so false
// while offline does not mean the session has ended.
bool ClientSNSInterface::isLoggedIn(int network) {
    const bool reachable = vonder_isNetworkAvailable();
    const bool supported = isSNSSupported(network);
    const bool initialized = isSNSInitialized(network);
    ovwebtools::Log(
        ovwebtools::kLogInfo, "sociallib: isLoggedIn(%s) isInternet = %d isSnsSupport = %d isSnsInit = %d",
        NetworkDisplayName(network).c_str(), reachable ? 1 : 0, supported ? 1 : 0, initialized ? 1 : 0);
    if (!reachable || !supported || !initialized) return false;
    const auto adapter = m_adapters.find(network);
    const bool loggedIn = adapter != m_adapters.end() && adapter->second->isLoggedIn();
    ovwebtools::Log(ovwebtools::kLogInfo, "sociallib: isLoggedIn(%s) isLog = %d",
                    NetworkDisplayName(network).c_str(), loggedIn ? 1 : 0);
    return loggedIn;
}

// Lists the queue in order, with discarded and finished requests included. The pointers are
// borrowed and valid only until their requests leave the queue.
std::vector<const SNSRequestState*> ClientSNSInterface::queuedRequests() const {
    std::vector<const SNSRequestState*> requests;
    for (const auto& queued : m_snsRequestQueue) requests.push_back(queued.get());
    return requests;
}

}  // namespace sociallib
