#pragma once
// The community's send-SMS screen (`SendSmsViewControllerIPad`,
// `SendSmsViewController`): a community message to friends, as views of the
// view tree over the community frame: the bar ("New message", "Cancel"), the
// recipient strip whose add button opens the friend list page, the message
// box and "Send". A tapped friend of the list becomes a token; "Send" posts
// the friends' ids and the text, each value percent-encoded, and closes at
// once; once the reply is complete the frame shows the sent messages.
// Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovlive2/screens/RecipientStrip.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace platform {
class WebServices;
}

namespace ovlive2 {

struct SendSmsEnvironment {
    platform::WebServices* web = nullptr;
    bool tablet = false;
    int language = 0;
    std::string pageBase;  // the web-app server's https base, without a "/" at its end
    std::string udid;      // the device identifier the friend list asks with
    std::function<void(const std::string& message, const std::string& button)> showAlert;
    // The frame's new root page (the sent messages once a send is answered).
    std::function<void(const std::string& url)> openRootPage;
    RecipientStrip::Measure measure;  // empty: an estimate
};

class SendSmsScreen final : public platform::WebViewDelegate, private platform::UrlLoaderDelegate {
public:
    static constexpr double kSendTimeoutSeconds = 10.0;
    static constexpr int kLineHeight = 21;

    explicit SendSmsScreen(SendSmsEnvironment environment);
    ~SendSmsScreen() override;
    SendSmsScreen(const SendSmsScreen&) = delete;
    SendSmsScreen& operator=(const SendSmsScreen&) = delete;

    void SetLanguage(int language) { m_env.language = language; }
    // A new message over `parent`: with the add button when `allowAdd`, with
    // one given friend when `friendName` is set, with a prepared text.
    void Open(platform::ViewId parent, bool allowAdd, const std::string& friendName,
              const std::string& friendId, const std::string& text, bool portrait);
    bool IsOpen() const { return m_open; }
    void Close();
    // The tablet turned: the strip and the screen laid out for `portrait`.
    void UpdateOrientation(bool portrait);

    // "cancel", "send", "add" (the friend list), "close" (the list, while it loads).
    bool Press(const std::string& name);
    // Typed at the end of the message, one key at a time.
    bool Type(const std::string& text);
    bool Touch(platform::Point point, bool ended);

    const RecipientStrip& Strip() const { return *m_strip; }
    const std::vector<std::string>& Names() const { return m_names; }
    const std::vector<std::string>& UserIds() const { return m_ids; }
    const std::string& Message() const { return m_message; }
    bool FriendListShown() const { return m_listShown; }
    platform::WebView* FriendList() const { return m_list.get(); }
    std::size_t SendsUnderWay() const { return m_sends.size(); }
    platform::ViewId Root() const { return m_root; }
    platform::ViewId Element(const std::string& name) const;
    // The message panel's frame (it grows upwards on the phone).
    platform::Rect Panel() const;

    // WebViewDelegate (the friend list)
    bool ShouldStartLoad(platform::WebView& view, const std::string& url,
                         platform::NavigationType type) override;
    void DidFinishLoad(platform::WebView& view) override;
    void DidFail(platform::WebView&, const platform::WebError&) override {}

private:
    void DidReceiveResponse(platform::LoadHandle, int, const platform::HeaderList&) override {}
    void DidReceiveData(platform::LoadHandle, const std::string&) override {}
    void DidFinish(platform::LoadHandle load) override;
    void DidFail(platform::LoadHandle load, const platform::WebError& error) override;

    void Build();
    void Layout();
    void ShowStrip();
    void MessageChanged();
    void CloseList();
    void Send();

    SendSmsEnvironment m_env;
    bool m_portrait = true;
    bool m_open = false;
    bool m_allowAdd = true;
    bool m_listShown = false;
    std::unique_ptr<RecipientStrip> m_strip;
    std::vector<std::string> m_names, m_ids;
    std::string m_message;
    int m_lines = 1;  // the phone's box height in lines
    std::unique_ptr<platform::WebView> m_list;
    std::string m_domain;
    std::vector<platform::LoadHandle> m_sends;

    platform::ViewId m_root = 0, m_bar = 0, m_title = 0, m_cancel = 0, m_stripView = 0, m_caption = 0;
    platform::ViewId m_add = 0, m_panel = 0, m_box = 0, m_send = 0, m_close = 0;
    platform::ViewId m_parent = 0;
    std::vector<platform::ViewId> m_tokens;
};

}  // namespace ovlive2
