// The notification plan in a headless run of the program: over the shown
// demo town the user leaves the game, and the game's pause plans the
// notifications through the device's scheduler, here the stand-in that keeps
// the planned list in the user folder. With the first-start options only the
// come-back reminders are on: thirteen of them, the last six monthly.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/notifications/LocalNotifications.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

TEST(NotificationsRun, ThePauseLeavesTheComeBackSeriesInThePlannedList) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "300 pause\n";
    const std::string planned = user + "/documents/" + platform::kPlannedNotificationsFile;
    platform::FileNotificationScheduler scheduler(planned);
    Game::Services services;
    services.notifications = &scheduler;
    const std::int64_t started = std::time(nullptr);
    ASSERT_EQ(0, larktest::RunScripted(320, 16, dir / "last.png", user, LARK_DATA_DIR, script, [&] {
                  return larktest::WithServices(std::make_unique<Game>(), services);
              }));
    const std::int64_t ended = std::time(nullptr);

    const std::vector<std::string> lines = platform::FileNotificationScheduler::ReadLines(planned);
    ASSERT_EQ(lines.size(), 13u);
    const int days[] = {3, 4, 5, 6, 8, 10, 12, 17, 22, 27, 32, 37, 42};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 7u);
        EXPECT_EQ(f[2], "pushnotification=comeback");
        EXPECT_EQ(f[1], i >= 7 ? "8" : "0");
        EXPECT_EQ(f[5], "Visit");
        EXPECT_FALSE(f[6].empty()) << "the come-back text";
        // The day's delay, moved at most to 10:00:01 of the next morning.
        const std::int64_t fire = std::atoll(f[0].c_str());
        EXPECT_GE(fire, started + days[i] * 86400 - 1);
        EXPECT_LE(fire, ended + days[i] * 86400 + 12 * 3600 + 1);
        std::tm local{};
        const std::time_t t = static_cast<std::time_t>(fire);
        localtime_r(&t, &local);
        EXPECT_TRUE(local.tm_hour >= 10 && local.tm_hour < 22) << local.tm_hour;
    }
}

}  // namespace
