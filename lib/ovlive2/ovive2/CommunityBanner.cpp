#include "lib/ovlive2/ovive2/CommunityBanner.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/OViveViewController.h"
#include "lib/ovlive2/ovive2/OnlineAccountManager.h"
#include "lib/ovlive2/ovive2/RequestData.h"
#include "lib/ovlive2/ovive2/WebAppText.h"
#include "platform/web/WebServices.h"
#include "webtools/Log.h"
#include "webtools/ServiceUrl.h"

namespace ovlive2 {

const char* const kUnlockTemplate = "scripts/unlock.php?data=DATA_DATA&enc=1";
const char* const kUnlockParameters =
    "trophy=TROPHY_INDEX&identifier=UDIDPHONE&lg=LANG&d=DEVICE_IPHONE&f=FIRMWARE_IPHONE&OGI=OGI_GAME&igp_"
    "code="
    "FROM&game_ver=GAME_VERSION&type=IOS&ver=1.0.1";
const char* const kCheckLoginTemplate =
    "scripts/"
    "checklogin.php?identifier=UDIDPHONE&lg=LANG&d=DEVICE_IPHONE&f=FIRMWARE_IPHONE&OGI=OGI_GAME&igp_code="
    "FROM&game_ver=GAME_VERSION&type=IOS&ver=1.0.1";

namespace {

using namespace webapp;
using platform::Rect;

constexpr std::uint32_t kLoginBytes = 200;
constexpr std::size_t kBannerPictureLimit = 4u << 20;
constexpr float kHalfTurn = 3.14159265358979f;

struct Placement {
    float angle;
    platform::Point hidden;
    platform::Point shown;
};

}  // namespace

CommunityBanner::CommunityBanner(BannerKind kind, BannerEnvironment environment)
    : m_kind(kind), m_env(std::move(environment)) {}

CommunityBanner::~CommunityBanner() {
    CancelLoads();
    if (m_env.web != nullptr)
        for (platform::ViewId* view : {&m_icon, &m_label, &m_banner})
            if (*view != 0) {
                m_env.web->Animations().Stop(*view);
                m_env.web->Views().Destroy(*view);
            }
}

bool CommunityBanner::IsTablet() const {
    return GetCommunitySettings().interfaceIdiom == kIdiomTablet;
}

void CommunityBanner::Show(const BannerCall& call) {
    if (m_env.web == nullptr) return;
    if (m_busy) {
        if (m_kind == BannerKind::kWelcomeBack) return;
        if (m_queue.size() < kQueueLimit) {
            m_queue.push_back(call);
            return;
        }
        // A full queue: the game's own popup at once.
        m_noticeDone = true;
        if (m_env.showInGameTrophyNotice) m_env.showInGameTrophyNotice(call.trophy);
        return;
    }
    m_call = call;
    m_iconUrl.clear();
    m_headerUrl.clear();
    m_message.clear();
    m_hasMessage = false;
    const std::string link = Link();
    if (link.empty()) {
        // The request data cannot be made: the game's popup instead.
        m_noticeDone = true;
        if (m_env.showInGameTrophyNotice) m_env.showInGameTrophyNotice(call.trophy);
        return NextQueued();
    }
    ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] urlAddressOVLive = %s", WithoutQuery(link).c_str());
    m_busy = true;
    StartLoad(Load::kReply, link);
    platform::ViewTree& views = m_env.web->Views();
    if (m_label != 0) views.Destroy(m_label);
    m_label = views.Create(IsTablet() ? Rect{76, 0, 377, 76} : Rect{50, 0, 265, 50});
    views.SetBackground(m_label, platform::Colour{0.0f, 0.0f, 0.0f, 0.0f});
}

std::string CommunityBanner::Link() {
    const std::string device = MacAddress().value_or("");
    std::string text = m_kind == BannerKind::kTrophy ? kUnlockParameters : kCheckLoginTemplate;
    ReplaceAll(text, "GAME_VERSION", m_call.gameVersion);
    ReplaceAll(text, "FROM", m_call.gameCode);
    if (m_kind == BannerKind::kTrophy) ReplaceAll(text, "TROPHY_INDEX", std::to_string(m_call.trophy));
    ReplaceAll(text, "LANG", CommunityLanguageCode(m_call.languageIndex));
    ReplaceAll(text, "DEVICE_IPHONE", m_env.hardwareModel);
    ReplaceAll(text, "FIRMWARE_IPHONE", m_env.systemVersion);
    ReplaceAll(text, "UDIDPHONE", device);
    ReplaceAll(text, "OGI_GAME", m_call.gameOGI);
    std::string link = m_env.webAppBase;
    if (m_kind == BannerKind::kTrophy) {
        std::string data;
        if (!MakeRequestData(text, GetCommunitySettings().requestKey, data)) return std::string();
        std::string request = kUnlockTemplate;
        // Base64's "+", "/" and "=" kept whole in the query.
        ReplaceAll(request, "DATA_DATA", PercentEncoded(data));
        link += request;
    } else {
        link += text;
    }
    std::uint8_t user[kLoginBytes];
    std::uint8_t password[kLoginBytes];
    std::uint32_t userLength = kLoginBytes;
    std::uint32_t passwordLength = kLoginBytes;
    if (IOnlineAccountManager::GetInstance().ReadCredentials(user, userLength, password, passwordLength) &&
        userLength > 0 && passwordLength > 0)
        link += "&username=" + PercentEncoded(std::string(reinterpret_cast<const char*>(user), userLength)) +
                "&password=" +
                PercentEncoded(std::string(reinterpret_cast<const char*>(password), passwordLength));
    return link;
}

void CommunityBanner::StartLoad(Load which, const std::string& address) {
    const int slot = static_cast<int>(which);
    m_bodies[slot].clear();
    m_status[slot] = 0;
    platform::UrlLoadRequest request;
    request.url = address;
    m_loads[slot] = m_env.web->Loader().Start(request, *this);
}

void CommunityBanner::CancelLoads() {
    for (platform::LoadHandle& load : m_loads) {
        if (load != 0 && m_env.web != nullptr) m_env.web->Loader().Cancel(load);
        load = 0;
    }
}

void CommunityBanner::DidReceiveResponse(platform::LoadHandle load, int status, const platform::HeaderList&) {
    for (int slot = 0; slot < 3; ++slot)
        if (m_loads[slot] == load) {
            m_status[slot] = status;
            m_bodies[slot].clear();
        }
}

void CommunityBanner::DidReceiveData(platform::LoadHandle load, const std::string& bytes) {
    for (int slot = 0; slot < 3; ++slot) {
        if (m_loads[slot] != load) continue;
        const std::size_t limit = slot == 0 ? kReplyLimit : kBannerPictureLimit;
        std::string& body = m_bodies[slot];
        body.append(bytes, 0, std::min(bytes.size(), limit - std::min(limit, body.size())));
    }
}

void CommunityBanner::DidFinish(platform::LoadHandle load) {
    for (int slot = 0; slot < 3; ++slot) {
        if (m_loads[slot] != load) continue;
        m_loads[slot] = 0;
        std::string body;
        body.swap(m_bodies[slot]);
        const bool picture =
            m_status[slot] == 200 && !body.empty() && (!m_env.isPicture || m_env.isPicture(body));
        if (slot == 0) ReadReply(body);
        if (slot == 1) IconArrived(picture, body);
        if (slot == 2) HeaderArrived(picture, body);
        return;
    }
}

void CommunityBanner::DidFail(platform::LoadHandle load, const platform::WebError&) {
    for (platform::LoadHandle& slot : m_loads)
        if (slot == load) {
            slot = 0;
            CancelLoads();
            ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] connectiondidFailWithError...");
            return GiveUp();
        }
}

void CommunityBanner::ReadReply(const std::string& text) {
    ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] data = %zu bytes", text.size());
    if (m_kind == BannerKind::kTrophy && EqualsNoCase(text, "0")) return GiveUp();
    for (const ReplyLine& line : ReadReplyLines(text)) {
        if (EqualsNoCase(line.key, "Icon")) m_iconUrl = line.value;
        if (EqualsNoCase(line.key, "Header")) m_headerUrl = line.value;
        if (EqualsNoCase(line.key, "Message")) {
            m_message = line.value;
            m_hasMessage = true;
        }
    }
    // Nothing to show (or a picture not over https): free again.
    if (!m_hasMessage || !ovwebtools::IsAllowedServiceUrl(m_iconUrl) ||
        !ovwebtools::IsAllowedServiceUrl(m_headerUrl))
        return GiveUp();
    StartLoad(Load::kIcon, m_iconUrl);
}

void CommunityBanner::Dress(platform::ViewId view, const std::string& address, const std::string& body) {
    platform::ViewTree& views = m_env.web->Views();
    views.SetImageName(view, address);
    // Bytes that do not decode leave the view its colour.
    if (m_env.decodePicture) views.SetPicture(view, m_env.decodePicture(body));
}

void CommunityBanner::IconArrived(bool picture, const std::string& body) {
    platform::ViewTree& views = m_env.web->Views();
    if (m_icon != 0) views.Destroy(m_icon);
    const bool trophy = m_kind == BannerKind::kTrophy;
    m_icon = views.Create(IsTablet() ? Rect{3, 3, 70, 70} : trophy ? Rect{3, 2, 44, 44} : Rect{3, 3, 44, 44});
    if (picture) Dress(m_icon, m_iconUrl, body);
    StartLoad(Load::kHeader, m_headerUrl);
}

void CommunityBanner::HeaderArrived(bool picture, const std::string& body) {
    platform::ViewTree& views = m_env.web->Views();
    // The trophy banner keeps the first header it got for every later banner.
    if (m_banner == 0 || m_kind == BannerKind::kWelcomeBack) {
        if (m_banner != 0) views.Destroy(m_banner);
        m_banner = views.Create(Rect{});
        if (picture) Dress(m_banner, m_headerUrl, body);
    }
    if (m_kind == BannerKind::kWelcomeBack && m_env.currentOrientation)
        m_call.orientation = m_env.currentOrientation();
    platform::ViewChanges hidden;
    Place(false, hidden);
    views.SetTransform(m_banner, platform::Affine());
    views.SetBounds(m_banner, *hidden.frame);
    if (hidden.transform) views.SetTransform(m_banner, *hidden.transform);
    if (hidden.centre) views.SetCentre(m_banner, *hidden.centre);
    ShowBanner();
}

void CommunityBanner::Place(bool shown, platform::ViewChanges& changes) const {
    const bool tablet = IsTablet();
    const int w = m_env.screenWidth;
    const int h = m_env.screenHeight;
    const float x = m_kind == BannerKind::kTrophy ? static_cast<float>(w / 2) : 160.0f;
    const float half = static_cast<float>(h / 2);
    const Placement tabletPlaces[] = {
        {0.0f, {384, -38}, {384, 43}},
        {kHalfTurn, {384, 1062}, {384, 981}},
        {kHalfTurn / 2, {806, 512}, {725, 512}},
        {-kHalfTurn / 2, {-38, 512}, {43, 512}},
    };
    const Placement phonePlaces[] = {
        {0.0f, {x, -25}, {160, 30}},
        {kHalfTurn, {x, static_cast<float>(h + 25)}, {160, static_cast<float>(h - 30)}},
        {kHalfTurn / 2, {345, half}, {290, half}},
        {-kHalfTurn / 2, {-25, half}, {30, half}},
    };
    changes.frame = tablet ? Rect{0, 0, 456, 76} : Rect{0, 0, 320, 50};
    const int orientation = m_call.orientation;
    // Another number gets the bounds only.
    if (orientation < 1 || orientation > 4) return;
    const Placement& place = (tablet ? tabletPlaces : phonePlaces)[orientation - 1];
    changes.transform = platform::Affine::Rotation(place.angle);
    changes.centre = shown ? place.shown : place.hidden;
}

void CommunityBanner::ShowBanner() {
    platform::ViewTree& views = m_env.web->Views();
    if (m_kind == BannerKind::kTrophy)
        ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] str = %s", m_message.c_str());
    views.AddSubview(m_banner, m_icon);
    views.SetText(m_label, m_message);
    views.AddSubview(m_banner, m_label);
    views.SetHidden(m_banner, false);
    // Drawn over the game: the header's band, the icon's frame, the message.
    views.SetBackground(m_banner, platform::Colour{0.10f, 0.22f, 0.42f, 0.95f});
    views.SetBackground(m_icon, platform::Colour{0.95f, 0.78f, 0.28f, 1.0f});
    const bool tablet = IsTablet();
    m_env.web->ShowOverGame(platform::OverGameView{
        m_banner, m_call.orientation,
        tablet
            ? platform::Size{768, 1024}
            : platform::Size{static_cast<float>(m_env.screenWidth), static_cast<float>(m_env.screenHeight)}});
    m_labelLines = webapp::LabelLines(m_message, m_call.languageIndex, m_kind == BannerKind::kTrophy ? 0 : 1);
    m_shown = true;
    platform::ViewChanges shown;
    Place(true, shown);
    shown.frame.reset();  // the bounds stay; the centre and the turn move
    m_env.web->Animations().Animate(m_banner, shown, 0.5, 0.0, [this](bool finished) {
        if (!finished) return;
        platform::ViewChanges hidden;
        Place(false, hidden);
        hidden.frame.reset();
        m_env.web->Animations().Animate(m_banner, hidden, 0.5, 3.0, [this](bool done) {
            if (done) EndStep();
        });
    });
}

void CommunityBanner::EndStep() {
    platform::ViewTree& views = m_env.web->Views();
    views.Destroy(m_icon);
    m_icon = 0;
    if (m_kind == BannerKind::kTrophy) {
        views.Destroy(m_label);
        m_label = 0;
    } else {
        views.RemoveFromParent(m_label);
    }
    views.SetHidden(m_banner, true);
    m_env.web->HideOverGame(m_banner);
    m_shown = false;
    m_busy = false;
    if (m_kind == BannerKind::kTrophy) m_noticeDone = true;
    NextQueued();
}

void CommunityBanner::GiveUp() {
    m_busy = false;
    m_shown = false;
    if (m_kind != BannerKind::kTrophy) return;
    m_noticeDone = true;
    if (m_env.showInGameTrophyNotice) m_env.showInGameTrophyNotice(m_call.trophy);
    NextQueued();
}

void CommunityBanner::NextQueued() {
    if (m_busy || m_queue.empty()) return;
    const BannerCall next = m_queue.front();
    m_queue.pop_front();
    Show(next);
}

}  // namespace ovlive2
