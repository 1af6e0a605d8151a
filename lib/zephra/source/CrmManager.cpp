/*
 * Runs the set of marketing actions: Initialize builds them from a configuration, TriggerPointcut
 * arms those that match, and Update executes the armed ones. What an action dispatches passes
 * through RelayActionEvent, which traces it and sends it on under the same event number from the
 * manager. Show and OnPopupClick report what happens to a page and share the current popup and
 * pointcut ids. The state is guarded by the recursive m_lock; m_fileLock, always taken first,
 * orders the file work so that writes happen outside m_lock.
 */
#include "lib/zephra/source/CrmManager.h"

#include <algorithm>
#include <utility>

#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/Log.h"

namespace zephra {

namespace {

// The pointcuts the game reports and the parameters each must carry.
constexpr const char* kPointcutDefinitions = R"({"pointcut_definitions": {
    "launch": [{"p": "first_time"}, {"p": "resumed"}],
    "pause": [],
    "enter_section": [{"p": "section"}],
    "purchase": [{"p": "item"}, {"p": "quantity"}, {"p": "store"}],
    "level_up": [{"p": "level"}],
    "start_mission": [{"p": "mission"}],
    "abort_mission": [{"p": "mission"}],
    "finish_mission": [{"p": "mission"}, {"p": "success"}],
    "unlock_achievement": [{"p": "trophy"}, {"p": "first_time"}],
    "resource_empty": [{"p": "item"}]
}})";

// ValidatePointcut accepts no other value for the "section" parameter of enter_section.
constexpr const char* kSections[] = {"inventory", "social", "multiplayer", "offline_store", "online_store"};

bool StartsWith(const std::string& text, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// A name that is safe as a file name: [A-Za-z0-9._-], no "..", and not
// empty unless `emptyAllowed` (an action id names no file).
bool IsPlainId(const std::string& id, bool emptyAllowed = false) {
    // The dots are tested apart because a single dot is an allowed character: "page.1" passes,
    // "a..b" does not.
    if ((id.empty() && !emptyAllowed) || id.find("..") != std::string::npos) return false;
    for (char c : id) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

// Accepts the null that JsonMember returns, so the two can be chained without a check. Missing and
// non-string values both read as empty.
std::string TextOf(const Json::Value* value) {
    return value != nullptr && value->isString() ? value->asString() : std::string();
}

// The common form of the tracking records. RelayActionEvent fills in a missing pointcut id under
// the same "data" member.
Json::Value Record(int type, Json::Value data) {
    Json::Value record(Json::objectValue);
    record["type"] = type;
    record["data"] = std::move(data);
    return record;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

bool IsGameLink(const std::string& link) {
    return StartsWith(link, "link:") || StartsWith(link, "play:") || StartsWith(link, "goto:");
}

// Unlike an action's own id, a page id may not be empty.
bool IsPageId(const std::string& id) {
    return IsPlainId(id);
}

CrmManager::CrmManager() : CrmManager(Settings()) {}

CrmManager::CrmManager(Settings settings) : m_settings(std::move(settings)) {}

CrmManager::~CrmManager() = default;

CrmManager* CrmManager::GetInstance() {
    // Created on first use and never deleted, so it can still be reached while other static
    // objects are destroyed at exit.
    static CrmManager* const instance = new CrmManager();
    return instance;
}

void CrmManager::Configure(Settings settings) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // The actions keep pointing at this environment member.
    m_settings = std::move(settings);
}

int CrmManager::Initialize(const std::string& configuration) {
    // The files' lock first: an earlier Shutdown's save on another thread ends before this load reads.
    std::lock_guard<std::mutex> files(m_fileLock);
    std::string path, text;
    int result = kOk;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        result = Load(configuration);
        // LoadActions sets the flag on success only. The path and text are copied here under
        // m_lock, so the write below needs no shared state.
        if (m_popupListDue) {
            m_popupListDue = false;
            path = GetDocumentsPath(kPopupListFile);
            text = PopupListText(m_storedPopupIds);
        }
    }
    // The write and its sync outside the manager's lock: the main thread's
    // operations never wait on them.
    if (!path.empty()) WriteDocument(path, text);
    return result;
}

// Expects both locks held, as Initialize does. While the manager is initialized a new
// configuration is ignored with kOk; Shutdown has to come first.
int CrmManager::Load(const std::string& configuration) {
    if (m_initialized.load()) return kOk;
    Json::Value document;
    if (!ReadJsonAnswer(configuration.data(), configuration.size(), JsonStrictness::kLenient, document))
        return kInvalid;
    // LoadPopupList appends, so leftovers of an earlier failed load would otherwise mix with the
    // file's ids. A configuration that cannot be parsed returns before this and changes nothing.
    m_popupIds.clear();
    m_storedPopupIds.clear();
    Trace(document);
    if (!document.isObject()) return kNoActions;

    const Json::Value* tags = JsonMember(document, "tags");
    if (tags != nullptr && tags->isArray() && !tags->empty()) {
        std::string list;
        for (Json::ArrayIndex i = 0; i < tags->size(); ++i) {
            const Json::Value& tag = (*tags)[i];
            if (!tag.isString()) continue;
            if (i != 0) list += ", ";
            list += tag.asString();
        }
        m_campaignList = list;
        Log(4, "marketing campaigns: %u tags", tags->size());
        Json::Value data(Json::objectValue);
        data["campaign_list"] = m_campaignList;
        // Sent before the actions are read, so the campaigns are recorded even when the actions
        // then fail to load.
        Dispatch(kRecordEvent, true, Record(kCampaignRecord, std::move(data)));
    }

    const Json::Value* actions = JsonMember(document, "pointcut_actions");
    // Returns without setting m_initialized, so triggers and updates do nothing and a later
    // Initialize reads its configuration afresh.
    if (actions == nullptr) return kNoActions;
    LoadPointcutDefinitions();
    const int loaded = LoadActions(*actions);
    if (loaded != kOk) {
        // Nothing of a failed load stays, so the next one holds each action once.
        DropActions();
        return loaded;
    }
    // Has to follow LoadActions, which creates the actions that take the entries. The result does
    // not matter here: without a file, as on a first start, the actions begin with no impressions.
    LoadActionData();
    m_initialized.store(true);
    return kOk;
}

int CrmManager::Shutdown() {
    std::lock_guard<std::mutex> files(m_fileLock);
    std::string path, text;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // Returns before any write, so a manager that never loaded does not replace the stored
        // impressions with an empty list.
        if (!m_initialized.load()) return kOk;
        path = GetDocumentsPath(kActionDataFile);
        // The text must be made before DropActions, which destroys the impressions it is built
        // from. Actions armed but not yet executed are dropped without running.
        text = ActionDataText(m_actions, m_campaignList);
        DropActions();
        m_storedPopupIds.clear();
        m_initialized.store(false);
    }
    // What the actions held, written after the manager's lock is let go.
    if (!path.empty()) WriteDocument(path, text);
    return kOk;
}

// Needs m_lock held by the caller. It leaves m_storedPopupIds alone, which Shutdown clears itself.
void CrmManager::DropActions() {
    m_actions.clear();
    m_popupIds.clear();
}

// Only arms; the events follow with the next Update. kOk therefore does not mean that an action
// matched, and an uninitialized manager returns it as well.
int CrmManager::TriggerPointcut(const std::string& name, const Json::Value& parameters) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_initialized.load()) return kOk;
    const int valid = ValidatePointcut(name, parameters);
    if (valid != kOk) return valid;
    Json::Value trace(Json::objectValue);
    trace["location"] = name;
    trace["data"] = parameters;
    Trace(trace);

    // Popups first; the advertisements only when no popup armed.
    bool popupArmed = false;
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        CrmAction& action = *m_actions[i];
        const int type = action.GetType();
        if (type == CrmAction::kAdNonGamePopups || type == CrmAction::kAd3rdParty) continue;
        // TryArm stands first so that it runs for each action here, not just for popups. An armed
        // popup stops neither the other actions nor further popups; it only holds back the second
        // pass.
        if (action.TryArm(name, parameters) == CrmAction::kOk && type == CrmAction::kPopup) popupArmed = true;
    }
    if (popupArmed) return kOk;
    // Example: when a popup and a tagged advertisement both react to "launch", the advertisement
    // gets its chance only if the popup failed its conditions, limits or draw.
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        CrmAction& action = *m_actions[i];
        const int type = action.GetType();
        if (type == CrmAction::kAdNonGamePopups || type == CrmAction::kAd3rdParty)
            action.TryArm(name, parameters);
    }
    return kOk;
}

// Reports no result. Data that does not parse to an object with the required members is refused by
// ValidatePointcut, while "pause" requires none and goes through.
void CrmManager::TriggerPointcut(const std::string& name, const std::string& data) {
    Json::Value parameters;
    ReadJsonAnswer(data.data(), data.size(), JsonStrictness::kLenient, parameters);
    TriggerPointcut(name, parameters);
}

// Runs the actions in configuration order with m_lock held, so listeners are called under it. They
// can use the manager on this thread because the mutex is recursive.
void CrmManager::Update() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_initialized.load()) return;
    for (std::size_t i = 0; i < m_actions.size(); ++i) m_actions[i]->Execute();
}

// Tests that the parameters are present, not their values: a "purchase" without "store" is
// incomplete, but one whose "store" is null passes. Before the definitions are loaded each name is
// unknown.
int CrmManager::ValidatePointcut(const std::string& name, const Json::Value& parameters) const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const Json::Value* definitions = JsonMember(m_pointcutDefinitions, "pointcut_definitions");
    const Json::Value* required = definitions != nullptr && definitions->isObject()
                                      ? definitions->find(name.data(), name.data() + name.size())
                                      : nullptr;
    if (required == nullptr) return kUnknownPointcut;
    if (required->isArray()) {
        for (const Json::Value& descriptor : *required) {
            const std::string parameter = TextOf(JsonMember(descriptor, "p"));
            if (JsonMember(parameters, parameter.c_str()) == nullptr) return kIncompleteParameters;
        }
    }
    if (name == "enter_section") {
        const std::string section = TextOf(JsonMember(parameters, "section"));
        const bool known = std::any_of(std::begin(kSections), std::end(kSections),
                                       [&](const char* s) { return section == s; });
        if (!known) return kIncompleteParameters;
    }
    return kOk;
}

int CrmManager::LoadPointcutDefinitions() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const std::string text = kPointcutDefinitions;
    return ReadJsonAnswer(text.data(), text.size(), JsonStrictness::kLenient, m_pointcutDefinitions)
               ? kOk
               : kInvalid;
}

// False drops this one action and lets the load go on, whereas an action that fails
// CrmAction::Initialize ends the whole load.
bool CrmManager::IsLoadable(const CrmAction& action, std::size_t index) const {
    if (!IsPlainId(action.GetId(), true)) {
        Log(3, "marketing action %zu dropped: its id is not a plain name", index);
        return false;
    }
    const int type = action.GetType();
    // These two types name a page that is later shown, downloaded or deleted by its id. The tags
    // of kAd3rdParty are not tested, since Show only records them.
    if (type == CrmAction::kPopup || type == CrmAction::kAdNonGamePopups) {
        const char* key = type == CrmAction::kPopup ? "popup_id" : "tags";
        if (!IsPlainId(TextOf(JsonMember(action.GetData(), key)))) {
            Log(3, "marketing action %zu dropped: its page id is not a plain name", index);
            return false;
        }
    }
    if (type == CrmAction::kLaunchUrl) {
        const std::string url = TextOf(JsonMember(action.GetData(), "url"));
        // Game links need no further check. For others the settings' function decides, and when
        // none is set they are refused.
        if (!IsGameLink(url) && !(m_settings.isAllowedServerLink && m_settings.isAllowedServerLink(url))) {
            Log(3, "marketing action %zu dropped: its address is not allowed", index);
            return false;
        }
    }
    return true;
}

// A null element or an invalid action fails the load and leaves the earlier ones in m_actions,
// which Load then drops. Other elements that are not objects are skipped.
int CrmManager::LoadActions(const Json::Value& actions) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!actions.isArray()) return kInvalid;
    for (Json::ArrayIndex i = 0; i < actions.size(); ++i) {
        const Json::Value& element = actions[i];
        if (element.isNull()) return kInvalid;
        if (!element.isObject()) continue;
        // The action keeps this pointer, so m_settings must stay in place; Configure assigns into
        // it for that reason.
        auto action = std::make_unique<CrmAction>(&m_settings.environment);
        const int initialized = action->Initialize(element);
        if (initialized != CrmAction::kOk) return initialized;
        if (!IsLoadable(*action, i)) continue;
        // One listener for each type code from 6 to 12, as an action dispatches under its own
        // code. The raw this pointer holds because the manager owns the actions. A new type needs
        // its own line here, or its events go nowhere.
        action->RegisterEventListener(6, &CrmManager::RelayActionEvent<6>, this);
        action->RegisterEventListener(7, &CrmManager::RelayActionEvent<7>, this);
        action->RegisterEventListener(8, &CrmManager::RelayActionEvent<8>, this);
        action->RegisterEventListener(9, &CrmManager::RelayActionEvent<9>, this);
        action->RegisterEventListener(10, &CrmManager::RelayActionEvent<10>, this);
        action->RegisterEventListener(11, &CrmManager::RelayActionEvent<11>, this);
        action->RegisterEventListener(12, &CrmManager::RelayActionEvent<12>, this);
        const int type = action->GetType();
        if (type == CrmAction::kPopup || type == CrmAction::kAdNonGamePopups) {
            const std::string page =
                TextOf(JsonMember(action->GetData(), type == CrmAction::kPopup ? "popup_id" : "tags"));
            // Several actions may share a page; it is listed once so that it is requested once.
            if (!Contains(m_popupIds, page)) m_popupIds.push_back(page);
        }
        m_actions.push_back(std::move(action));
    }

    // The cached pages: those no longer needed go, the missing ones come.
    LoadPopupList();
    std::vector<std::string> gone;
    for (const std::string& id : m_storedPopupIds)
        if (!Contains(m_popupIds, id) && !Contains(gone, id)) gone.push_back(id);
    DeletePopups(gone);
    // Only after gone has been worked out, which needs the old list.
    m_storedPopupIds = m_popupIds;
    // Written by Initialize once the manager's lock is let go.
    m_popupListDue = true;
    DownloadMissingPopups(m_popupIds);
    return kOk;
}

void CrmManager::DownloadMissingPopups(const std::vector<std::string>& ids) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (ids.empty()) return;
    IWelcomeScreen* screen = &Screen();
    // Asked where the screen's downloads run: a load may come on a worker.
    OnMainThread([screen, ids] {
        std::string missing;
        for (const std::string& id : ids) {
            if (screen->IsWSReadyForId(id)) continue;
            if (!missing.empty()) missing += ',';
            missing += id;
        }
        if (!missing.empty()) screen->DownloadWSWithIdArrayString(missing);
    });
}

// Asks without testing whether the page is ready, so a page already present is requested again.
// Several ids are separated by commas.
void CrmManager::RequestPopupDownload(const std::string& ids) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    IWelcomeScreen* screen = &Screen();
    OnMainThread([screen, ids] { screen->DownloadWSWithIdArrayString(ids); });
}

void CrmManager::DeletePopups(const std::vector<std::string>& ids) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // A damaged list file never names another file to delete.
    std::vector<std::string> plain;
    // The ids come from the file on disk, so they are tested again here even though IsLoadable
    // checked those of the configuration.
    for (const std::string& id : ids)
        if (IsPlainId(id)) plain.push_back(id);
    if (plain.empty()) return;
    IWelcomeScreen* screen = &Screen();
    OnMainThread([screen, plain] {
        for (const std::string& id : plain) screen->DeleteWSForId(id);
    });
}

// Without a hook the work runs at once on the calling thread, still under the recursive m_lock.
// With one, the hook decides when it runs, so work must not refer to the caller's locals.
void CrmManager::OnMainThread(std::function<void()> work) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_settings.runOnMainThread)
        m_settings.runOnMainThread(std::move(work));
    else
        work();
}

void CrmManager::Trace(const Json::Value& data) {
    Dispatch(kTraceEvent, true, data);
}

// Event is both the number the action dispatched and the one the manager uses. The payload arrives
// by value, so what is added below does not reach the action's own data.
template <int Event>
bool CrmManager::RelayActionEvent(void* user, bool flag, Json::Value payload) {
    auto* manager = static_cast<CrmManager*>(user);
    if (Event == kRecordEvent && payload.isObject()) {
        // Creates a null "data" when there is none, and the assignment below turns it into an
        // object. A payload with only pointcut_id "launch" thus gains data with the same id, while
        // a reward record keeps the id it carries. Any other kind of data is left alone, since
        // jsoncpp asserts on a lookup by name in it.
        Json::Value& data = payload["data"];
        if (data.isNull() || data.isObject()) {
            const Json::Value* pointcut = JsonMember(data, "pointcut_id");
            const bool missing = pointcut == nullptr || pointcut->isNull() ||
                                 (pointcut->isString() && pointcut->asString().empty());
            if (missing) {
                const Json::Value* own = JsonMember(payload, "pointcut_id");
                data["pointcut_id"] = own != nullptr ? *own : Json::Value();
            }
        }
    }
    // Launching the store is relayed without a trace; the other types are traced before they are
    // relayed.
    if (Event != CrmAction::kLaunchStore) {
        Json::Value trace(Json::objectValue);
        trace["action_type"] = Event;
        trace["data"] = payload;
        manager->Trace(trace);
    }
    manager->Dispatch(Event, flag, payload);
    return true;
}

// Needs the page ready and no welcome screen showing.
int CrmManager::ShowPopup(const Json::Value& payload) {
    return Show(payload, "popup_id", kLocalPageAlone);
}

// Needs the page ready, but unlike ShowPopup may come up while a welcome screen is showing.
int CrmManager::ShowTaggedPopup(const Json::Value& payload) {
    return Show(payload, "tags", kLocalPage);
}

// Only records the showing; neither readiness nor display goes through the welcome screen.
int CrmManager::ShowExternalAd(const Json::Value& payload) {
    return Show(payload, "tags", kRecordOnly);
}

// The checks come first, so a page that is not shown leaves no record and keeps the current ids.
int CrmManager::Show(const Json::Value& payload, const char* key, ShowKind kind) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const Json::Value* page = JsonMember(payload, key);
    if (page == nullptr || !page->isString()) return kInvalid;
    const std::string id = page->asString();
    if (kind != kRecordOnly && !Screen().IsWSReadyForId(id)) return kNotShown;
    if (kind == kLocalPageAlone && Screen().IsInWelcomeScreen()) return kNotShown;
    const Json::Value* pointcut = JsonMember(payload, "pointcut_id");
    Json::Value data(Json::objectValue);
    data["popup_id"] = id;
    data["pointcut_id"] = pointcut != nullptr ? *pointcut : Json::Value();
    Dispatch(kRecordEvent, true, Record(kPopupShownRecord, std::move(data)));
    m_currentPopupId = id;
    m_currentPointcutId = TextOf(pointcut);
    // Comes last so that a click reported from now on finds the ids of this page.
    if (kind != kRecordOnly) Screen().ShowLocalWSWithID(id);
    return kOk;
}

void CrmManager::OnPopupClick(const std::string& link) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const bool closed = link == "quit";
    // A copy, so the record and the later download name the same page even if a listener changes
    // the current one.
    const std::string popup = m_currentPopupId;
    Json::Value data(Json::objectValue);
    data["popup_id"] = popup;
    data["pointcut_id"] = m_currentPointcutId;
    // "quit" counts as a close, "goto:shop" as a goto, and everything else, such as "link:news",
    // as a link.
    data["click_type"] = closed ? kCloseClick : StartsWith(link, "goto") ? kGotoClick : kLinkClick;
    Dispatch(kRecordEvent, true, Record(kPopupClickRecord, std::move(data)));
    // Other clicks leave the page open, so its ids stay for the clicks that follow.
    if (!closed) return;
    // A tagged page is fetched afresh for its next showing.
    if (popup.find("tags") != std::string::npos) RequestPopupDownload(popup);
    m_currentPopupId.clear();
    m_currentPointcutId.clear();
}

// Falls back to the manager's own null screen, so callers never test for a missing one.
IWelcomeScreen& CrmManager::Screen() const {
    if (m_settings.welcomeScreen != nullptr) return *m_settings.welcomeScreen;
    return m_nullScreen;
}

// Returns a copy made under the lock, as the getters below do, so the caller can keep it while
// another thread loads.
std::string CrmManager::GetCampaignList() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_campaignList;
}

std::string CrmManager::GetCurrentPopupId() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_currentPopupId;
}

std::string CrmManager::GetCurrentPointcutId() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_currentPointcutId;
}

std::vector<std::string> CrmManager::GetPopupIds() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_popupIds;
}

// After a successful load this equals GetPopupIds; Shutdown empties both.
std::vector<std::string> CrmManager::GetStoredPopupIds() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_storedPopupIds;
}

std::size_t CrmManager::GetActionCount() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_actions.size();
}

// Goes to the shared instance, so a manager built separately hears of no click through this
// function.
void ReportCrmPopupAction(const std::string& link) {
    CrmManager::GetInstance()->OnPopupClick(link);
}

}  // namespace zephra
