#pragma once
// What the in-process route tests share: a data file of the test's own with
// the schema of the routes under test, a router over them, requests as the
// server logs them, and tokens from the password grant.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "server/core/Codec.h"
#include "server/routes/Routes.h"

namespace larkserver_test {

class RouteTest : public ::testing::Test {
protected:
    using AddRoutesFunction = std::function<void(larkserver::Router&, larkserver::ServerContext&)>;

    void Open(const std::vector<larkserver::SchemaStep>& steps,
              const std::vector<AddRoutesFunction>& routes) {
        ASSERT_FALSE(folder.Path().empty());
        std::string error;
        ASSERT_TRUE(store.Open(folder / "data.sqlite", steps, error)) << error;
        for (const AddRoutesFunction& add : routes) add(router, context);
    }

    larkserver::LoggedRequest Request(const std::string& method, const std::string& target,
                                      const std::string& form,
                                      larkserver::Listener listener = larkserver::Listener::Https,
                                      const larkserver::Fields& headers = {}) {
        larkserver::LoggedRequest request;
        request.listener = listener;
        request.method = method;
        request.target = target;
        const std::size_t question = target.find('?');
        request.path = larkserver::UrlDecode(target.substr(0, question), false);
        if (question != std::string::npos) request.query = target.substr(question + 1);
        request.queryFields = larkserver::ParseFields(request.query);
        request.headers = headers;
        request.body = form;
        if (method == "POST" && listener != larkserver::Listener::Control) {
            request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
            request.formFields = larkserver::ParseFields(form);
        }
        return request;
    }
    // The answer of the route the request reaches; status -1 when none.
    larkserver::Answer Send(const std::string& method, const std::string& target,
                            const std::string& form = "",
                            larkserver::Listener listener = larkserver::Listener::Https,
                            const larkserver::Fields& headers = {}) {
        larkserver::Answer answer;
        if (!router.Dispatch(Request(method, target, form, listener, headers), "127.0.0.1", answer))
            answer.status = -1;
        return answer;
    }
    // The token of a password grant, empty unless 200.
    std::string Token(const std::string& credential, const std::string& password, const std::string& scope) {
        const larkserver::Answer answer =
            Send("POST", "/authorize",
                 "client_id=game&username=" + larkserver::UrlEncode(credential) +
                     "&password=" + larkserver::UrlEncode(password) + "&grant_type=password&scope=" +
                     larkserver::UrlEncode(scope) + "&device_id=d&access_token_only=1");
        return answer.status == 200 ? answer.body : std::string();
    }
    // Lets `credential` hold the operator's `scopes` (words joined by spaces) from now on.
    void SeedScopes(const std::string& credential, const std::string& scopes) {
        std::string list;
        std::size_t start = 0;
        while (start < scopes.size()) {
            std::size_t end = scopes.find(' ', start);
            if (end == std::string::npos) end = scopes.size();
            list += (list.empty() ? "\"" : ",\"") + scopes.substr(start, end - start) + "\"";
            start = end + 1;
        }
        const larkserver::Answer answer = Send("PUT", "/accounts/" + credential + "/scopes",
                                               "{\"scopes\":[" + list + "]}", larkserver::Listener::Control);
        ASSERT_EQ(answer.status, 200) << answer.body;
    }
    std::vector<larkserver::SqlRow> Rows(const std::string& sql) {
        std::vector<larkserver::SqlRow> rows;
        std::string error;
        EXPECT_TRUE(store.Run(sql, {}, &rows, error)) << error;
        return rows;
    }

    kesto_test::TempDir folder;
    larkserver::DataStore store;
    larkserver::ServerClock clock;
    larkserver::ServerContext context{store, clock, 0, 0, {}, {}, {}, {}};
    larkserver::Router router;
};

}  // namespace larkserver_test
