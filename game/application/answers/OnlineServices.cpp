/*
 * Creates the log of local notifications with a store of two functions, one reading and one
 * writing its record in the user folder, and then starts and saves that log. Creation has to come
 * first: starting, refreshing and saving do nothing while there is no instance.
 */
#include "game/application/answers/OnlineServices.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/application/GameShared.h"
#include "game/core/framework/GameClock.h"
#include "game/online/LocalPNManager.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"

void OwnLocalNotifications::CreateLocalNotificationManager() {
    // A repeated call leaves the existing log and its store as they are.
    if (CLocalPNManager::HasInstance()) return;
    CLocalPNManager::CreateInstance()->SetStore(CLocalPNManager::Store{
        [](std::vector<std::uint8_t>& blob) {
            return ReadUserBlock(CLocalPNManager::kSaveName, CLocalPNManager::kRecordName, blob,
                                 "is damaged: the planned notifications start afresh");
        },
        [](const std::vector<std::uint8_t>& blob) {
            // A failed write is only reported on stderr; the log gets no result back from this
            // function.
            if (!game::save::WriteBlockFile(kesto::System::GetUserFolder(CLocalPNManager::kSaveName),
                                            CLocalPNManager::kRecordName, blob))
                std::fprintf(stderr, "notifications: \"%s\" could not be written\n",
                             CLocalPNManager::kSaveName);
        }});
}

void OwnLocalNotifications::StartLocalNotifications() {
    if (CLocalPNManager* log = CLocalPNManager::GetInstance()) log->Init(m_clock.GetGameTime());
}

void OwnLocalNotifications::SaveLocalNotifications() {
    if (const CLocalPNManager* log = CLocalPNManager::GetInstance()) log->Save();
}

// Runs Init again with the game clock's time at this moment.
void OwnLocalNotifications::RefreshLocalNotifications() {
    StartLocalNotifications();
}
