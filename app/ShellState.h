#pragma once
// The shell's process-wide state: device flags, how the application was
// launched and the last notification, the pending promotion link and the
// push registration. The game reads the notification fields to report which
// notification brought the player back; the shell never clears them.

#include <string>

namespace app {

// Notification kinds (ShellState::notificationType).
enum NotificationType {
    kNotificationUnknown = -1,  // local, user-info value missing, not a text, or unknown
    kNotificationReadyToCollect = 0,
    kNotificationDailyLottery = 2,
    kNotificationComeback = 4,
    kNotificationCrossPromotion = 5,  // remote, type "igpcode"
    kNotificationRemote = 6,          // any other remote notification
    kNotificationPets = 7,
};

struct ShellState {
    // The system major version and interface idiom the host's settings give
    // (--system-version, --idiom); 0 and -1: the device's own answers.
    int systemMajorVersion = 0;
    int interfaceIdiom = -1;  // 0 phone, 1 tablet
    std::string deviceModel;
    bool isTablet = false;
    bool osAtLeast3_2 = false;
    bool osAtLeast5 = false;
    bool multitaskingSupported = false;
    bool hasEnoughSpace = false;
    int deviceOrientation = 3;  // last landscape orientation, 3 or 4
    // The status bar's orientation (1-4), which the overlays and the community screens set and read.
    int statusBarOrientation = 3;
    bool launchedFromNotification = false;
    bool notificationWhileInactive = false;
    int notificationType = 0;
    std::string promoGameCode;
    std::string promoCategory;  // "PUSH" or "PUSH_R"
    bool openPromoOnNextFrame = false;
    int pushAlert = 0;  // identity of the last promotion push alert; 0 none
    std::string deviceIdText;
    char pushDeviceToken[128] = {};  // lower-case hex, zero-terminated
};

}  // namespace app
