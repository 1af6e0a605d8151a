// The cross-promotion check in this process: which device the control
// interface names gets "OK", every other "NO", and what both routes refuse.
#include <gtest/gtest.h>

#include <string>

#include "server/routes/Routes.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

class CrossPromoRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override { Open(CrossPromoSchema(), {AddCrossPromoRoutes}); }
};

TEST_F(CrossPromoRoutes, AnswersOkOnlyForADeviceThatHasTheGame) {
    ASSERT_EQ(Send("PUT", "/crosspromo/ASHR", R"({"devices": ["AA:BB", "ADV-1"]})", Listener::Control).status,
              200);
    ASSERT_EQ(Send("PUT", "/crosspromo/ALL", R"({"devices": ["*"]})", Listener::Control).status, 200);
    struct Case {
        std::string query;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"game=ASHR&udid=AA%3ABB", 200, "OK"},
        {"game=ASHR&udid=CC%3ADD", 200, "NO"},
        {"game=ASHR&udid=CC%3ADD&idfa=ADV-1&idfv=V", 200, "OK"},
        {"game=ASHR&udid=CC%3ADD&idfa=&idfv=", 200, "NO"},
        {"game=OTHR&udid=AA%3ABB", 200, "NO"},
        {"game=ALL&udid=ANY", 200, "OK"},
        {"game=ASHR%27%20OR%20%271%27%3D%271&udid=x", 200, "NO"},
        {"udid=AA%3ABB", 400, nullptr},
        {"game=ASHR", 400, nullptr},
        {"game=&udid=AA%3ABB", 400, nullptr},
    };
    for (const Case& c : cases) {
        const Answer answer = Send("GET", "/redir/check_udid.php?" + c.query, "", Listener::Https);
        EXPECT_EQ(answer.status, c.status) << c.query;
        if (c.body != nullptr) {
            EXPECT_EQ(answer.body, c.body) << c.query;
        }
    }
    // A new list replaces the old one.
    ASSERT_EQ(Send("PUT", "/crosspromo/ASHR", R"({"devices": []})", Listener::Control).status, 200);
    EXPECT_EQ(Send("GET", "/redir/check_udid.php?game=ASHR&udid=AA%3ABB").body, "NO");
    EXPECT_EQ(Send("GET", "/redir/check_udid.php?game=ASHR&udid=AA%3ABB", "", Listener::Control).status, -1)
        << "the check is a service route";
}

TEST_F(CrossPromoRoutes, TheControlRouteRefusesAnythingButAListOfIds) {
    for (const char* body : {"", "[]", R"({"devices": "AA"})", R"({"devices": [1]})", R"({"devices": [""]})"})
        EXPECT_EQ(Send("PUT", "/crosspromo/ASHR", body, Listener::Control).status, 400) << body;
    EXPECT_EQ(Send("PUT", "/crosspromo/ASHR", R"({"devices": ["AA"]})", Listener::Https).status, -1);
}

}  // namespace
