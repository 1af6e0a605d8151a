// The memory stream, the request parameters written and read back, and the
// user-data record.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/DynamicMemoryStream.h"
#include "lib/ovsociallib/src/SNSRecords.h"
#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/SNSWrapperBase.h"

namespace sociallib {
namespace {

// Copies getSize() bytes, the written length rather than the capacity. A stream that never
// allocated has a null buffer and gives an empty vector.
std::vector<std::uint8_t> Bytes(const CDynamicMemoryStream& stream) {
    const std::uint8_t* data = stream.getBuffer();
    return data == nullptr ? std::vector<std::uint8_t>()
                           : std::vector<std::uint8_t>(data, data + stream.getSize());
}

// Builds a request without a client, so its parameter stream starts empty and a test decides each
// byte that goes in.
SNSRequestState Request(int type = SNS_REQUEST_TYPE_FRIENDS) {
    return SNSRequestState(CLIENT_SNS_FACEBOOK, &SNSWrapperBase::getFriends, type, SNS_RESPONSE_LIST,
                           SNS_REQUEST_STATE_INACTIVE);
}

TEST(ParameterStream, FriendsRequestEncodesToItsTwentyFourBytes) {
    // As the builder writes it, through a client whose Facebook is ready.
    ClientSNSInterface::Settings settings;
    settings.readFile = [](const char*) {
        return std::string(R"({"snsConfig":{"iPhone":{"Facebook":{}}}})");
    };
    ClientSNSInterface client(settings);
    // Marked ready by hand, so no initialization request is queued and the friends request sits at
    // index 0.
    client.setSNSInitialized(CLIENT_SNS_FACEBOOK);
    client.getFriends(CLIENT_SNS_FACEBOOK, 2, {"id"});
    ASSERT_EQ(client.queueSize(), 1u);
    const SNSRequestState& request = *client.queuedRequests()[0];
    // Integers are four bytes, low byte first: count 2, then tag 3 with the filter 2, then tag 2
    // with the list. The list is its element count 1, a two-byte length 2 and the letters "id".
    // Five integers, one length and two letters make 5*4 + 2 + 2 = 24.
    const std::vector<std::uint8_t> expected = {2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0,    0,
                                                2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0x69, 0x64};
    EXPECT_EQ(Bytes(request.m_params), expected);
    EXPECT_EQ(request.m_resultInt, 2);
    EXPECT_EQ(request.m_responseType, SNS_RESPONSE_LIST);
    EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_INACTIVE);
}

TEST(ParameterStream, EveryKindReadsBackInOrder) {
    // The empty list and the list of two empty texts must come back different, which works because
    // the element count is stored. Empty texts in the middle must not shift their neighbours.
    const std::vector<std::vector<std::string>> lists = {{"a", "", "c"}, {}, {"", ""}, {"only"}};
    for (const auto& list : lists) {
        SNSRequestState request = Request();
        // The count is whatever the caller passes and goes in first. It has to match the five
        // writes below.
        request.writeParamCount(5);
        ASSERT_TRUE(request.writeStringParam("héllo"));
        ASSERT_TRUE(request.writeStringArrayParam(list));
        request.writeIntParam(-7);
        request.writeBoolParam(true);
        ASSERT_TRUE(request.writeStringParam(""));
        // Read twice: the count starts again at the beginning.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(request.getParamCount(), 5);
            // A type tag stands before each value, so getParamType has to be called before each
            // getter; otherwise the tag's bytes would be read as the value.
            EXPECT_EQ(request.getParamType(), SNS_PARAM_STRING);
            EXPECT_EQ(request.getStringParam(), "héllo");
            EXPECT_EQ(request.getParamType(), SNS_PARAM_STRING_LIST);
            EXPECT_EQ(request.getStringArrayParam(), list);
            EXPECT_EQ(request.getParamType(), SNS_PARAM_INT);
            EXPECT_EQ(request.getIntParam(), -7);
            EXPECT_EQ(request.getParamType(), SNS_PARAM_BOOL);
            EXPECT_TRUE(request.getBoolParam());
            EXPECT_EQ(request.getParamType(), SNS_PARAM_STRING);
            EXPECT_EQ(request.getStringParam(), "");
            // Past the parameters: zeros and empty texts.
            EXPECT_EQ(request.getParamType(), 0);
            // A missing integer or flag looks just like a stored 0 or false, so a reader has to
            // stop by the count and not by the values.
            EXPECT_EQ(request.getIntParam(), 0);
            EXPECT_FALSE(request.getBoolParam());
            EXPECT_EQ(request.getStringParam(), "");
            EXPECT_TRUE(request.getStringArrayParam().empty());
        }
    }
}

TEST(ParameterStream, NoParametersWritesNothing) {
    SNSRequestState request = Request(SNS_REQUEST_TYPE_UID);
    EXPECT_EQ(request.m_params.getSize(), 0u);
    // The count of an empty stream reads as 0, so a handler may ask for it even when nothing was
    // written.
    EXPECT_EQ(request.getParamCount(), 0);
    EXPECT_EQ(request.getStringParam(), "");
}

TEST(ParameterStream, TextsOverTheLengthFieldAreRefused) {
    // A text's length is stored in two bytes, so 65535 is the largest that fits; 65536 would wrap
    // to 0.
    const std::string longest(65535, 'x');
    const std::string tooLong(65536, 'x');
    SNSRequestState request = Request();
    EXPECT_TRUE(request.writeStringParam(longest));
    EXPECT_FALSE(request.paramRefused());
    const std::uint32_t size = request.m_params.getSize();
    EXPECT_FALSE(request.writeStringParam(tooLong));
    // The first element would fit, yet the whole list is refused before anything is written.
    // Otherwise a tag and a count would stay in the stream without their elements.
    EXPECT_FALSE(request.writeStringArrayParam({"a", tooLong}));
    EXPECT_TRUE(request.paramRefused());
    EXPECT_EQ(request.m_params.getSize(), size) << "a refused text writes nothing";
    // Rewound by hand because no count was written here: getParamCount would take the text's type
    // tag for the count. The getParamType call then steps over that tag.
    request.m_params.seek(0, 0);
    request.getParamType();
    EXPECT_EQ(request.getStringParam(), longest);

    CDynamicMemoryStream stream;
    EXPECT_EQ(stream.writeString(tooLong), 0u);
    EXPECT_EQ(stream.getSize(), 0u);
}

TEST(ParameterStream, AStringOverTheLimitFailsItsRequest) {
    ClientSNSInterface::Settings settings;
    settings.readFile = [](const char*) { return std::string(R"({"snsConfig":{"iPhone":{"Test":{}}}})"); };
    ClientSNSInterface client(settings);
    client.setSNSInitialized(CLIENT_SNS_TEST);
    ClientSNSInterface::WallPost post;
    post.caption = std::string(65536, 'c');
    client.postMessageToWall(CLIENT_SNS_TEST, post);
    // The refused caption doesn't drop the request. It stays queued, so the caller gets the error
    // the same way as any other answer.
    ASSERT_EQ(client.queueSize(), 1u);
    ASSERT_TRUE(client.update());
    const SNSRequestState* request = client.getCurrentActiveRequestState();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(request->m_responseType, SNS_RESPONSE_STRING);
    EXPECT_EQ(request->m_resultString,
              "ERROR: A text parameter of SNS_REQUEST_TYPE_POST_TO_WALL is longer than 65535 bytes!\n");
    // A failed request counts as done and can be removed, so it doesn't hold up those queued
    // behind it.
    EXPECT_TRUE(client.removeCurrentRequestIfDone());
    EXPECT_EQ(client.queueSize(), 0u);
}

TEST(MemoryStream, GrowsToPowersOfTwo) {
    // The capacities match the smallest power of two that is at least twice the needed size, taken
    // only when a write doesn't fit. For {4, 4, 2}, the first write gives 8, the second fills it
    // exactly, and the third needs 10, so 20 rounds up to 32. For {2, 1}, the capacity 4 already
    // holds the third byte. A write of nothing allocates nothing.
    const struct {
        std::vector<std::uint32_t> writes;
        std::uint32_t capacity;
    } cases[] = {{{1}, 2}, {{4}, 8}, {{9}, 32}, {{4, 4, 2}, 32}, {{2, 1}, 4}, {{0}, 0}};
    for (const auto& c : cases) {
        CDynamicMemoryStream stream;
        std::uint32_t total = 0;
        for (const std::uint32_t n : c.writes) {
            const std::vector<std::uint8_t> bytes(n, 0xAB);
            EXPECT_EQ(stream.write(bytes.data(), n), n);
            total += n;
        }
        EXPECT_EQ(stream.getCapacity(), c.capacity) << c.writes.size() << " writes, first " << c.writes[0];
        EXPECT_EQ(stream.getSize(), total);
        EXPECT_EQ(Bytes(stream), std::vector<std::uint8_t>(total, 0xAB));
    }
}

TEST(MemoryStream, ReadsRunToTheCapacityAndNoFurther) {
    CDynamicMemoryStream stream;
    const std::uint8_t five[5] = {1, 2, 3, 4, 5};
    stream.write(five, 5);  // capacity 16
    ASSERT_EQ(stream.getCapacity(), 16u);
    stream.seek(0, 3);
    std::uint8_t out[40];
    // The filler differs from both the data and zero, so bytes that read leaves alone can be told
    // from zeros it copied.
    std::fill(std::begin(out), std::end(out), 0xEE);
    // From position 3 to the capacity 16 there are 13 bytes: the written 4 and 5, then eleven
    // zeros.
    EXPECT_EQ(stream.read(out, 40), 13u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 0) << "past the length reads zero";
    EXPECT_EQ(out[12], 0);
    EXPECT_EQ(out[13], 0xEE) << "nothing beyond the buffer";
    EXPECT_EQ(stream.read(out, 1), 0u);

    // A string whose length runs past the buffer is padded, never overread.
    CDynamicMemoryStream cut;
    const std::uint8_t head[3] = {0xFF, 0x00, 'a'};
    cut.write(head, 3);  // capacity 8: length 255, five bytes there
    cut.seek(0, 0);
    std::string text;
    // Eight bytes are consumed, two for the length and six up to the capacity. The text still gets
    // its announced 255 characters, the rest filled with zeros.
    EXPECT_EQ(cut.readString(text), 8u);
    ASSERT_EQ(text.size(), 255u);
    EXPECT_EQ(text[0], 'a');
    EXPECT_EQ(text[254], '\0');
    EXPECT_EQ(cut.readString(text), 0u);
    EXPECT_EQ(text.size(), 255u) << "unchanged at the end";

    // Writing after a seek past the capacity still gets its bytes.
    CDynamicMemoryStream far;
    far.seek(0, 100);
    EXPECT_EQ(far.write(five, 5), 5u);
    EXPECT_GE(far.getCapacity(), 105u);
    // The length runs to the end of the write, 100 + 5, so the skipped gap counts as content.
    EXPECT_EQ(far.getSize(), 105u);
}

TEST(MemoryStream, CopiesStartAtZeroWithTheirOwnBytes) {
    CDynamicMemoryStream source;
    source.writeString("picture");
    // Two length bytes and seven letters. The source stands at its end, while the copy can be read
    // at once without a seek.
    ASSERT_EQ(source.tell(), 9u);
    CDynamicMemoryStream copy(source);
    EXPECT_EQ(copy.tell(), 0u);
    EXPECT_EQ(copy.getSize(), source.getSize());
    EXPECT_EQ(copy.getCapacity(), source.getCapacity());
    EXPECT_NE(copy.getBuffer(), source.getBuffer());
    std::string text;
    copy.readString(text);
    EXPECT_EQ(text, "picture");
    CDynamicMemoryStream& alias = copy;
    // Self-assignment through a reference: an operator that released its buffer before copying
    // would lose the bytes here.
    copy = alias;
    EXPECT_EQ(Bytes(copy), Bytes(source));
    CDynamicMemoryStream empty;
    // Assigning an empty stream gives up the old buffer too, not just the length.
    copy = empty;
    EXPECT_EQ(copy.getBuffer(), nullptr);
    EXPECT_EQ(copy.getCapacity(), 0u);
    // A stream built from given bytes takes exactly their size as capacity, with no rounding up.
    const CDynamicMemoryStream fixed("abc", 3);
    EXPECT_EQ(fixed.getSize(), 3u);
    EXPECT_EQ(fixed.getCapacity(), 3u);
    // With a null source the size is only reserved: capacity 4, length 0.
    const CDynamicMemoryStream zeros(nullptr, 4);
    EXPECT_EQ(zeros.getSize(), 0u);
    EXPECT_EQ(zeros.getCapacity(), 4u);
}

TEST(UserData, ValuesFirstNamesAndPictureCopies) {
    // The first name is everything before the first space and nothing is trimmed, so " Ada" gives
    // an empty first name while "Ada  King" still gives "Ada".
    const struct {
        const char* name;  // null: no "name" field
        const char* first;
    } names[] = {
        {"Ada Lovelace King", "Ada"}, {"Ada", "Ada"}, {nullptr, ""}, {"", ""}, {"   ", ""}, {" Ada", ""},
        {"Ada  King", "Ada"}};
    for (const auto& c : names) {
        SNSUserData::Fields fields = {{"id", "7"}};
        if (c.name != nullptr) fields["name"] = c.name;
        const SNSUserData user(fields);
        EXPECT_EQ(user.getFirstName(), c.first) << (c.name == nullptr ? "(none)" : c.name);
        EXPECT_EQ(user.getValue("missing"), "");
        EXPECT_EQ(user.fields().count("missing"), 0u) << "a lookup adds nothing";
        EXPECT_EQ(user.getValue("id"), "7");
    }

    SNSUserData plain(SNSUserData::Fields{{"id", "1"}});
    EXPECT_FALSE(plain.hasData());
    const std::uint8_t png[4] = {0x89, 'P', 'N', 'G'};
    const CDynamicMemoryStream picture(png, 4);
    plain.setData(picture);
    EXPECT_FALSE(plain.hasData()) << "setData leaves the flag";
    // The bytes are there although hasData answers false: the flag comes from the constructor that
    // takes a picture.
    EXPECT_EQ(plain.data().getSize(), 4u);

    SNSUserData withPicture(SNSUserData::Fields{{"id", "2"}}, picture);
    EXPECT_TRUE(withPicture.hasData());
    SNSUserData copy = withPicture;
    EXPECT_NE(copy.data().getBuffer(), withPicture.data().getBuffer());
    // Replaced after the copy was made, with other bytes and another length, so a shared buffer
    // would show up in the copy.
    withPicture.setData(CDynamicMemoryStream("zz", 2));
    EXPECT_EQ(Bytes(copy.data()), std::vector<std::uint8_t>(png, png + 4)) << "the copy keeps its own bytes";
    EXPECT_TRUE(copy.hasData());
}

TEST(DisplayTexts, NamesOfNetworksAndTypes) {
    // Some real networks have an empty name, just like the unknown number 99, so an empty answer
    // doesn't prove that a number is invalid.
    EXPECT_EQ(NetworkDisplayName(CLIENT_SNS_TEST), "");
    EXPECT_EQ(NetworkDisplayName(CLIENT_SNS_EMAIL_PHONEBOOK), "");
    EXPECT_EQ(NetworkDisplayName(CLIENT_SNS_FACEBOOK), "CLIENT_SNS_FACEBOOK");
    EXPECT_EQ(NetworkDisplayName(99), "");
    EXPECT_EQ(RequestTypeDisplayText(0), "Request Queue Empty");
    // Some texts use spaces and others underscores, so they can't be derived from the constants'
    // names by one rule. The numbers also have gaps: 50 has no text, though 56 does.
    EXPECT_EQ(RequestTypeDisplayText(5), "SNS REQUEST TYPE FRIENDS DATA");
    EXPECT_EQ(RequestTypeDisplayText(50), "");
    EXPECT_EQ(RequestTypeDisplayText(56), "SNS_REQUEST_TYPE_NUMBER_OF_MATCHES");
    EXPECT_EQ(RequestTypeDisplayText(-1), "");
}

}  // namespace
}  // namespace sociallib
