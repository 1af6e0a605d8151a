// The RSS reader over documents the small XML reader loaded: every field
// of a channel and of its items, fields left empty when their element is
// missing, the first of repeated fields, texts kept untrimmed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ovsociallib/src/rss/Rss.h"
#include "lib/ovsociallib/src/xml/SlimXml.h"

namespace {

using namespace sociallib;

// Loads `text` (kept alive in `buffer`) and returns its "rss" element.
const SlimXmlNode* Load(SlimXmlDocument& document, std::vector<char>& buffer, const std::string& text) {
    buffer.assign(text.begin(), text.end());
    // A failed load is recorded but does not stop the function, and the element may be absent;
    // callers therefore check the returned pointer for null.
    EXPECT_EQ(document.loadFromMemory(buffer.data(), buffer.size()), 1) << text;
    return document.findChild("rss");
}

// Puts the twelve texts of an item in one fixed order, so that a whole item is compared at once.
// The expected lists below follow the same order.
std::vector<std::string> Fields(const rss::item& item) {
    return {item.id,       item.title, item.description, item.link,  item.attachment_id, item.fileType,
            item.fileSize, item.width, item.height,      item.times, item.button_left,   item.button_right};
}

TEST(Rss, AChannelReadsEveryFieldOfItsItems) {
    const std::string text =
        "<rss version=\"2.0\"><channel><title>Town news</title><link>https://news/</link>"
        "<description>What is new</description>"
        "<item><id>7</id><title>Fair</title><description>A fair &amp; "
        "more</description><link>https://news/7</link>"
        "<attachment_id>a7</attachment_id><fileType>png</fileType><fileSize>  2048 "
        "</fileSize><width>64</width>"
        "<height>32</height><times>3</times><button_left>Later</button_left><button_right>Go</button_right></"
        "item>"
        "<!--item--><item><title>Second</title><title>ignored</title><width/></item>"
        "</channel></rss>";
    SlimXmlDocument document;
    std::vector<char> buffer;
    const SlimXmlNode* root = Load(document, buffer, text);
    ASSERT_NE(root, nullptr);
    rss::NewsList news;
    rss::read(news, root);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].title, "Town news");
    EXPECT_EQ(news[0].link, "https://news/");
    EXPECT_EQ(news[0].description, "What is new");
    ASSERT_EQ(news[0].items.size(), 2u) << "a comment of that text is no item";
    // Texts come through as written: "&amp;" is not turned into "&", and the spaces around 2048
    // stay, so a caller that wants a number has to deal with them.
    EXPECT_EQ(Fields(news[0].items[0]),
              (std::vector<std::string>{"7", "Fair", "A fair &amp; more", "https://news/7", "a7", "png",
                                        "  2048 ", "64", "32", "3", "Later", "Go"}));
    // The second title does not overwrite the first, and the empty <width/> gives the same "" as
    // the elements that are missing.
    EXPECT_EQ(Fields(news[0].items[1]),
              (std::vector<std::string>{"", "Second", "", "", "", "", "", "", "", "", "", ""}));
}

TEST(Rss, ChannelsComeInOrderAndTheListIsNotEmptiedFirst) {
    const std::string text =
        "<rss><channel><title>A</title><title>B</title></channel><other/><channel><title>C</title></channel>"
        "</rss>";
    SlimXmlDocument document;
    std::vector<char> buffer;
    const SlimXmlNode* root = Load(document, buffer, text);
    ASSERT_NE(root, nullptr);
    // Starts with one entry in the list to show that reading appends to it.
    rss::NewsList news(1);
    news[0].title = "kept";
    rss::read(news, root);
    // The kept entry and two channels. The <other/> between them adds nothing and does not end the
    // reading.
    ASSERT_EQ(news.size(), 3u);
    EXPECT_EQ(news[0].title, "kept");
    EXPECT_EQ(news[1].title, "A") << "the first of two titles";
    EXPECT_TRUE(news[1].items.empty());
    EXPECT_EQ(news[2].title, "C");
    EXPECT_EQ(news[2].link, "");

    // A field is set only when its element is there.
    rss::channel channel;
    // Channel A has no link, so the value set here must survive the read, while the title is
    // replaced. A channel object used again therefore keeps old fields.
    channel.link = "before";
    rss::read(channel, root->findChild("channel"));
    EXPECT_EQ(channel.link, "before");
    EXPECT_EQ(channel.title, "A");
}

}  // namespace
