// The upload package: its identification, its position, and the limits of
// 99 events and 4999 characters.
#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "lib/ovot/src/EventPackage.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/TrackingEvent.h"
#include "lib/ovot/src/tests/ClientFixture.h"

namespace {

// A stored event with `size` characters of text in its data, ending at `end`.
ovot::TrackingEvent EventPackageStored(int end, std::size_t size = 1, bool typed = true) {
    Json::Value data;
    // The event is built with type 700 either way; leaving the member out of the data alone is
    // what makes AddEvent skip it.
    if (typed) data["type"] = 700;
    data["data"]["text"] = std::string(size, 'x');
    ovot::TrackingEvent event(700);
    event.SetData(data);
    event.SetEndOffset(end);
    return event;
}

class EventPackageTest : public ovot_test::ClientTest {};

TEST_F(EventPackageTest, ANewPackageNamesTheDeviceAndStartsAtTheReadFilesBeginning) {
    mNow = 1700000123;
    mOnline.initialized = true;
    ovot::TrackingManager* tracking = Start();
    const ovot::EventPackage bare(7, "u-1", "", "", "", "3", 0);
    // An empty idfv or mac is left out, while an empty anon_id stays as "". In pkg_id the end
    // offset of the last event taken comes first, then the constructor's last argument.
    EXPECT_EQ(bare.ToText(),
              "{\"anon_id\":\"\",\"events\":[],\"ogid\":7,\"pkg_id\":\"0 | 0\",\"proto_ver\":\"3\","
              "\"ts\":1700000123,\"udid\":\"u-1\"}\n");
    EXPECT_EQ(bare.GetEventCount(), 0);
    // Once the server's clock is known it stamps the package.
    ASSERT_TRUE(mOnline.Locate());
    tracking->UpdateConnectivity();
    ASSERT_TRUE(mOnline.Reply(0, 1400000000));
    tracking->UpdateConnectivity();
    const ovot::EventPackage full(7, "u-1", "v-2", "m-3", "a-4", "3", 1400000050);
    const Json::Value json = full.GetJson();
    EXPECT_EQ(json["idfv"].asString(), "v-2");
    EXPECT_EQ(json["mac"].asString(), "m-3");
    EXPECT_EQ(json["anon_id"].asString(), "a-4");
    EXPECT_EQ(json["pkg_id"].asString(), "0 | 1400000050");
    // The stamp follows the server's reply and no longer the 1700000123 put in mNow at the start.
    EXPECT_EQ(json["ts"].asUInt(), 1400000000u);
}

TEST_F(EventPackageTest, EventsAreTakenUpToTheirLimitsAndTheUntypedAreSkipped) {
    Start();
    ovot::EventPackage package(7, "u", "", "", "", "3", 1500);
    // Without "type": skipped, its place taken.
    ovot::TrackingEvent untyped = EventPackageStored(40, 1, false);
    // True means that the event is dealt with, not that it was stored: the count stays 0 while the
    // position moves on to 40.
    EXPECT_TRUE(package.AddEvent(&untyped));
    EXPECT_EQ(package.GetEventCount(), 0);
    EXPECT_EQ(package.GetJson()["pkg_id"].asString(), "40 | 1500");
    // A null event is refused with an error code, unlike the untyped one, which is passed over
    // with success.
    EXPECT_FALSE(package.AddEvent(nullptr));
    EXPECT_EQ(ErrorCodes().back(), 57221);

    // Filled to exactly 4999 characters, the next character is refused.
    ovot::TrackingEvent probe = EventPackageStored(0);
    const std::size_t eventText = Json::OVOTWriter().write(probe.GetData(), 3).size();
    // The limit applies to the package text plus the event text, both counted with the writer's
    // closing line break. The probe already holds one character, so 1 + room brings the sum to
    // 4999 and 2 + room to 5000. The position must keep its width for this: 40, 90 and 91 all have
    // two digits.
    const std::size_t room = ovot::kLongestPackageText - package.ToText().size() - eventText;
    ovot::TrackingEvent fits = EventPackageStored(90, 1 + room);
    ovot::TrackingEvent over = EventPackageStored(91, 2 + room);
    // The longer event goes first to show that a refusal leaves the package as it was, with room
    // for the one that fits.
    EXPECT_FALSE(package.AddEvent(&over));
    EXPECT_TRUE(package.AddEvent(&fits));
    EXPECT_EQ(package.GetEventCount(), 1);
    EXPECT_EQ(package.GetJson()["pkg_id"].asString(), "90 | 1500");

    // The hundredth event is refused however small.
    ovot::EventPackage many(7, "u", "", "", "", "3", 1500);
    for (int i = 1; i <= ovot::kMostPackageEvents; ++i) {
        ovot::TrackingEvent event = EventPackageStored(i);
        ASSERT_TRUE(many.AddEvent(&event)) << i;
    }
    ovot::TrackingEvent hundredth = EventPackageStored(100);
    EXPECT_FALSE(many.AddEvent(&hundredth));
    EXPECT_EQ(many.GetEventCount(), 99);
    // The refused event ended at 100, yet the position stays at 99, the end of the last event
    // taken.
    EXPECT_EQ(many.GetJson()["pkg_id"].asString(), "99 | 1500");
    // The events are kept at one character of text so that the loop reaches the count limit before
    // the length limit.
    EXPECT_LE(many.ToText().size(), ovot::kLongestPackageText);
}

}  // namespace
