// The address-book picker's model: filing, search, ticks and the search
// bar's states.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/ovlive2/screens/ContactPicker.h"
#include "platform/social/AddressBook.h"

namespace ovlive2_test {
namespace {

using ovlive2::ContactPicker;
using platform::Contact;

Contact Person(std::optional<std::string> first, std::optional<std::string> last = std::nullopt) {
    Contact c;
    c.firstName = std::move(first);
    c.lastName = std::move(last);
    return c;
}

std::vector<std::string> SectionNames(const ContactPicker& picker, int section) {
    std::vector<std::string> names;
    for (std::size_t row = 0; row < picker.Rows(section); ++row) {
        names.push_back(ContactPicker::DisplayName(picker.Person(picker.PersonAt(section, row))));
    }
    return names;
}

TEST(ContactPicker, DisplayNamesAndFolding) {
    EXPECT_EQ(ContactPicker::DisplayName(Person("Ann", "Lee")), "Ann Lee");
    EXPECT_EQ(ContactPicker::DisplayName(Person("Ann")), "Ann ");
    EXPECT_EQ(ContactPicker::DisplayName(Person(std::nullopt, "Lee")), "Lee");
    EXPECT_EQ(ContactPicker::DisplayName(Person(std::nullopt)), "No Name");

    const std::pair<const char*, const char*> folds[] = {
        {"\xC3\x89mile", "emile"},   // precomposed accent
        {"E\xCC\x81mile", "emile"},  // combining accent
        {"\xC3\x85ngstr\xC3\xB6m", "angstrom"},
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "lodz"},  // Latin Extended-A
        {"\xCE\xA9mega", "\xCE\xA9mega"},          // another script is kept
        {"a\xC3", "a\xC3"},                        // a cut sequence is kept
        {"\xC3\x97x", "\xC3\x97x"},                // the multiplication sign is no letter
    };
    for (const auto& [text, folded] : folds) EXPECT_EQ(ovlive2::FoldedForSearch(text), folded) << text;
}

TEST(ContactPicker, FilesEveryPersonOnceWhateverTheBookOrder) {
    // Names starting with digits or symbols first, as a book may order them.
    const ContactPicker picker({Person("1Direction"), Person("#hash"), Person("Anna"), Person("\xC3\x89mile"),
                                Person("bob"), Person("Zed"), Person(std::nullopt), Person("\xCE\xA9mega"),
                                Person("Eve"), Person("anna", "b")});
    ASSERT_EQ(picker.Sections(), 27);
    EXPECT_TRUE(picker.ShowsIndex());
    struct Expected {
        int section;
        std::vector<std::string> names;
    };
    const Expected expected[] = {
        {0, {"Anna ", "anna b"}}, {1, {"bob "}},  {4, {"\xC3\x89mile ", "Eve "}},
        {13, {"No Name"}},        {25, {"Zed "}}, {26, {"#hash ", "1Direction ", "\xCE\xA9mega "}},
    };
    std::size_t filed = 0;
    for (int section = 0; section < picker.Sections(); ++section) filed += picker.Rows(section);
    EXPECT_EQ(filed, 10u);
    for (const Expected& e : expected) {
        EXPECT_EQ(picker.SectionHeader(e.section),
                  e.section == 26 ? "#" : std::string(1, char('A' + e.section)));
        EXPECT_EQ(SectionNames(picker, e.section), e.names) << e.section;
    }
    EXPECT_EQ(picker.PersonAt(1, 1), static_cast<std::size_t>(-1));
    EXPECT_EQ(picker.Rows(27), 0u);
}

TEST(ContactPicker, SearchIgnoresCaseAndAccents) {
    ContactPicker picker({Person("\xC3\x89mile", "Roux"), Person("Ann", "Lee"), Person("Lea")});
    struct Case {
        const char* text;
        std::vector<std::size_t> found;  // in list order
    };
    const Case cases[] = {{"emile", {0}}, {"\xC3\x89MI", {0}}, {"LE", {0, 1, 2}},
                          {"lEa", {2}},   {"n l", {1}},        {"zz", {}}};
    picker.BeginEditing();
    for (const Case& c : cases) {
        picker.TextChanged(c.text);
        ASSERT_EQ(picker.Sections(), 1);
        EXPECT_FALSE(picker.ShowsIndex());
        EXPECT_EQ(picker.SectionHeader(0), "");
        std::vector<std::size_t> found;
        for (std::size_t row = 0; row < picker.Rows(0); ++row) found.push_back(picker.PersonAt(0, row));
        EXPECT_EQ(found, c.found) << c.text;
    }

    ContactPicker empty({});
    for (int section = 0; section < 27; ++section) EXPECT_EQ(empty.Rows(section), 0u);
    empty.TextChanged("a");
    EXPECT_EQ(empty.Rows(0), 0u);
}

TEST(ContactPicker, SearchBarStates) {
    ContactPicker picker({Person("Ann"), Person("Bob")});
    struct Step {
        const char* label;
        void (*act)(ContactPicker&);
        bool searching, selectable, overlay, scrolls;
        std::size_t flatRows;  // rows of the flat list while searching
    };
    const Step steps[] = {
        {"browsing", [](ContactPicker&) {}, false, true, false, true, 0},
        {"editing begun", [](ContactPicker& p) { p.BeginEditing(); }, true, false, true, false, 2},
        {"text typed", [](ContactPicker& p) { p.TextChanged("bo"); }, true, true, false, true, 1},
        {"text emptied", [](ContactPicker& p) { p.TextChanged(""); }, false, false, true, false, 0},
        {"overlay touched", [](ContactPicker& p) { p.CancelSearch(); }, false, true, false, true, 0},
        {"typed again", [](ContactPicker& p) { p.TextChanged("a"); }, true, true, false, true, 1},
        {"editing ended", [](ContactPicker& p) { p.EndEditing(); }, false, true, false, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        s.act(picker);
        EXPECT_EQ(picker.Searching(), s.searching);
        EXPECT_EQ(picker.RowsSelectable(), s.selectable);
        EXPECT_EQ(picker.OverlayShown(), s.overlay);
        EXPECT_EQ(picker.Scrolls(), s.scrolls);
        EXPECT_EQ(picker.Sections(), s.searching ? 1 : 27);
        if (s.searching) {
            EXPECT_EQ(picker.Rows(0), s.flatRows);
        }
    }
    EXPECT_EQ(picker.SearchText(), "a");
    picker.CancelSearch();
    EXPECT_EQ(picker.SearchText(), "");
}

TEST(ContactPicker, TicksSurviveTheSearchAndTheOverlayTicksNothing) {
    ContactPicker picker({Person("Cy"), Person("Ann"), Person("Bob")});
    ASSERT_TRUE(picker.Tick(2, 0));  // Cy
    ASSERT_TRUE(picker.Tick(0, 0));  // Ann
    EXPECT_EQ(picker.Selected(), (std::vector<std::size_t>{0, 1}));
    EXPECT_FALSE(picker.Tick(5, 0));

    picker.BeginEditing();  // the overlay lies over the list: no row is ticked
    EXPECT_FALSE(picker.Tick(0, 0));
    picker.CancelSearch();
    EXPECT_EQ(picker.Selected().size(), 2u);

    picker.BeginEditing();
    picker.TextChanged("bo");
    ASSERT_TRUE(picker.Tick(0, 0));  // Bob, from the flat list
    ASSERT_TRUE(picker.Tick(0, 0));  // and off again
    ASSERT_TRUE(picker.Tick(0, 0));
    picker.CancelSearch();
    EXPECT_TRUE(picker.IsTicked(picker.PersonAt(1, 0)));
    ASSERT_TRUE(picker.Tick(2, 0));  // Cy off
    const std::vector<Contact> chosen = picker.SelectedPeople();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].firstName, "Ann");
    EXPECT_EQ(chosen[1].firstName, "Bob");

    EXPECT_FLOAT_EQ(ContactPicker::CheckMarkX(true, true), 720.0f);
    EXPECT_FLOAT_EQ(ContactPicker::CheckMarkX(true, false), 980.0f);
    EXPECT_FLOAT_EQ(ContactPicker::CheckMarkX(false, true), 270.0f);
}

TEST(ContactPicker, BadBooksLeaveAWorkingPicker) {
    std::vector<Contact> unread;
    ASSERT_EQ(platform::ReadAddressBook("{\"people\": [", unread), platform::AddressBookOpen::kNotOpened);
    const ContactPicker none(unread);
    std::size_t rows = 0;
    for (int section = 0; section < 27; ++section) rows += none.Rows(section);
    EXPECT_EQ(rows, 0u);

    std::vector<Contact> many;
    for (int i = 0; i < 10000; ++i) many.push_back(Person("P" + std::to_string(i)));
    many.push_back(Person(std::string(1 << 20, 'q')));
    ContactPicker big(std::move(many));
    EXPECT_EQ(big.Rows(15), 10000u);
    EXPECT_EQ(big.Rows(16), 1u);
    big.TextChanged("p9999");
    ASSERT_EQ(big.Rows(0), 1u);
    EXPECT_TRUE(big.Tick(0, 0));
}

}  // namespace
}  // namespace ovlive2_test
