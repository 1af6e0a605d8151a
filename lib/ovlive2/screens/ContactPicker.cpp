/*
 * Files people into lettered sections once, at construction, and then answers the table's
 * questions from either those sections or a flat search result. People are known throughout by
 * their index in m_people, which is never reordered, so ticks outlast a search. The search bar's
 * events switch m_searching and the flags for ticking, scrolling and the overlay, and Rows and
 * PersonAt follow that switch.
 */
#include "lib/ovlive2/screens/ContactPicker.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>

namespace ovlive2 {
namespace {

// Base letters of U+00C0-U+00FF and U+0100-U+017F; a space is no letter.
constexpr char kLatin1[] =
    "aaaaaaaceeeeiiiidnooooo ouuuuyts"
    "aaaaaaaceeeeiiiidnooooo ouuuuyty";
constexpr char kLatinExtendedA[] =
    "aaaaaaccccccccdd"
    "ddeeeeeeeeeegggg"
    "gggghhhhiiiiiiii"
    "iiiijjkkklllllll"
    "lllnnnnnnnnnoooo"
    "oooorrrrrrssssss"
    "sstttttt"
    "uuuuuuuu"
    "uuuuwwyyyzzzzzzs";
// Each table is indexed by code point minus the first of its range. The sizes count the closing
// NUL, so 64 and 128 letters; a dropped letter would shift all those after it.
static_assert(sizeof(kLatin1) == 65 && sizeof(kLatinExtendedA) == 129);

int SectionOf(const std::string& folded) {
    // A name made only of combining accents folds to an empty string, which lands in the last
    // section.
    const char first = folded.empty() ? '\0' : folded[0];
    return first >= 'a' && first <= 'z' ? first - 'a' : ContactPicker::kLetteredSections;
}

}  // namespace

std::string FoldedForSearch(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
            continue;
        }
        if ((c & 0xE0) == 0xC0 && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // "É" is the bytes C3 89, giving (3 << 6) | 9 = 0xC9, and kLatin1[9] is 'e'. The extra
            // step of i then skips the second byte.
            const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            char base = '\0';
            if (code >= 0xC0 && code <= 0xFF) base = kLatin1[code - 0xC0];
            if (code >= 0x100 && code <= 0x17F) base = kLatinExtendedA[code - 0x100];
            // "e" followed by U+0301 thus folds to the same "e" as the single letter "é".
            if (code >= 0x300 && code <= 0x36F) {  // a combining accent
                ++i;
                continue;
            }
            if (base != '\0' && base != ' ') {
                out.push_back(base);
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

ContactPicker::ContactPicker(std::vector<platform::Contact> people)
    : m_people(std::move(people)), m_sections(kSections) {
    m_folded.reserve(m_people.size());
    for (const platform::Contact& person : m_people) m_folded.push_back(FoldedForSearch(DisplayName(person)));
    std::vector<std::size_t> order(m_people.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The section leads the key because a name starting with a digit would otherwise sort before
    // "a", though "#" comes last. Equal names keep the order of the book.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return std::forward_as_tuple(SectionOf(m_folded[a]), m_folded[a]) <
               std::forward_as_tuple(SectionOf(m_folded[b]), m_folded[b]);
    });
    for (std::size_t person : order)
        m_sections[static_cast<std::size_t>(SectionOf(m_folded[person]))].push_back(person);
    ShowEveryone();
}

std::string ContactPicker::DisplayName(const platform::Contact& person) {
    std::string name;
    // The space stays when there is no last name, so "Ann" alone gives "Ann ".
    if (person.firstName) name = *person.firstName + " ";
    if (person.lastName) name += *person.lastName;
    return name.empty() ? "No Name" : name;
}

std::string ContactPicker::SectionTitle(int section) {
    if (section >= 0 && section < kLetteredSections) return std::string(1, static_cast<char>('A' + section));
    return "#";
}

float ContactPicker::CheckMarkX(bool tablet, bool portrait) {
    if (!tablet) return 270.0f;
    return portrait ? 720.0f : 980.0f;
}

std::size_t ContactPicker::Rows(int section) const {
    if (m_searching) return m_tableData.size();
    if (section < 0 || section >= kSections) return 0;
    return m_sections[static_cast<std::size_t>(section)].size();
}

std::size_t ContactPicker::PersonAt(int section, std::size_t row) const {
    // Rows answers 0 for a section out of range, so this test also guards the section index below.
    if (row >= Rows(section)) return static_cast<std::size_t>(-1);
    return m_searching ? m_tableData[row] : m_sections[static_cast<std::size_t>(section)][row];
}

bool ContactPicker::IsTicked(std::size_t person) const {
    return std::find(m_selected.begin(), m_selected.end(), person) != m_selected.end();
}

bool ContactPicker::Tick(int section, std::size_t row) {
    if (!m_letUserSelectRow) return false;
    const std::size_t person = PersonAt(section, row);
    // The "no such row" value is the largest size_t, so it fails here too.
    if (person >= m_people.size()) return false;
    const auto found = std::find(m_selected.begin(), m_selected.end(), person);
    if (found == m_selected.end()) {
        m_selected.push_back(person);
    } else {
        // Erasing keeps the order of the others; a person ticked again goes to the end.
        m_selected.erase(found);
    }
    return true;
}

std::vector<platform::Contact> ContactPicker::SelectedPeople() const {
    std::vector<platform::Contact> people;
    people.reserve(m_selected.size());
    for (std::size_t person : m_selected) people.push_back(m_people[person]);
    return people;
}

void ContactPicker::ShowEveryone() {
    m_tableData.resize(m_people.size());
    std::iota(m_tableData.begin(), m_tableData.end(), std::size_t{0});
}

void ContactPicker::BeginEditing() {
    // The table becomes one flat list at once, but rows cannot be ticked until some text arrives.
    m_searching = true;
    m_scrolls = false;
    m_letUserSelectRow = false;
    m_overlay = true;
}

void ContactPicker::TextChanged(const std::string& text) {
    m_searchText = text;
    // Clearing the text brings the sections back under the overlay, with ticking and scrolling
    // off.
    if (text.empty()) {
        m_overlay = true;
        m_searching = false;
        m_letUserSelectRow = false;
        m_scrolls = false;
        ShowEveryone();
        return;
    }
    m_searching = true;
    m_letUserSelectRow = true;
    m_scrolls = true;
    m_overlay = false;
    // The typed text must be folded like the names: "REN" becomes "ren" and finds "René". Matches
    // are listed in the order of m_people, not in section order.
    const std::string wanted = FoldedForSearch(text);
    m_tableData.clear();
    for (std::size_t person = 0; person < m_people.size(); ++person) {
        if (m_folded[person].find(wanted) != std::string::npos) m_tableData.push_back(person);
    }
}

void ContactPicker::CancelSearch() {
    m_searching = false;
    m_letUserSelectRow = true;
    m_scrolls = true;
    ShowEveryone();
    m_searchText.clear();
    m_overlay = false;
}

void ContactPicker::EndEditing() {
    m_searching = false;
    m_overlay = false;
}

}  // namespace ovlive2
