/*
 * Runs the send-mail composer: a bar, the recipients' strip, a subject line and a web page holding
 * the mail, with a contact picker that can lie over all but the bar. `Open` resets the state and
 * loads the page; recipients come from typed addresses or from the picker, and `Send` posts them
 * to the page's own address and closes without waiting. `Touch` turns points into names for
 * `Press`, which does the work. `m_recipients` and the strip's tokens are filled together in the
 * same order, and `Layout` must follow a change of the strip, since its cursor places everything
 * below it.
 */
#include "lib/ovlive2/screens/SendMailScreen.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "lib/ovlive2/screens/CommunityTexts.h"
#include "lib/ovlive2/screens/ComposerViews.h"
#include "platform/web/WebServices.h"

namespace ovlive2 {

using platform::Colour;
using platform::Rect;
using platform::ViewId;

namespace {

constexpr Colour kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr Colour kLightGrey{0.75f, 0.75f, 0.75f, 1.0f};
constexpr Colour kSearchBar{0.69f, 0.74f, 0.8f, 1.0f};
constexpr Colour kOverlay{0.5f, 0.5f, 0.5f, 0.5f};
constexpr Colour kSection{0.6f, 0.66f, 0.72f, 1.0f};
// `ShowPicker` spaces the rows by this and `Touch` finds the touched row with it, so both must use
// the same value.
constexpr float kRowHeight = 44.0f;
constexpr float kSectionHeight = 22.0f;

// Rows 2 "OK", 8 the missing recipient, 11 "Done", 12 "Cancel", 15 "Send",
// 18 "Choose mail", 19 "New message".
enum TextRow { kOk = 2, kNoRecipient = 8, kDone = 11, kCancel = 12, kSend = 15, kChoose = 18, kNew = 19 };

// Changes ASCII letters only; the bytes of other characters stay as they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Puts the game id, as it stands, in place of the first "%@": "/mail?g=%@&p=1" with game 42
// becomes "/mail?g=42&p=1". An address without the marker comes back unchanged.
std::string Formatted(const std::string& urlView, const std::string& gameId) {
    const std::size_t at = urlView.find("%@");
    if (at == std::string::npos) return urlView;
    return urlView.substr(0, at) + gameId + urlView.substr(at + 2);
}

}  // namespace

// Leaving out people without an address is what lets `ClosePicker` take `emails.front()`
// unchecked. The stable sort keeps people whose names differ only in case in the order of the
// book.
std::vector<platform::Contact> PeopleWithMail(const std::vector<platform::Contact>& book) {
    std::vector<platform::Contact> people;
    for (const platform::Contact& person : book)
        if (!person.emails.empty()) people.push_back(person);
    std::stable_sort(people.begin(), people.end(),
                     [](const platform::Contact& a, const platform::Contact& b) {
                         return Lower(ContactPicker::DisplayName(a)) < Lower(ContactPicker::DisplayName(b));
                     });
    return people;
}

// Nothing is read here: the returned function opens the book on each call, so the picker gets its
// state at that time. It owns its copy of the path, while the permission is fixed when the
// function is made.
std::function<std::vector<platform::Contact>()> CommunityAddressBook(std::string contactsPath, bool access) {
    return [path = std::move(contactsPath), access] {
        std::vector<platform::Contact> people;
        // A player who did not allow the community to read the book: no one.
        if (!access) return people;
        if (platform::OpenAddressBook(path, people) == platform::AddressBookOpen::kNotOpened) people.clear();
        return people;
    };
}

SendMailScreen::SendMailScreen(SendMailEnvironment environment) : m_env(std::move(environment)) {
    // The fallback has to be set before the strip is made, because the strip gets its own copy of
    // the function; `ShowStrip` also calls it without a check.
    if (!m_env.measure) m_env.measure = composer::EstimatedWidth;
    m_strip = std::make_unique<RecipientStrip>(Composer::kMail, m_env.tablet, m_env.measure);
}

SendMailScreen::~SendMailScreen() {
    // Sends outlive `Close`, and their answers are delivered to this object, so those still
    // running must be cancelled before it goes. The page's delegate is cleared for the same
    // reason.
    for (const PendingSend& send : m_sends) m_env.web->Loader().Cancel(send.load);
    if (m_page) m_page->SetDelegate(nullptr);
    if (m_root != 0) m_env.web->Views().Destroy(m_root);
}

float SendMailScreen::Width() const {
    if (!m_env.tablet) return 320.0f;
    return m_portrait ? 768.0f : 1024.0f;
}

// A parent of 0 leaves the label outside the tree, as the entry field needs, which is shown only
// while an address is typed.
ViewId SendMailScreen::Label(ViewId parent, const Rect& frame, const std::string& text, Colour ink) {
    platform::ViewTree& views = m_env.web->Views();
    const ViewId label = views.Create(frame);
    views.SetText(label, text);
    views.SetTextColour(label, ink);
    if (parent != 0) views.AddSubview(parent, label);
    return label;
}

// Makes the views without their final frames or texts: `Layout` sets the frames, `Open` the
// titles. The web view is not part of the tree, so `m_pageNode` is an empty view that marks its
// place.
void SendMailScreen::Build() {
    platform::ViewTree& views = m_env.web->Views();
    // The page area stays clear: the mail page's card is drawn under the views.
    m_root = views.Create(Rect{});
    m_top = views.Create(Rect{});
    views.SetBackground(m_top, composer::kWhite);
    views.AddSubview(m_root, m_top);
    m_bar = views.Create(Rect{});
    views.SetBackground(m_bar, composer::kBar);
    views.AddSubview(m_root, m_bar);
    m_title = Label(m_bar, Rect{}, "", composer::kWhite);
    m_left = Label(m_bar, Rect{}, "", composer::kWhite);
    m_right = Label(m_bar, Rect{}, "", composer::kWhite);
    m_stripView = views.Create(Rect{});
    views.SetBackground(m_stripView, composer::kWhite);
    views.AddSubview(m_root, m_stripView);
    // The caption's spaces are its padding: the painter would wrap them.
    m_caption = Label(m_stripView, m_strip->Caption(), "To:", kGrey);
    m_add = Label(m_stripView, m_strip->AddButton(), "+", composer::kWhite);
    views.SetBackground(m_add, composer::kBar);
    m_entry = Label(0, Rect{}, "", composer::kBlack);
    m_line = views.Create(Rect{});
    views.SetBackground(m_line, kGrey);
    views.AddSubview(m_root, m_line);
    m_subjectCaption = Label(m_root, Rect{}, m_env.tablet ? "Subject: " : " Subject:", kLightGrey);
    m_subjectLabel = Label(m_root, Rect{}, "", composer::kBlack);
    m_line2 = views.Create(Rect{});
    views.SetBackground(m_line2, kGrey);
    views.AddSubview(m_root, m_line2);
    m_pageNode = views.Create(Rect{});
    views.AddSubview(m_root, m_pageNode);
    m_page = m_env.web->MakeWebView(this);
    m_page->SetPausesGame(true);
}

// The frames of the compose view for the strip's cursor now.
void SendMailScreen::Layout() {
    platform::ViewTree& views = m_env.web->Views();
    const float w = Width();
    const float h = !m_env.tablet ? 480.0f : (m_portrait ? 1024.0f : 768.0f);
    // What lies below the strip hangs on the cursor's row. On a phone with one row it is 6, so the
    // subject stands at 117, the page at 138 with a height of 340; each further row moves them
    // down by 30 and takes 30 from the page, whose bottom stays at 478.
    const float y = static_cast<float>(m_strip->CursorY());
    views.SetFrame(m_root, Rect{0, 0, w, h});
    views.SetFrame(m_top, Rect{0, 0, w, y + 132});
    views.SetFrame(m_bar, Rect{0, 0, w, 50});
    views.SetFrame(m_title, Rect{w / 2 - 74, 15, 150, 20});
    views.SetFrame(m_left, Rect{4, 12, 82, 26});
    views.SetFrame(m_right, Rect{w - 74, 12, 70, 26});
    views.SetFrame(m_line, Rect{0, y + 110, w, 1});
    views.SetFrame(m_subjectCaption, m_env.tablet ? Rect{5, y + 111, 75, 20} : Rect{0, y + 111, 75, 20});
    views.SetFrame(m_subjectLabel, m_env.tablet ? Rect{70, y + 111, w - 70, 20} : Rect{75, y + 111, 235, 20});
    views.SetFrame(m_line2, Rect{0, y + 131, w, 1});
    const float pageHeight = !m_env.tablet ? 346 - y : (m_portrait ? 920 - y : 664 - y);
    views.SetFrame(m_pageNode, Rect{0, y + 132, w, pageHeight});
    ShowStrip();
    // Read only after the frames above are set, as the web view takes over the place its marker
    // has now.
    m_page->SetFrame(views.ScreenRect(m_pageNode));
    // Under the picker too: the page keeps the game paused, the picker's views cover it.
    m_page->SetHidden(!m_open);
}

void SendMailScreen::UpdateOrientation(bool portrait) {
    if (!m_env.tablet) return;
    m_portrait = portrait;
    m_strip->Rotate(portrait);
    // The strip has turned in either case; without views there is nothing to lay out, and the next
    // `Open` does it.
    if (m_root != 0 && m_env.web->Views().Exists(m_root)) Layout();
}

void SendMailScreen::ShowStrip() {
    platform::ViewTree& views = m_env.web->Views();
    // The entry field at the cursor, or at the next row's start when it does not fit.
    Rect entry;
    if (m_typing) {
        // The same row limits as the strip's own for send-mail, so the entry field wraps where a
        // token would.
        const int limit = m_env.tablet ? (m_portrait ? 740 : 998) : 295;
        const float box = m_env.tablet ? static_cast<float>(limit) : 290.0f;
        const float t = m_typed.empty()
                            ? 20.0f
                            : static_cast<float>(static_cast<int>(m_env.measure(m_typed, box))) + 20.0f;
        const int x = m_strip->CursorX();
        // On a phone with the cursor at 148 there is room for 142, and a text measured at 60 gets
        // a field 80 wide in that row. At 270 the forced minimum of 30 would pass the limit of
        // 295, so the room becomes 290 and the field goes to x 8 one row down.
        float room = std::max(30.0f, static_cast<float>(limit - 5 - x));
        if (static_cast<float>(x) + room > static_cast<float>(limit)) room = static_cast<float>(limit - 5);
        const float width = std::min(t, room);
        entry = x + 30 < limit
                    ? Rect{static_cast<float>(x), static_cast<float>(m_strip->CursorY()), width, 25}
                    : Rect{8, static_cast<float>(m_strip->CursorY() + 30), width, 25};
    }
    if (m_typing)
        views.SetText(m_entry, m_typed.empty() ? " " : m_typed);
    else
        views.RemoveFromParent(m_entry);
    // The token views are lent to the layout and taken back after it; between the two moves
    // `m_tokens` must not be used.
    composer::StripViews strip{m_stripView, m_add, m_caption, std::move(m_tokens)};
    composer::LayOutStrip(views, *m_strip, strip, true, m_typing ? m_entry : 0, entry);
    m_tokens = std::move(strip.tokens);
}

void SendMailScreen::Open(ViewId parent, const std::string& urlView, const std::string& gameId,
                          bool portrait) {
    platform::ViewTree& views = m_env.web->Views();
    // Built once; again when a frame torn down took the views with it.
    if (m_root == 0 || !views.Exists(m_root)) {
        // The entry field is detached while nobody types, so it need not have gone with the root
        // and is destroyed on its own. The ids of the picker's views are only forgotten, as those
        // views were under the root.
        if (m_entry != 0) views.Destroy(m_entry);
        m_tokens.clear();
        m_pickerView = m_searchBar = m_overlay = 0;
        m_picker.reset();
        Build();
    }
    m_portrait = portrait;
    // Set before the strip is cleared and laid out below, so that both use the row limit and width
    // of the new orientation.
    m_strip->SetPortrait(portrait);
    if (m_pickerView != 0) ClosePicker(false);
    // reinit: no recipients, the page of this opening, no subject until it has loaded.
    m_typing = false;
    m_typed.clear();
    m_strip->Clear();
    m_recipients.clear();
    m_urlView = urlView;
    m_gameId = gameId;
    // Kept for `Send` too, which posts to the address the page was loaded from.
    m_address = Formatted(urlView, gameId);
    m_subject.clear();
    views.SetText(m_subjectLabel, "");
    views.SetText(m_title, CommunityText(kNew, m_env.language));
    views.SetText(m_left, CommunityText(kCancel, m_env.language));
    views.SetText(m_right, CommunityText(kSend, m_env.language));
    // The root joins its parent before `Layout`, which asks for the page's place on the screen.
    views.AddSubview(parent, m_root);
    m_open = true;
    m_strip->Relayout();
    Layout();
    m_page->LoadUrl(m_address);
    views.SetTransition(m_root, platform::ViewTransition{true, platform::TransitionKind::kMoveIn,
                                                         platform::TransitionSide::kFromTop, 0.0f});
}

// A second call does nothing. The views are only taken out of their parent and serve the next
// `Open`; a send already started goes on.
void SendMailScreen::Close() {
    if (!m_open) return;
    if (m_pickerView != 0) ClosePicker(false);
    CommitTyped();
    // The order matters: `ClosePicker` and `CommitTyped` both end in `Layout`, which shows the
    // page while `m_open` is set, so the page is hidden only after them.
    m_open = false;
    m_page->SetHidden(true);
    m_page->Stop();
    m_env.web->Views().RemoveFromParent(m_root);
}

const std::string& SendMailScreen::Subject() const {
    return m_subject;
}

void SendMailScreen::StartTyping() {
    m_typing = true;
    m_typed.clear();
    ShowStrip();
}

// The typed text as a recipient whose name is the text, its one address the text too.
void SendMailScreen::CommitTyped() {
    // Callers may call this at any time, as it does nothing unless an address is being typed. An
    // empty text ends the typing without adding a recipient.
    if (!m_typing) return;
    m_typing = false;
    const std::string text = std::move(m_typed);
    m_typed.clear();
    if (!text.empty()) {
        m_recipients.push_back(MailRecipient{text, text});
        m_strip->Add(text);
        // `Add` asks for 30 points from the last row's top, a relayout on a tablet for 60. There a
        // second row at 40 fits the rest height of 70 after `Add`, and the relayout raises the
        // strip to 100.
        m_strip->Relayout();
    }
    Layout();
}

void SendMailScreen::Send() {
    // Comes first so that an address still being typed counts as a recipient, also for the check
    // that follows. When there is none, the screen stays open after the alert.
    CommitTyped();
    if (m_recipients.empty()) {
        if (m_env.showAlert)
            m_env.showAlert(CommunityText(kNoRecipient, m_env.language), CommunityText(kOk, m_env.language));
        return;
    }
    platform::UrlLoadRequest request;
    request.url = m_address;
    request.method = "POST";
    request.timeoutSeconds = kSendTimeoutSeconds;
    // What the device's loader puts on a posted body.
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = MailBody(m_recipients);
    const platform::LoadHandle load = m_env.web->Loader().Start(request, *this);
    // A handle of 0 stands for no running load, so nothing is kept for it. Several sends may run
    // at once, as the screen can be opened again before a reply is in.
    if (load != 0) m_sends.push_back(PendingSend{load, {}});
    // Closed at once: the reply is not waited for.
    Close();
}

void SendMailScreen::DidReceiveData(platform::LoadHandle load, const std::string& bytes) {
    for (PendingSend& send : m_sends)
        if (send.load == load) send.reply += bytes;
}

void SendMailScreen::DidFinish(platform::LoadHandle load) {
    // The reply is read as text and dropped.
    m_sends.erase(std::remove_if(m_sends.begin(), m_sends.end(),
                                 [load](const PendingSend& s) { return s.load == load; }),
                  m_sends.end());
}

// A failure ends like a reply: the send is forgotten, and the player is told nothing here.
void SendMailScreen::DidFail(platform::LoadHandle load, const platform::WebError&) {
    DidFinish(load);
}

// The typed address is committed first, because while the picker is up `Type` feeds its search
// instead. Without an address book the picker still opens, with no one in it.
void SendMailScreen::OpenPicker() {
    CommitTyped();
    std::vector<platform::Contact> people;
    if (m_env.addressBook) people = PeopleWithMail(m_env.addressBook());
    m_picker = std::make_unique<ContactPicker>(std::move(people));
    platform::ViewTree& views = m_env.web->Views();
    const float w = Width();
    // The screen's height less the 50 points of the bar, which stays in view and whose labels now
    // serve the picker.
    const float h = !m_env.tablet ? 430.0f : (m_portrait ? 974.0f : 718.0f);
    m_pickerView = views.Create(Rect{0, 50, w, h});
    views.SetBackground(m_pickerView, composer::kWhite);
    views.AddSubview(m_root, m_pickerView);
    m_searchBar = Label(m_pickerView, Rect{0, 0, w, 50}, "", composer::kBlack);
    views.SetBackground(m_searchBar, kSearchBar);
    views.SetText(m_title, CommunityText(kChoose, m_env.language));
    views.SetText(m_left, CommunityText(kCancel, m_env.language));
    views.SetText(m_right, CommunityText(kDone, m_env.language));
    ShowPicker();
    Layout();
}

// Needs an open picker. With `take` the ticked people join the recipients, each with the first
// address; someone already in the strip is added again, as nothing compares them.
void SendMailScreen::ClosePicker(bool take) {
    if (take) {
        for (const platform::Contact& person : m_picker->SelectedPeople()) {
            const std::string name = ContactPicker::DisplayName(person);
            m_recipients.push_back(MailRecipient{person.emails.front(), name});
            m_strip->Add(name);
        }
    }
    m_env.web->Views().Destroy(m_pickerView);
    m_pickerView = m_searchBar = m_overlay = 0;
    // The cells went with the picker's view, so the rows `Touch` looks through must go too.
    m_rows.clear();
    m_picker.reset();
    platform::ViewTree& views = m_env.web->Views();
    views.SetText(m_title, CommunityText(kNew, m_env.language));
    views.SetText(m_left, CommunityText(kCancel, m_env.language));
    views.SetText(m_right, CommunityText(kSend, m_env.language));
    Layout();
}

// The picker's rows that fit on the screen, a section's header over its rows,
// the index down the right edge while browsing.
void SendMailScreen::ShowPicker() {
    platform::ViewTree& views = m_env.web->Views();
    // Walks a copy of the list, since destroying a child changes the original. The search bar is
    // the one view that is kept.
    for (const ViewId child : std::vector<ViewId>(views.Subviews(m_pickerView)))
        if (child != m_searchBar) views.Destroy(child);
    m_rows.clear();
    m_overlay = 0;
    const float w = views.Frame(m_pickerView).width;
    const float bottom = views.Frame(m_pickerView).height;
    views.SetText(m_searchBar, m_picker->SearchText().empty() ? "  Search" : "  " + m_picker->SearchText());
    float y = 50.0f;
    const float checkX = ContactPicker::CheckMarkX(m_env.tablet, m_portrait);
    for (int section = 0; section < m_picker->Sections() && y < bottom; ++section) {
        const std::size_t rows = m_picker->Rows(section);
        if (rows == 0) continue;
        if (!m_picker->SectionHeader(section).empty()) {
            const ViewId header = Label(m_pickerView, Rect{0, y, w, kSectionHeight},
                                        "  " + m_picker->SectionHeader(section), composer::kWhite);
            views.SetBackground(header, kSection);
            y += kSectionHeight;
        }
        // A row is drawn when its top is above the bottom edge, so the last may be cut off: on a
        // phone without section headers nine rows start, the last at 402 of 430.
        for (std::size_t row = 0; row < rows && y < bottom; ++row, y += kRowHeight) {
            const std::size_t person = m_picker->PersonAt(section, row);
            const platform::Contact& who = m_picker->Person(person);
            const ViewId cell = Label(m_pickerView, Rect{10, y + 4, w - 60, 20},
                                      ContactPicker::DisplayName(who), composer::kBlack);
            Label(m_pickerView, Rect{10, y + 24, w - 60, 16}, who.emails.empty() ? "" : who.emails.front(),
                  kGrey);
            if (m_picker->IsTicked(person))
                Label(m_pickerView, Rect{checkX - 8, y + 12, 16, 20}, "v", composer::kBar);
            const ViewId line = views.Create(Rect{0, y + kRowHeight - 1, w, 1});
            views.SetBackground(line, kLightGrey);
            views.AddSubview(m_pickerView, line);
            // Ties the name's label to the person, for `Touch` to turn a point into a row.
            m_rows.emplace_back(cell, person);
        }
    }
    if (m_picker->ShowsIndex()) {
        // At most 14 points a title, less when they would not fit: starting at 54, all of them end
        // at least 2 points above the bottom edge.
        const float step = std::min(14.0f, (bottom - 56.0f) / ContactPicker::kSections);
        for (int section = 0; section < ContactPicker::kSections; ++section)
            Label(m_pickerView, Rect{w - 18, 54 + step * section, 16, step},
                  ContactPicker::SectionTitle(section), composer::kBar);
    }
    if (m_picker->OverlayShown()) {
        m_overlay = views.Create(Rect{0, 50, w, bottom});
        views.SetBackground(m_overlay, kOverlay);
        views.AddSubview(m_pickerView, m_overlay);
    }
}

// Answers whether the name meant something in the present state. While the picker is open it gets
// every name, so "cancel" closes the picker and not the screen, and "send" is taken for a person's
// name.
bool SendMailScreen::Press(const std::string& name) {
    if (!m_open) return false;
    if (m_pickerView != 0) {
        if (name == "cancel" || name == "done") {
            m_picker->EndEditing();
            ClosePicker(name == "done");
            return true;
        }
        if (name == "search") {
            m_picker->BeginEditing();
        } else if (name == "overlay") {
            if (!m_picker->OverlayShown()) return false;
            m_picker->CancelSearch();
        } else {
            // A row of that display name on show: a tick, when rows take ticks now.
            const std::string wanted = Trimmed(name);
            // Looks through all the rows of the picker, not just those drawn. When a tick is
            // refused, the search goes on to the next person of that name.
            bool found = false;
            for (int section = 0; section < m_picker->Sections() && !found; ++section)
                for (std::size_t row = 0; row < m_picker->Rows(section) && !found; ++row)
                    if (Trimmed(ContactPicker::DisplayName(
                            m_picker->Person(m_picker->PersonAt(section, row)))) == wanted)
                        found = m_picker->Tick(section, row);
            if (!found) return false;
        }
        // Every change is followed by a full redraw, so that ticks, overlay and `m_rows` match the
        // picker again.
        ShowPicker();
        return true;
    }
    if (name == "cancel") {
        Close();
    } else if (name == "send") {
        Send();
    } else if (name == "add") {
        OpenPicker();
    } else if (name == "strip") {
        // A tap on the strip ends the address being typed, or starts one.
        if (m_typing)
            CommitTyped();
        else
            StartTyping();
    } else if (name == "return") {
        if (!m_typing) return false;
        CommitTyped();
    } else {
        return false;
    }
    return true;
}

bool SendMailScreen::Type(const std::string& text) {
    if (!m_open) return false;
    if (m_pickerView != 0) {
        if (!m_picker->Searching() && !m_picker->OverlayShown()) m_picker->BeginEditing();
        // The picker takes the whole search text, not the addition, hence the joining.
        m_picker->TextChanged(m_picker->SearchText() + text);
        ShowPicker();
        return true;
    }
    if (!m_typing) StartTyping();
    TypedAddresses typed = TypeIntoAddress(m_typed, text);
    // Each finished address goes through the same commit as one ended by hand. `StartTyping`
    // empties `m_typed`, so the unfinished rest can be stored only after the loop.
    for (std::string& address : typed.ended) {
        m_typed = std::move(address);
        CommitTyped();
        StartTyping();
    }
    m_typed = std::move(typed.typing);
    ShowStrip();
    return true;
}

// One label is both "send" and "done", whichever the bar shows now. The search bar and the overlay
// are 0 while they are not up, as is the answer for an unknown name.
ViewId SendMailScreen::Element(const std::string& name) const {
    if (name == "cancel") return m_left;
    if (name == "send" || name == "done") return m_right;
    if (name == "add") return m_add;
    if (name == "strip") return m_stripView;
    if (name == "search") return m_searchBar;
    if (name == "overlay") return m_overlay;
    return 0;
}

// Answers whether the point belongs to this screen, whatever `Press` makes of it. The start of a
// touch is claimed too, but only its end acts.
bool SendMailScreen::Touch(platform::Point point, bool ended) {
    if (!m_open) return false;
    const platform::ViewTree& views = m_env.web->Views();
    const auto inside = [&views, point](ViewId view) { return composer::Touches(views, view, point); };
    if (!inside(m_root)) return false;
    if (!ended) return true;
    if (inside(m_left)) return Press("cancel"), true;
    if (inside(m_right)) return Press(m_pickerView != 0 ? "done" : "send"), true;
    if (m_pickerView != 0) {
        if (inside(m_overlay)) return Press("overlay"), true;
        if (inside(m_searchBar)) return Press("search"), true;
        // `Press` redraws the picker and so refills the very list being walked; the loop must be
        // left right after it.
        for (const auto& [cell, person] : m_rows) {
            const Rect r = views.ScreenRect(cell);
            // The name's label starts 4 points below its row's top, so a row at 50 has its label
            // at 54 and takes touches from 50 up to but not including 94, where the next row
            // begins.
            if (point.y >= r.y - 4 && point.y < r.y - 4 + kRowHeight)
                return Press(ContactPicker::DisplayName(m_picker->Person(person))), true;
        }
        return true;
    }
    if (inside(m_add)) return Press("add"), true;
    if (inside(m_stripView)) return Press("strip"), true;
    return true;
}

// Only addresses that begin with one of the two prefixes, in lower case, are let through;
// "mailto:" is refused, for example.
bool SendMailScreen::ShouldStartLoad(platform::WebView&, const std::string& url, platform::NavigationType) {
    // Links in the mail page load in the same view.
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

void SendMailScreen::DidFinishLoad(platform::WebView& view) {
    // Asks the loaded page for its `sSubject` variable. This runs after every finished load, so a
    // link followed in the page replaces the subject too.
    m_subject = view.EvaluateScript("sSubject");
    m_env.web->Views().SetText(m_subjectLabel, m_subject);
}

}  // namespace ovlive2
