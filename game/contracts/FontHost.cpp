#include "game/contracts/FontHost.h"

namespace game {

namespace {

class NoGame final : public IFontHost {
public:
    bool IsHighRes() const override { return false; }
    // Flags set on the null form never reach a game: each read finds them clear.
    bool& FontTemplatesChanged() override { return m_templatesChanged = false; }
    bool& FontRefresh() override { return m_refresh = false; }
    void StoreLanguageSetting(int) override {}
    void ClearProfileUploadTime() override {}

private:
    bool m_templatesChanged = false;
    bool m_refresh = false;
};

}  // namespace

IFontHost& NullFontHost() {
    static NoGame host;
    return host;
}

}  // namespace game
