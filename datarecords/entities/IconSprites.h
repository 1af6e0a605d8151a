#pragma once
// Icons of entities: a looping sprite of an entity's picture. Sprites belong
// to the game's framework services, which install the icon services below;
// the data layer only names the picture, and moves and draws the icons it
// keeps through IIconSprite.

#include <cstdint>
#include <memory>
#include <string>

#include "datarecords/entities/types/CTemplateEntity.h"

// A screen rectangle: left, top, right, bottom.
struct SIconRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The part of the game's sprite player that entity icons use.
class IIconSprite {
public:
    virtual ~IIconSprite() = default;
    // Advances the animation.
    virtual void Update(int milliseconds) = 0;
    // Draws the current frame at the position.
    virtual void Draw() = 0;
    // Scales the current frame to fit `rect`, at most by `maxScale`.
    virtual void FitToRect(const SIconRect& rect, float maxScale) = 0;
    virtual float GetPosX() const = 0;
    virtual float GetPosY() const = 0;
    virtual void SetPos(float x, float y) = 0;
    // The colour the frame is multiplied with (ARGB); white draws it as it is.
    virtual void SetColour(std::uint32_t /*argb*/) {}
};

// What the game supplies for icons; tests install fakes.
class IIconServices {
public:
    virtual ~IIconServices() = default;
    // A new sprite of `file` opened from resource group `folder`, playing
    // `animation` looping; null on failure.
    virtual std::unique_ptr<IIconSprite> CreateLoopingIcon(const std::string& folder, const std::string& file,
                                                           int animation) = 0;
    // The layout scale: 1 on high-resolution screens, else the screen width / 960.
    virtual float GetUIScale() const = 0;
    // Clips the draws that follow to the screen rows top..bottom, until ResetClip.
    virtual void ClipToRows(int top, int bottom) = 0;
    virtual void ResetClip() = 0;
};

// The animation number operation of each entity class with a picture.
inline int GetIconAnimationNumber(const CTemplateEntity& entity) {
    return ParseEntityIdString(entity);
}

class CGameUtils {
public:
    // Installs the services (not owned); null removes them.
    static void SetIconServices(IIconServices* services);
    // The installed services, or null.
    static IIconServices* GetIconServices();

    // The entity's picture as a new looping sprite, or null when the entity
    // has no picture (an empty Sprite) or no services are installed. Works for
    // every class with Sprite, SpriteFolder and an animation number operation.
    template <class TEntity>
    static std::unique_ptr<IIconSprite> AllocateIconSpritePlayerFromEntity(const TEntity& entity) {
        return AllocateIcon(entity.GetSprite(), entity.GetSpriteFolder(), GetIconAnimationNumber(entity));
    }

private:
    static std::unique_ptr<IIconSprite> AllocateIcon(const std::string& sprite, const std::string& folder,
                                                     int animation);
};
