/*
 * Holds one registered font host pointer and lends out a do-nothing host while none is set, so
 * callers need no null check.
 */
#include "game/core/fonts/FontHost.h"

namespace game {

namespace {

class NullFontHost final : public IFontHost {
public:
    bool IsHighRes() const override { return false; }
    bool& FontTemplatesChanged() override { return m_templatesChanged; }
    bool& FontRefresh() override { return m_refresh; }
    void StoreLanguageSetting(int) override {}
    void ClearProfileUploadTime() override {}

private:
    bool m_templatesChanged = false;
    bool m_refresh = false;
};

// Returns the pointer by reference, so SetFontHost can assign through it.
IFontHost*& Registered() {
    static IFontHost* host = nullptr;
    return host;
}

}  // namespace

IFontHost& GetFontHost() {
    static NullFontHost nullHost;
    IFontHost* host = Registered();
    if (host != nullptr) return *host;
    // Flags set on the null form never reach a game; keep them clear.
    nullHost.FontTemplatesChanged() = false;
    nullHost.FontRefresh() = false;
    return nullHost;
}

// Stores only the pointer: the host must outlive its registration, and null brings back the null
// host.
void SetFontHost(IFontHost* host) {
    Registered() = host;
}

}  // namespace game
