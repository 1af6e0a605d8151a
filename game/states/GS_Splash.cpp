/*
 * Holds one picture on screen until a touch release or a timer ends the wait, then pushes a
 * loading state. The constructor fixes the frame and its placement once, so RenderState only
 * replays them. ResumeState routes background touches here and marks the time that UpdateState
 * measures against. Both ways out meet in OnTouchRelease, where m_proceeded lets just the first
 * one through.
 */
#include "game/states/GS_Splash.h"

#include <string>

#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/gui/GUIStack.h"
#include "game/gui/NativePopupMgr.h"
#include "game/input/SoundMgr.h"
#include "game/input/TouchManager.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    // A missing string manager gives an empty text, so building the alert does not dereference
    // null.
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

}  // namespace

void GS_Splash::PaintPicture(kesto::Pellis::Sprite& picture, std::int32_t frame,
                             const CoverPlacement& place) {
    picture.SetScale(place.scale);
    picture.PaintFrame(frame, place.x, place.y, 0);
}

GS_Splash::GS_Splash(IGameHost& host, std::int32_t mode)
    : TouchReceiver(false), m_mode(mode), m_touchDispatcher(this) {
    m_picture = SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(kPictureFile));
    m_pictureFrame = host.GetScreenType();
    if (m_picture == nullptr) return;
    // The use taken here is given back by the destructor. Without a picture neither happens, and
    // m_place stays unfitted, which does no harm because RenderState then paints nothing.
    m_picture->Grab();
    m_place = PlaceToCover(*m_picture, m_pictureFrame, host.GetScreenWidth(), host.GetScreenHeight(),
                           host.IsWideScreen());
}

GS_Splash::~GS_Splash() {
    if (m_picture != nullptr) m_picture->Drop();
    // Only this object's own registration is cleared: a receiver that has since replaced it keeps
    // its place, while a pointer left here would dangle.
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->GetBackgroundReceiver() == GetReceiver()) {
        GUIStack::GetInstance()->SetBackgroundReceiver(nullptr);
    }
}

void GS_Splash::ResumeState() {
    if (TouchManager* touches = TouchManager::GetInstance()) touches->Reset();
    IGameHost& host = GetSession().gameHost;
    host.SetTownActive(false);
    host.SetQuestWindowShown(false);
    GUIStack::GetInstance()->SetBackgroundReceiver(GetReceiver());
    MarkTime();
}

void GS_Splash::UpdateState() {
    SoundMgr* sound = SoundMgr::GetInstance();
    if (sound != nullptr && !sound->GetPlayingSounds().empty()) sound->StopSounds(0.0f);
    m_touchDispatcher.Update();
    // The test is strict: at 2000 ms the picture still holds, at 2001 it proceeds. Later updates
    // call this again, and m_proceeded turns those calls away.
    if (GetTimeSinceMark() > kHoldMillis) OnTouchRelease(0, kesto::core::TVector2D<float>(0.0f, 0.0f));
}

void GS_Splash::RenderState() {
    if (m_picture != nullptr) PaintPicture(*m_picture, m_pictureFrame, m_place);
}

TouchReceiver* GS_Splash::OnTouchPress(int, kesto::core::TVector2D<float>) {
    return GetReceiver();
}

void GS_Splash::OnTouchRelease(int, kesto::core::TVector2D<float>) {
    // A tap and the end of the two seconds in one update proceed once.
    if (m_proceeded) return;
    GameStateMachine* machine = GetMachine();
    if (machine == nullptr) return;
    // Set only after the machine is found, so a call made without a machine leaves the splash able
    // to proceed later.
    m_proceeded = true;

    IGameHost& host = GetSession().gameHost;
    if (!host.HasFreeSpace(kRequiredFreeBytes)) {
        AddNativePopup(Text("STR_POP_NO_SPACE"), nullptr, Text("STR_BUT_OK"), true, {}, {});
    }
    LoadingRequest request;
    request.mode = 1;
    request.resetMarketAndWorld = false;
    request.stopSounds = true;
    request.stopMusic = true;
    if (host.WasIntroStoryFinished()) {
        request.mapName = "gamemap1";
    } else {
        request.mapName = "dreamland";
        request.introPending = true;
    }
    machine->PushState(GetSession().loadingStateFactory.MakeLoadingState(request));
}

}  // namespace game
