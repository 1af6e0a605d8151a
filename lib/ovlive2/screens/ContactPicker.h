#pragma once
// What the community's address-book picker shows and keeps: the people filed
// in 27 sections ("A" to "Z", then "#" for names not starting with a Latin
// letter) with a section index, the ticked people in the order they were
// ticked, and the search that narrows the list to the names holding the
// typed text. Filing and search ignore case and the accents of Latin
// letters. The people are sorted by their filing key before they are filed,
// so each lands in exactly one section whatever the book's order. The views
// (table, search bar, overlay) follow this model. Main thread.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/social/AddressBook.h"

namespace ovlive2 {

// The text folded for filing and search: ASCII letters in lower case, the
// Latin-1 and Latin Extended-A letters as their base letter, combining
// accents dropped, every other byte kept.
std::string FoldedForSearch(const std::string& text);

class ContactPicker {
public:
    static constexpr int kLetteredSections = 26;
    static constexpr int kSections = 27;

    explicit ContactPicker(std::vector<platform::Contact> people);

    // The first name and a space when it is set, then the last name;
    // "No Name" when that is empty.
    static std::string DisplayName(const platform::Contact& person);
    // "A" to "Z", then "#".
    static std::string SectionTitle(int section);
    // Where a row's check mark is centred.
    static float CheckMarkX(bool tablet, bool portrait);

    // Table shape: the sections while browsing, one flat list while searching.
    int Sections() const { return m_searching ? 1 : kSections; }
    bool ShowsIndex() const { return !m_searching; }
    std::string SectionHeader(int section) const {
        return m_searching ? std::string() : SectionTitle(section);
    }
    std::size_t Rows(int section) const;
    // The person of a row (an index into the given people); npos when there is no such row.
    std::size_t PersonAt(int section, std::size_t row) const;
    const platform::Contact& Person(std::size_t person) const { return m_people[person]; }
    bool IsTicked(std::size_t person) const;

    // Ticks or unticks the row's person; false (nothing changes) when rows
    // may not be ticked now or there is no such row.
    bool Tick(int section, std::size_t row);
    // The ticked people, in ticking order.
    const std::vector<std::size_t>& Selected() const { return m_selected; }
    std::vector<platform::Contact> SelectedPeople() const;

    // The search bar's events.
    void BeginEditing();
    void TextChanged(const std::string& text);
    void CancelSearch();  // also what a touch on the overlay does
    void EndEditing();

    bool Searching() const { return m_searching; }
    bool RowsSelectable() const { return m_letUserSelectRow; }
    bool Scrolls() const { return m_scrolls; }
    bool OverlayShown() const { return m_overlay; }
    const std::string& SearchText() const { return m_searchText; }

private:
    void ShowEveryone();

    std::vector<platform::Contact> m_people;
    std::vector<std::string> m_folded;  // the display names folded, once
    std::vector<std::vector<std::size_t>> m_sections;
    std::vector<std::size_t> m_tableData;
    std::vector<std::size_t> m_selected;
    std::string m_searchText;
    bool m_searching = false;
    bool m_letUserSelectRow = true;
    bool m_scrolls = true;
    bool m_overlay = false;
};

}  // namespace ovlive2
