#pragma once
// The community's send-mail screen (`SendMailViewControllerIPad` on the
// tablet, `SendMailViewController` on the phone) as views of the view tree
// over the community frame: the bar ("New message", "Cancel", "Send"), the
// recipient strip, the subject row and the mail page in a headless web view;
// the address-book picker over it ("Choose mail", "Cancel", "Done") with its
// sections, index, ticks and search bar. "Send" posts every recipient's
// address and name, each value percent-encoded, to the page's address and
// closes at once; the reply is read and dropped. The people come from the
// environment's address book, which answers no one while the player has not
// allowed the community to read it. Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovlive2/screens/ComposerMessages.h"
#include "lib/ovlive2/screens/ContactPicker.h"
#include "lib/ovlive2/screens/RecipientStrip.h"
#include "platform/social/AddressBook.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace platform {
class WebServices;
}

namespace ovlive2 {

// The people of the address book that have an e-mail address, sorted by
// display name without regard to case; none without access, none when the
// book does not open.
std::vector<platform::Contact> PeopleWithMail(const std::vector<platform::Contact>& book);

// The address book the community screens read: the user folder's
// "contacts.json" while `access` is on, otherwise no one.
std::function<std::vector<platform::Contact>()> CommunityAddressBook(std::string contactsPath, bool access);

struct SendMailEnvironment {
    platform::WebServices* web = nullptr;
    bool tablet = false;
    int language = 0;
    std::function<std::vector<platform::Contact>()> addressBook;  // may be empty: no one
    std::function<void(const std::string& message, const std::string& button)> showAlert;
    // The tokens' text width in a box; empty: an estimate of the system font.
    RecipientStrip::Measure measure;
};

class SendMailScreen final : public platform::WebViewDelegate, private platform::UrlLoaderDelegate {
public:
    static constexpr double kSendTimeoutSeconds = 10.0;

    explicit SendMailScreen(SendMailEnvironment environment);
    ~SendMailScreen() override;
    SendMailScreen(const SendMailScreen&) = delete;
    SendMailScreen& operator=(const SendMailScreen&) = delete;

    // Puts the screen over `parent` (built on first use), clears the
    // recipients and loads the page at `urlView` with its "%@" replaced by
    // `gameId`.
    void Open(platform::ViewId parent, const std::string& urlView, const std::string& gameId, bool portrait);
    bool IsOpen() const { return m_open; }
    void SetLanguage(int language) { m_env.language = language; }
    // Takes the screen's views off (a typed address is committed first).
    void Close();
    // The tablet turned: the strip and the compose view laid out for
    // `portrait` (an open picker keeps its layout).
    void UpdateOrientation(bool portrait);

    // Compose: "cancel", "send", "add" (the picker), "strip" (a tap on the
    // strip: starts or ends typing), "return". Picker: "cancel", "done",
    // "search", "overlay", or a person's display name (a tick). False when
    // nothing of that name is on the screen.
    bool Press(const std::string& name);
    // Typed into the address being typed (started when none is) or, with
    // the picker open, into its search bar.
    bool Type(const std::string& text);
    // A touch at a screen point; its end on an element presses it.
    bool Touch(platform::Point point, bool ended);

    // What tests and the program read.
    platform::ViewId Root() const { return m_root; }
    const RecipientStrip& Strip() const { return *m_strip; }
    const std::vector<MailRecipient>& Recipients() const { return m_recipients; }
    const std::string& Subject() const;
    bool Typing() const { return m_typing; }
    const std::string& TypedText() const { return m_typed; }
    const ContactPicker* Picker() const { return m_picker.get(); }
    const std::string& Address() const { return m_address; }
    std::size_t SendsUnderWay() const { return m_sends.size(); }
    platform::ViewId Element(const std::string& name) const;

    // WebViewDelegate
    bool ShouldStartLoad(platform::WebView& view, const std::string& url,
                         platform::NavigationType type) override;
    void DidFinishLoad(platform::WebView& view) override;
    void DidFail(platform::WebView&, const platform::WebError&) override {}

private:
    // UrlLoaderDelegate: the send's reply, read whole and dropped.
    void DidReceiveResponse(platform::LoadHandle, int, const platform::HeaderList&) override {}
    void DidReceiveData(platform::LoadHandle load, const std::string& bytes) override;
    void DidFinish(platform::LoadHandle load) override;
    void DidFail(platform::LoadHandle load, const platform::WebError& error) override;

    void Build();
    void Layout();
    void ShowStrip();
    void StartTyping();
    void CommitTyped();
    void Send();
    void OpenPicker();
    void ClosePicker(bool take);
    void ShowPicker();
    platform::ViewId Label(platform::ViewId parent, const platform::Rect& frame, const std::string& text,
                           platform::Colour ink);
    float Width() const;

    SendMailEnvironment m_env;
    bool m_portrait = true;
    bool m_open = false;
    std::string m_urlView, m_gameId, m_address;
    std::unique_ptr<RecipientStrip> m_strip;
    std::vector<MailRecipient> m_recipients;
    bool m_typing = false;
    std::string m_typed;
    std::unique_ptr<ContactPicker> m_picker;
    std::unique_ptr<platform::WebView> m_page;
    std::string m_subject;
    struct PendingSend {
        platform::LoadHandle load = 0;
        std::string reply;
    };
    std::vector<PendingSend> m_sends;

    platform::ViewId m_root = 0, m_top = 0, m_bar = 0, m_title = 0, m_left = 0, m_right = 0;
    platform::ViewId m_stripView = 0, m_caption = 0, m_add = 0, m_entry = 0;
    platform::ViewId m_line = 0, m_subjectCaption = 0, m_subjectLabel = 0, m_line2 = 0, m_pageNode = 0;
    platform::ViewId m_pickerView = 0, m_searchBar = 0, m_overlay = 0;
    std::vector<platform::ViewId> m_tokens;
    // The picker's rows on show: their view and the person's display name.
    std::vector<std::pair<platform::ViewId, std::size_t>> m_rows;
};

}  // namespace ovlive2
