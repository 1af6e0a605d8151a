// The library's own events: the launch event of every start-up and resume,
// the device event when the description changed, and their definitions.
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/ClientFixture.h"

namespace {

// Id 51856 is also the library's launch event. Giving it another name and a single parameter here
// lets a test tell whose definition wins, while id 1 clashes with nothing and has to come through
// as written.
constexpr const char* kOwnEventsConfiguration = R"({"events": {
  "1": {"name": "game", "params": [{"p": "a"}]},
  "51856": {"name": "redefined", "params": [{"p": "x"}]}}})";

// Binary mode keeps the line breaks as stored, so the result can be compared byte for byte. A file
// that cannot be opened reads as an empty string.
std::string OwnEventsReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class OwnEventsTest : public ovot_test::ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The lambda captures this and reads mLanguage at each call, so a test changes the
        // device's language by assigning the member, with no need to install a new identity.
        mIdentity = [this] { return ovot::DeviceIdentity{"u", "i", "x86_64", "6.1.0", mLanguage, "AT"}; };
    }
    // The library's events of the write file, all of them.
    std::vector<Json::Value> Own(int type) const {
        std::vector<Json::Value> events;
        // The file is read again from disk at each call, so a result is a snapshot: after a
        // further start or resume a test has to call this again. The order is that of the file,
        // and just the data member is kept.
        for (const Json::Value& event : ovot_test::ReadBackRecords(PathOf(ovot::kWriteEventsFile))) {
            if (event["type"].asInt() == type) events.push_back(event["data"]);
        }
        return events;
    }
    // Nothing calls OnPause here, so a bare Restart stands for a killed process. A manager pointer
    // taken before it must not be used afterwards, which is why the tests go through GetInstance
    // again.
    void Restart() {
        ovot::TrackingManager::ResetForTests();
        Start(kOwnEventsConfiguration);
    }
    std::string mLanguage = "de";
};

TEST_F(OwnEventsTest, EachStartAndResumeWritesItsLaunchEvent) {
    struct Launch {
        int crash;
        int type;
    };
    // First launch ever, with its durations 0.
    ovot::TrackingManager* tracking = Start(kOwnEventsConfiguration);
    std::vector<Json::Value> launches = Own(ovot::kLaunchEvent);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0]["crash_detection"].asInt(), 100006);
    EXPECT_EQ(launches[0]["launch_type"].asInt(), 100002);
    // Json::Value compares the type along with the number, so 0u also demands that the duration
    // was read back as an unsigned value.
    EXPECT_EQ(launches[0]["time_between_sessions"], Json::Value(0u));
    EXPECT_EQ(launches[0]["time_spent"], Json::Value(0u));
    // A resume after a pause.
    tracking->OnPause();
    tracking->OnResume();
    // Killed in the foreground: no pause stored.
    Restart();
    // Ended with a pause.
    ovot::TrackingManager::GetInstance()->OnPause();
    Restart();
    // One row for each launch event in file order: first start, resume, start after the kill,
    // start after the pause. Crash value 100005 belongs to the one run that followed a missing
    // pause. The launch type tells the first start (100002), a resume (100004) and a later start
    // (100003) apart.
    const Launch expected[] = {{100006, 100002}, {100006, 100004}, {100005, 100003}, {100006, 100003}};
    launches = Own(ovot::kLaunchEvent);
    ASSERT_EQ(launches.size(), std::size(expected));
    for (std::size_t i = 0; i < launches.size(); ++i) {
        EXPECT_EQ(launches[i]["crash_detection"].asInt(), expected[i].crash) << i;
        EXPECT_EQ(launches[i]["launch_type"].asInt(), expected[i].type) << i;
    }
}

TEST_F(OwnEventsTest, TheDurationsGoInWholeMinutesAndSeconds) {
    // The last session of this boot ran from 20 s to 50 s of up time; now is 111 s.
    ASSERT_TRUE(ovot::SaveTimeData(mDir.Path(), ovot::TimeValues{50000, 0, 50, 20000}));
    // Up time is in milliseconds: 111000 - 50000 leaves a gap of 61000 ms. One second over the
    // full minute is what makes the rounding visible.
    mUpTime = 111000;
    Start(kOwnEventsConfiguration);
    const std::vector<Json::Value> launches = Own(ovot::kLaunchEvent);
    ASSERT_EQ(launches.size(), 1u);
    // 61 s are 2 minutes, rounded up.
    EXPECT_EQ(launches[0]["time_between_sessions"], Json::Value(2u));
    // The time spent stays in seconds: 50000 - 20000 ms is 30.
    EXPECT_EQ(launches[0]["time_spent"], Json::Value(30u));
}

TEST_F(OwnEventsTest, TheDeviceEventGoesWhenTheDescriptionChanged) {
    Start(kOwnEventsConfiguration);
    std::vector<Json::Value> devices = Own(ovot::kDeviceEvent);
    ASSERT_EQ(devices.size(), 1u);
    Json::Value expected;
    expected["carrier"] = "0";
    expected["d_country"] = "AT";
    expected["d_lang"] = "de";
    expected["d_name"] = "x86_64";
    expected["fw"] = "6.1.0";
    expected["ovot_rev"] = "792";
    // The loop looks up just the members listed above, so the automatic values in the same data
    // object do not disturb the comparison.
    for (const std::string& name : expected.getMemberNames())
        EXPECT_EQ(devices[0][name], expected[name]) << name;
    // The stored description has one value a line, the language on the fifth. Later starts and
    // resumes are compared with it, so its order and line breaks matter.
    EXPECT_EQ(OwnEventsReadFile(PathOf(ovot::kUserDataFile)), "0\nx86_64\n6.1.0\n792\nde\nAT\n");

    // Unchanged: nothing at the next start or resume.
    Restart();
    ovot::TrackingManager::GetInstance()->OnPause();
    ovot::TrackingManager::GetInstance()->OnResume();
    EXPECT_EQ(Own(ovot::kDeviceEvent).size(), 1u);
    // Another language, at a resume and again at a start.
    ovot::TrackingManager::GetInstance()->OnPause();
    // The change is made while the client is paused, so the resume is the first point that can
    // notice it.
    mLanguage = "fr";
    ovot::TrackingManager::GetInstance()->OnResume();
    mLanguage = "pt";
    Restart();
    devices = Own(ovot::kDeviceEvent);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[1]["d_lang"].asString(), "fr");
    EXPECT_EQ(devices[2]["d_lang"].asString(), "pt");
    // The file has followed both changes. Had it stayed at "de", the call with the comparison
    // further down would find a difference and send another event.
    EXPECT_EQ(OwnEventsReadFile(PathOf(ovot::kUserDataFile)), "0\nx86_64\n6.1.0\n792\npt\nAT\n");
    // Asked without the comparison it goes anyway.
    EXPECT_EQ(ovot::TrackingManager::GetInstance()->SendDeviceInfoEvent(0), 1);
    // With the comparison on, the identity equals the stored lines and the call answers 0 without
    // writing. The count of 4 below is the three earlier events plus the one sent by the call
    // before.
    EXPECT_EQ(ovot::TrackingManager::GetInstance()->SendDeviceInfoEvent(1), 0);
    EXPECT_EQ(Own(ovot::kDeviceEvent).size(), 4u);
}

TEST_F(OwnEventsTest, TheLibrarysDefinitionsOverrideAConfigurationsAndStandFromTheStart) {
    // No configuration is passed here, so a definition found before Init can come from the library
    // alone.
    ovot::TrackingManager* tracking = Start();
    EXPECT_EQ(tracking->GetEventConfiguration("51885")["batch_size"].asInt(), 1000);
    ASSERT_EQ(tracking->Init(ovot_test::kClientId, kOwnEventsConfiguration,
                             std::string(kOwnEventsConfiguration).size()),
              0);
    // The configuration just loaded calls this event "redefined" and gives it one parameter, so
    // the name and the four parameters below show that the library's definition was put over it.
    const Json::Value launch = tracking->GetEventConfiguration("51856");
    EXPECT_EQ(launch["name"].asString(), "OVOT Launch/Resume");
    ASSERT_EQ(launch["params"].size(), 4u);
    EXPECT_EQ(launch["params"][3]["p"].asString(), "time_spent");
    EXPECT_EQ(tracking->GetEventConfiguration("1")["name"].asString(), "game");
    for (const char* id :
         {"51885", "51905", "51852", "51853", "51854", "51855", "119453", "119454", "119455", "119456"})
        EXPECT_TRUE(tracking->GetEventConfiguration(id)["name"].isString()) << id;
    EXPECT_EQ(tracking->GetEventConfiguration("119453")["params"].size(), 9u);
    // The launch event read back under its own names.
    EXPECT_EQ(Own(ovot::kLaunchEvent).at(0)["launch_type"].asInt(), 100002);
}

TEST(UserDataTest, LinesAreReadAsALineReaderOf127CharactersTakesThem) {
    struct Case {
        const char* what;
        // A std::string with an explicit length is used because one case holds a zero byte, at
        // which a plain literal would end.
        std::string file;
        std::vector<std::string> lines;
    };
    // A piece is up to 127 characters, and its last one is dropped whether or not it is a line
    // break. So 130 x and a break split into 127 and 4 characters and come back as 126 and 3, one
    // x lost. With "ab\0c\n" the text ends at the zero byte, and dropping the last of "ab" leaves
    // "a".
    const Case cases[] = {
        {"two lines", "a\nbc\n", {"a", "bc"}},
        {"no line break at the end: its last character goes", "a\nbc", {"a", "b"}},
        {"an empty line", "\n\nx\n", {"", "", "x"}},
        {"a zero byte ends the line", std::string("ab\0c\nd\n", 7), {"a", "d"}},
        {"a line over 127 characters comes in pieces",
         std::string(130, 'x') + "\n",
         {std::string(126, 'x'), std::string(3, 'x')}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ovot::DecodeUserData(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size()),
                  c.lines)
            << c.what;
    }
    // The round trip holds because the encoder ends the last line with a break too. Without it the
    // decoder would take a letter off the country.
    const std::vector<std::string> device{"0", "x86_64", "6.1.0", "792", "de", "AT"};
    const std::string text = ovot::EncodeUserData(device);
    EXPECT_EQ(ovot::DecodeUserData(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), device);
}

}  // namespace
