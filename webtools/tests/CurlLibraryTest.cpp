// libcurl opened at its first use: every entry point found, one table for
// the process, and the library's own calls answering through it.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "webtools/CurlLibrary.h"

namespace {

TEST(CurlLibrary, OpensOnceWithEveryEntryPointAndCallsThrough) {
    std::string error = "untouched";
    const ovwebtools::CurlLibrary* curl = ovwebtools::LoadCurl(&error);
    ASSERT_NE(curl, nullptr) << error;
    EXPECT_EQ(error, "untouched") << "a loaded library reports no error";
    const void* entries[] = {
        reinterpret_cast<const void*>(curl->global_init),
        reinterpret_cast<const void*>(curl->easy_init),
        reinterpret_cast<const void*>(curl->easy_cleanup),
        reinterpret_cast<const void*>(curl->easy_reset),
        reinterpret_cast<const void*>(curl->easy_setopt),
        reinterpret_cast<const void*>(curl->easy_getinfo),
        reinterpret_cast<const void*>(curl->easy_strerror),
        reinterpret_cast<const void*>(curl->multi_init),
        reinterpret_cast<const void*>(curl->multi_cleanup),
        reinterpret_cast<const void*>(curl->multi_add_handle),
        reinterpret_cast<const void*>(curl->multi_remove_handle),
        reinterpret_cast<const void*>(curl->multi_perform),
        reinterpret_cast<const void*>(curl->multi_info_read),
        reinterpret_cast<const void*>(curl->multi_poll),
        reinterpret_cast<const void*>(curl->multi_wakeup),
        reinterpret_cast<const void*>(curl->slist_append),
        reinterpret_cast<const void*>(curl->slist_free_all),
    };
    for (std::size_t i = 0; i < std::size(entries); ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i;
    EXPECT_EQ(ovwebtools::LoadCurl(), curl);

    // Each entry is the function of its name: the error texts and a header
    // list come back as libcurl makes them, an option set on a handle reads back.
    EXPECT_STREQ(curl->easy_strerror(CURLE_OK), "No error");
    EXPECT_STRNE(curl->easy_strerror(CURLE_COULDNT_CONNECT), curl->easy_strerror(CURLE_OK));
    curl_slist* list = curl->slist_append(nullptr, "Expect:");
    ASSERT_NE(list, nullptr);
    list = curl->slist_append(list, "X-Two: 2");
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->data, "X-Two: 2");
    curl->slist_free_all(list);
    ASSERT_EQ(curl->global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    CURL* easy = curl->easy_init();
    ASSERT_NE(easy, nullptr);
    ASSERT_EQ(curl->easy_setopt(easy, CURLOPT_URL, "https://127.0.0.1:1/x"), CURLE_OK);
    char* url = nullptr;
    ASSERT_EQ(curl->easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url), CURLE_OK);
    EXPECT_STREQ(url, "https://127.0.0.1:1/x");
    curl->easy_cleanup(easy);
}

}  // namespace
