#pragma once
// PushNotificationsMgr: the push-notification manager; made and deleted with
// the content managers. Its operations come with the game features.

#include "master_libs/Kesto/core/Singleton.h"

class PushNotificationsMgr : public Singleton<PushNotificationsMgr> {};
