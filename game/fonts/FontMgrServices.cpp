/*
 * Looks the FontMgr instance up afresh on each call, so no pointer is kept that could outlive it;
 * LoadLanguageFonts' result is dropped, so a caller can't tell a failed load from a done one.
 */
#include "game/fonts/FontMgrServices.h"

#include "game/fonts/FontMgr.h"

namespace game {

bool FontMgrServices::HasLanguage(int language) {
    FontMgr* fonts = FontMgr::GetInstance();
    return fonts != nullptr && fonts->HasLanguage(language);
}

void FontMgrServices::LoadLanguageFonts(int language, int reload) {
    if (FontMgr* fonts = FontMgr::GetInstance()) fonts->LoadLanguageFonts(language, reload);
}

void FontMgrServices::SetLanguage(int language) {
    if (FontMgr* fonts = FontMgr::GetInstance()) fonts->SetLanguage(language);
}

void FontMgrServices::Update() {
    if (FontMgr* fonts = FontMgr::GetInstance()) fonts->Update();
}

}  // namespace game
