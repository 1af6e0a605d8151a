#pragma once
// What the font manager asks of the game object: the screen's resolution
// class, the two refresh flags the content-pack layer sets in the game
// record, storing the language setting, and the online profile's upload
// time. The session holds the game object's answer, and the game makes the
// font manager with it; the null form answers: not high-resolution, flags of
// its own that read clear whatever was set, no setting stored, no profile.

namespace game {

class IFontHost {
public:
    virtual ~IFontHost() = default;

    // The game record's "isHighRes": fonts of slots 4 and 5 keep the
    // template's scale, and templates of scaling 0 are preferred.
    virtual bool IsHighRes() const = 0;
    // The game record's "fontTemplatesChanged" and "fontRefresh"; the font
    // manager clears them when it acts on them.
    virtual bool& FontTemplatesChanged() = 0;
    virtual bool& FontRefresh() = 0;
    // Stores the language as the game's setting and saves it at once.
    virtual void StoreLanguageSetting(int language) = 0;
    // Clears the online profile manager's time of its last profile upload,
    // when that manager exists, so the profile (which carries the language)
    // is uploaded again.
    virtual void ClearProfileUploadTime() = 0;
};

// The null form.
IFontHost& NullFontHost();

}  // namespace game
