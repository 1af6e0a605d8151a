// The two phone-book networks through the client interface: the address
// book handed by the test, the composers' results scripted, the outbox in a
// fresh folder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/phonebook/PhonebookSNSWrapper.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using platform::AddressBookOpen;
using platform::ComposeResult;
using platform::Contact;
using namespace sociallib;

// Names both phone-book networks with empty settings. The readFile callbacks return it whatever
// path they are asked for.
constexpr const char* kConfig = R"({"snsConfig":{"iPhone":{"EmailPhonebook":{},"NumberPhonebook":{}}}})";

// A missing name is nullopt, which differs from an empty one. The values are passed in the order
// of Contact's fields, and phones may be left out by the e-mail tests.
Contact Person(std::optional<std::string> first, std::optional<std::string> last,
               std::vector<std::string> emails, std::vector<std::string> phones = {}) {
    return {std::move(first), std::move(last), std::move(emails), std::move(phones)};
}

// The callbacks installed by Make hold a pointer to the fixture and read people, opens and result
// when they are called. A test can therefore change these after Make, and the next request sees
// the new values. Make has to come first, then Init for the network, then the requests.
class PhonebookTest : public ::testing::Test {
protected:
    // A device whose address book is `people` (or does not open), whose
    // composer answers `result` (no presenter: none) and keeps an outbox.
    void Make(bool withPresenter = true) {
        // The path stays the same for the whole test, so a second Make continues with the outbox
        // the first one left.
        outbox = folder.Path() + "/outbox.json";
        platform::MessageComposer::Settings composer;
        if (withPresenter) {
            composer.presenter = [this](const platform::ComposedMessage& message) {
                // Recorded before answering, so presented also shows whether a send got as far as
                // the composer at all.
                presented.push_back(message);
                return result;
            };
        }
        composer.outboxPath = outbox;
        PhonebookSettings phonebook;
        // Hands over the current list even when opens reports a failure; the code under test has
        // to go by the returned status.
        phonebook.addressBook = [this](std::vector<Contact>& read) {
            read = people;
            return opens;
        };
        phonebook.composer = std::make_shared<platform::MessageComposer>(composer);
        ClientSNSInterface::Settings settings;
        settings.readFile = [](const char*) { return std::string(kConfig); };
        settings.device.canSendMail = [] { return true; };
        settings.device.canSendText = [] { return true; };
        // The settings are captured by value because they are local to Make, while the client
        // keeps the factory in its own settings.
        settings.makeAdapter = [this, phonebook](int network) -> std::unique_ptr<SNSWrapperBase> {
            if (network == CLIENT_SNS_EMAIL_PHONEBOOK) {
                auto made = std::make_unique<EmailPhonebookSNSWrapper>(phonebook);
                // The client owns the adapter; this plain pointer is only for looking inside. It
                // is valid until the next Make replaces the client.
                email = made.get();
                return made;
            }
            if (network == CLIENT_SNS_NUMBER_PHONEBOOK) {
                auto made = std::make_unique<NumberPhonebookSNSWrapper>(phonebook);
                number = made.get();
                return made;
            }
            return nullptr;
        };
        // The factory runs inside this constructor, which is why both pointers can be checked
        // right after it.
        social = std::make_unique<ClientSNSInterface>(std::move(settings));
        ASSERT_NE(email, nullptr);
        ASSERT_NE(number, nullptr);
    }
    // Runs the front request to its end (a few updates at most) and hands it back.
    SNSRequestState Finish() {
        // update() returns true once the front request has finished. The limit turns a request
        // that never ends into a failed check instead of a hang.
        for (int i = 0; i < 5 && !social->update(); ++i) {
        }
        SNSRequestState* done = social->getCurrentActiveRequestState();
        EXPECT_TRUE(done != nullptr && done->isFinished());
        // Copied before the removal, because the pointer refers to the request that is about to
        // leave the queue.
        SNSRequestState copy = *done;
        social->removeCurrentRequestIfDone();
        return copy;
    }
    // Queues the network's initialization and runs it to the end, so the queue is empty again for
    // the test's own request.
    SNSRequestState Init(int network) {
        social->initSNS(network);
        return Finish();
    }
    SNSRequestState Send(int network, const std::vector<std::string>& to, const std::string& subject = "Hi",
                         bool html = false) {
        social->sendMessageTo(network, "Come to my town", to, subject, html, 0);
        return Finish();
    }

    kesto_test::TempDir folder;
    std::string outbox;
    std::vector<Contact> people;
    AddressBookOpen opens = AddressBookOpen::kOpen;
    ComposeResult result = ComposeResult::kSent;
    std::vector<platform::ComposedMessage> presented;
    // Declared after the state its callbacks use, so it is destroyed before them.
    std::unique_ptr<ClientSNSInterface> social;
    PhonebookSNSWrapper* email = nullptr;
    PhonebookSNSWrapper* number = nullptr;
};

TEST_F(PhonebookTest, NamesAreUniqueWithinAReading) {
    // A contact's name is first and last joined by a space, or its first address when both are
    // missing, so y@c is also called "x@c". A name already taken by an earlier contact gets a
    // number: the three Jo Smiths become "Jo Smith", "Jo Smith(2)" and "Jo Smith(3)". The contact
    // really named "x@c" meets the name borrowed from an address and becomes "x@c(2)".
    people = {Person("Anna", std::nullopt, {"anna@a"}), Person(std::nullopt, "Anna", {"anna@b"}),
              Person(std::nullopt, std::nullopt, {"x@c", "y@c"}),
              Person(std::nullopt, std::nullopt, {"x@c@"}), Person("x@c", std::nullopt, {"named@c"}),
              Person("Jo", "Smith", {"jo1@s"}), Person("Jo", "Smith", {"jo2@s"}),
              Person("Jo", "Smith", {"jo3@s"}),
              // Its only value lacks the at sign: skipped, taking no name.
              Person("Bo", std::nullopt, {"bo-at-home"}), Person("Bo", std::nullopt, {"bo@home"}),
              // One address on two contacts: the later one's name.
              Person("First", std::nullopt, {"shared@x"}), Person("Second", std::nullopt, {"shared@x"})};
    Make();
    const SNSRequestState init = Init(CLIENT_SNS_EMAIL_PHONEBOOK);
    EXPECT_EQ(init.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_TRUE(social->isSNSInitialized(CLIENT_SNS_EMAIL_PHONEBOOK));
    const std::map<std::string, std::string> expected{
        {"anna@a", "Anna"},       {"anna@b", "Anna(2)"}, {"x@c", "x@c"},        {"y@c", "x@c"},
        {"x@c@", "x@c@"},         {"named@c", "x@c(2)"}, {"jo1@s", "Jo Smith"}, {"jo2@s", "Jo Smith(2)"},
        {"jo3@s", "Jo Smith(3)"}, {"bo@home", "Bo"},     {"shared@x", "Second"}};
    // The whole map is compared, so an entry for the value without an at sign would fail the test
    // as well.
    EXPECT_EQ(email->Platform()->NameMap(), expected);
}

TEST_F(PhonebookTest, FriendsFilterTheListedIdsInByteOrder) {
    // The address amy@x is on two contacts but must be listed once. Amy@x differs only in case and
    // is an id of its own; it sorts first because capitals have lower byte values.
    people = {Person("Zed", std::nullopt, {"zed@x"}), Person("Amy", std::nullopt, {"amy@x", "Amy@x"}),
              Person("Dup", std::nullopt, {"amy@x"})};
    Make();
    Init(CLIENT_SNS_EMAIL_PHONEBOOK);
    struct Case {
        int filter;
        std::vector<std::string> answer;
    };
    // Filter 0 keeps the listed ids that are in the book, 1 keeps the others, and 2 keeps them
    // all; 7 behaves like 2. The unknown nobody@x is in no answer.
    for (const Case& c : {Case{0, {"zed@x"}}, Case{1, {"Amy@x", "amy@x"}},
                          Case{2, {"Amy@x", "amy@x", "zed@x"}}, Case{7, {"Amy@x", "amy@x", "zed@x"}}}) {
        social->getFriends(CLIENT_SNS_EMAIL_PHONEBOOK, c.filter, {"zed@x", "nobody@x"});
        const SNSRequestState done = Finish();
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << c.filter;
        EXPECT_EQ(done.m_resultList, c.answer) << c.filter;
    }
}

TEST_F(PhonebookTest, AnAddressBookThatDoesNotOpenAnswersEmptyWithItsText) {
    struct Case {
        AddressBookOpen opens;
        int network;
        const char* text;
    };
    for (const Case& c : {Case{AddressBookOpen::kNotOpened, CLIENT_SNS_EMAIL_PHONEBOOK,
                               "Email Phonebook iOS SNS Error: Phonebook didn't load!"},
                          Case{AddressBookOpen::kNoPeople, CLIENT_SNS_NUMBER_PHONEBOOK,
                               "Number Phonebook iOS SNS Error: Phonebook seems empty!"},
                          Case{AddressBookOpen::kOpen, CLIENT_SNS_EMAIL_PHONEBOOK, ""}}) {
        people = {};
        // The book opens during initialization and fails only afterwards, so the failure has to
        // come from the reading that getFriends makes.
        opens = AddressBookOpen::kOpen;
        Make();
        Init(c.network);
        opens = c.opens;
        social->getFriends(c.network, 2, {});
        const SNSRequestState done = Finish();
        // A book that can't be read still ends in success with an empty list, so only the text
        // tells it from a book without contacts. The third case, which opens with nobody in it,
        // has no text.
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS);
        EXPECT_TRUE(done.m_resultList.empty());
        EXPECT_EQ(done.m_resultString, c.text);
        EXPECT_EQ(done.m_responseType, c.text[0] == 0 ? SNS_RESPONSE_LIST : 1);
    }
}

TEST_F(PhonebookTest, UserDataAndNamesKeepKnownIdsOnce) {
    people = {Person("Amy", "Lee", {"amy@x"}, {"+1 555"})};
    Make();
    Init(CLIENT_SNS_EMAIL_PHONEBOOK);
    // The repeated id gives one record, and the unknown one is left out without an error.
    social->getUserData(CLIENT_SNS_EMAIL_PHONEBOOK, {"amy@x", "amy@x", "zed@x"}, true);
    const SNSRequestState data = Finish();
    EXPECT_EQ(data.m_state, SNS_REQUEST_STATE_SUCCESS);
    ASSERT_EQ(data.m_userData.size(), 1u);
    const SNSUserData& amy = data.m_userData.at("amy@x");
    EXPECT_EQ(amy.fields(), (SNSUserData::Fields{{"id", "amy@x"}, {"name", "Amy Lee"}}));
    EXPECT_FALSE(amy.hasData());
    Init(CLIENT_SNS_NUMBER_PHONEBOOK);
    // Each network knows only its own kind of id: the number is found, the e-mail address of the
    // same contact is not. The number keeps its blank as a key.
    social->getUserNames(CLIENT_SNS_NUMBER_PHONEBOOK, {"+1 555", "amy@x"});
    const SNSRequestState names = Finish();
    EXPECT_EQ(names.m_userNames, (std::map<std::string, std::string>{{"+1 555", "Amy Lee"}}));
}

TEST_F(PhonebookTest, ComposerResultsEndTheSend) {
    struct Case {
        int network;
        ComposeResult result;
        int state;
        const char* text;
    };
    // Only the mail composer is tried with kSaved, which ends as an error with the unhandled-case
    // text. Each error text ends in a line break, which is part of the comparison.
    const Case cases[] = {
        {CLIENT_SNS_EMAIL_PHONEBOOK, ComposeResult::kSent, SNS_REQUEST_STATE_SUCCESS, ""},
        {CLIENT_SNS_EMAIL_PHONEBOOK, ComposeResult::kCancelled, SNS_REQUEST_STATE_ERROR,
         "EmailPhonebook iOS SNS Error: User cancelled sending!\n"},
        {CLIENT_SNS_EMAIL_PHONEBOOK, ComposeResult::kFailed, SNS_REQUEST_STATE_ERROR,
         "EmailPhonebook iOS SNS Error: Sending message Failed!\n"},
        {CLIENT_SNS_EMAIL_PHONEBOOK, ComposeResult::kSaved, SNS_REQUEST_STATE_ERROR,
         "EmailPhonebook iOS SNS Error: UNHANDLED CASE FOR mailComposeController!\n"},
        {CLIENT_SNS_NUMBER_PHONEBOOK, ComposeResult::kSent, SNS_REQUEST_STATE_SUCCESS, ""},
        {CLIENT_SNS_NUMBER_PHONEBOOK, ComposeResult::kCancelled, SNS_REQUEST_STATE_ERROR,
         "NumberPhonebook iOS SNS Error: User cancelled sending!\n"},
        {CLIENT_SNS_NUMBER_PHONEBOOK, ComposeResult::kFailed, SNS_REQUEST_STATE_ERROR,
         "NumberPhonebook iOS SNS Error: Sending message Failed!\n"},
    };
    for (const Case& c : cases) {
        // A new client for each case starts the window count at zero again.
        Make();
        Init(c.network);
        result = c.result;
        presented.clear();
        // The outbox outlives the clients, so only the growth is checked: the first kSent takes it
        // from 0 to 1, the second from 1 to 2, and the other results add nothing.
        const std::size_t kept = platform::ReadOutbox(outbox).size();
        const SNSRequestState done = Send(c.network, {"(12) 3-45 6"});
        EXPECT_EQ(done.m_state, c.state) << c.text;
        EXPECT_EQ(done.m_resultString, c.text);
        // Set for cancelled and failed sends too: it tells that the composer was shown, not that
        // the message went out.
        EXPECT_TRUE(done.m_dialogShown);
        ASSERT_EQ(presented.size(), 1u);
        // The number book sends to the number without blanks and parentheses.
        EXPECT_EQ(presented[0].recipients[0],
                  c.network == CLIENT_SNS_EMAIL_PHONEBOOK ? "(12) 3-45 6" : "123-456");
        // A text message has no subject, so the "Hi" passed by Send is dropped for the number
        // book.
        EXPECT_EQ(presented[0].subject, c.network == CLIENT_SNS_EMAIL_PHONEBOOK ? "Hi" : "");
        PhonebookSNSWrapper* adapter = c.network == CLIENT_SNS_EMAIL_PHONEBOOK ? email : number;
        EXPECT_FALSE(adapter->Platform()->IsShowing());
        // Only the mail composer raises a window of its own; the text composer is presented
        // without one. Either way nothing may be left showing after the result.
        EXPECT_EQ(adapter->Platform()->WindowsShown(), c.network == CLIENT_SNS_EMAIL_PHONEBOOK ? 1 : 0);
        EXPECT_EQ(platform::ReadOutbox(outbox).size(), kept + (c.result == ComposeResult::kSent ? 1u : 0u));
    }
}

TEST_F(PhonebookTest, SendsThatCannotBePresentedFail) {
    Make();
    Init(CLIENT_SNS_NUMBER_PHONEBOOK);
    // The flag alone makes this fail: the presenter would have answered kSent, but it is never
    // called.
    const SNSRequestState html = Send(CLIENT_SNS_NUMBER_PHONEBOOK, {"1"}, "", true);
    EXPECT_EQ(html.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_NE(html.m_resultString.find("doesn't support the isHtml flag"), std::string::npos)
        << html.m_resultString;
    EXPECT_TRUE(presented.empty());

    for (const int network : {CLIENT_SNS_EMAIL_PHONEBOOK, CLIENT_SNS_NUMBER_PHONEBOOK}) {
        // Without a presenter there is nothing to show the composer on. The send must end with an
        // error instead of waiting for a result that can't come.
        Make(false);
        Init(network);
        const SNSRequestState done = Send(network, {"a@b"});
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_ERROR);
        EXPECT_EQ(done.m_resultString, PhonebookiOSOVSocialLib::kNoViewText);
        EXPECT_FALSE((network == CLIENT_SNS_EMAIL_PHONEBOOK ? email : number)->Platform()->IsShowing());
        EXPECT_TRUE(platform::ReadOutbox(outbox).empty());
    }
}

TEST_F(PhonebookTest, ShowAndHideTwiceRaiseOneWindow) {
    Make();
    Init(CLIENT_SNS_EMAIL_PHONEBOOK);
    PhonebookiOSOVSocialLib& window = *email->Platform();
    window.show();
    window.show();
    EXPECT_TRUE(window.IsShowing());
    // WindowsShown counts how often a window was raised, not how many are visible, so it is still
    // 1 after hiding.
    EXPECT_EQ(window.WindowsShown(), 1);
    window.hide();
    window.hide();
    EXPECT_FALSE(window.IsShowing());
    EXPECT_EQ(window.WindowsShown(), 1);
}

TEST_F(PhonebookTest, TheOutboxKeepsTheSubjectsBytes) {
    Make();
    Init(CLIENT_SNS_EMAIL_PHONEBOOK);
    // A hex escape runs on as long as hex digits follow. Here a "t" or a blank ends each one; a
    // letter from a to f in that place would be taken into the escape.
    const std::string subject = "\xC3\x89t\xC3\xA9 \xC3\xA0 Larkhollow";  // "Été à Larkhollow"
    ASSERT_EQ(Send(CLIENT_SNS_EMAIL_PHONEBOOK, {"amy@x"}, subject, true).m_state, SNS_REQUEST_STATE_SUCCESS);
    // Read as raw bytes, because the check below is about what is in the file and not about what a
    // parser makes of it.
    std::ifstream file(outbox, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("\"subject\" : \"" + subject + "\""), std::string::npos) << bytes;
    const std::vector<platform::ComposedMessage> kept = platform::ReadOutbox(outbox);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].mail);
    EXPECT_TRUE(kept[0].html);
    EXPECT_EQ(kept[0].recipients, std::vector<std::string>{"amy@x"});
    EXPECT_EQ(kept[0].body, "Come to my town");
}

// The adapter table's rows with the program's settings: an invitation by
// text message lands in the outbox.
TEST(PhonebookProgram, AnInvitationByTextLandsInTheOutbox) {
    kesto_test::TempDir folder;
    platform::MessageComposer::Settings composer;
    composer.presenter = [](const platform::ComposedMessage&) { return ComposeResult::kSent; };
    composer.outboxPath = folder / "outbox.json";
    PhonebookSettings phonebooks;
    phonebooks.addressBook = [](std::vector<Contact>& people) {
        people = {Person("Amy", std::nullopt, {}, {"+44 (20) 7946"})};
        return AddressBookOpen::kOpen;
    };
    phonebooks.composer = std::make_shared<platform::MessageComposer>(composer);
    // These settings are shared by the whole program. They have to be in place before the client
    // is built, since no makeAdapter is given and the adapter table creates the adapters from
    // them.
    SetPhonebookSettings(phonebooks);
    ClientSNSInterface::Settings settings;
    settings.readFile = [](const char*) { return std::string(kConfig); };
    settings.device.canSendMail = &emailPhonebookCanSendMail;
    settings.device.canSendText = &numberPhonebookCanSendText;
    ClientSNSInterface social(std::move(settings));
    // Cleared as soon as the client exists. The adapters go on with what they took at
    // construction, as the send below shows, and later tests don't inherit this composer.
    SetPhonebookSettings({});
    ASSERT_TRUE(social.hasAdapter(CLIENT_SNS_EMAIL_PHONEBOOK));
    ASSERT_TRUE(social.hasAdapter(CLIENT_SNS_NUMBER_PHONEBOOK));
    // Asks the shared settings, which are empty by now, so the answer is no even though the
    // adapter exists.
    EXPECT_FALSE(emailPhonebookCanSendMail());
    social.initSNS(CLIENT_SNS_NUMBER_PHONEBOOK);
    for (int i = 0; i < 3 && !social.update(); ++i) {
    }
    ASSERT_TRUE(social.removeCurrentRequestIfDone());
    // Filter 2 with no listed ids asks for the whole book.
    social.getFriends(CLIENT_SNS_NUMBER_PHONEBOOK, 2, {});
    for (int i = 0; i < 3 && !social.update(); ++i) {
    }
    // The id is the number as written in the contact, blanks and parentheses included. It is
    // cleaned only when sending, where "+44 (20) 7946" becomes "+44207946" and keeps its plus
    // sign.
    ASSERT_EQ(social.getCurrentActiveRequestState()->m_resultList, std::vector<std::string>{"+44 (20) 7946"});
    social.removeCurrentRequestIfDone();
    social.sendMessageTo(CLIENT_SNS_NUMBER_PHONEBOOK, "Join my town", {"+44 (20) 7946"}, "", false, 0);
    for (int i = 0; i < 3 && !social.update(); ++i) {
    }
    EXPECT_EQ(social.getCurrentActiveRequestState()->m_state, SNS_REQUEST_STATE_SUCCESS);
    const std::vector<platform::ComposedMessage> kept = platform::ReadOutbox(folder / "outbox.json");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].mail);
    EXPECT_EQ(kept[0].recipients, std::vector<std::string>{"+44207946"});
    EXPECT_EQ(kept[0].body, "Join my town");
}

TEST(AddressBookFile, ReadsContactsJson) {
    std::vector<Contact> people;
    // Entries of the wrong type are skipped one by one: the 3 among the addresses and the 7 among
    // the people. The rest of the file still counts, so two contacts remain.
    EXPECT_EQ(platform::ReadAddressBook("{\"people\":[{\"first_name\":\"Amy\",\"emails\":[\"a@x\",3],"
                                        "\"phones\":[\"1\"]},7,{\"last_name\":\"Lee\"}]}",
                                        people),
              AddressBookOpen::kOpen);
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].firstName, "Amy");
    EXPECT_FALSE(people[0].lastName.has_value());
    EXPECT_EQ(people[0].emails, std::vector<std::string>{"a@x"});
    EXPECT_EQ(people[1].lastName, "Lee");
    // Text that breaks off can't be parsed and counts as not opened, while valid JSON without a
    // list of people is reported as having none.
    EXPECT_EQ(platform::ReadAddressBook("{\"people\":", people), AddressBookOpen::kNotOpened);
    EXPECT_EQ(platform::ReadAddressBook("[]", people), AddressBookOpen::kNoPeople);
    kesto_test::TempDir folder;
    // Nothing has put a contacts file in this fresh folder. That counts as an open book with no
    // contacts, not as a failure.
    EXPECT_EQ(platform::OpenAddressBook(folder.Path() + "/contacts.json", people), AddressBookOpen::kOpen);
    EXPECT_TRUE(people.empty());
}

}  // namespace
