#pragma once
// Icon services for tests: each icon remembers what it was made from, how it
// was fitted and advanced; every draw is logged with the icon's number, its
// position and the clip in force.

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/IconSprites.h"

struct SFakeIconDraw {
    int Icon;  // 0 for the first icon made, 1 for the next ...
    float X;
    float Y;
    bool Clipped;
    int ClipTop;
    int ClipBottom;
};

class FakeIconServices;

class FakeIconSprite : public IIconSprite {
public:
    FakeIconSprite(FakeIconServices& services, int number) : m_services(services), Number(number) {}
    ~FakeIconSprite() override;

    void Update(int milliseconds) override { Updated += milliseconds; }
    void Draw() override;
    void FitToRect(const SIconRect& rect, float maxScale) override {
        FitRect = rect;
        FitScale = maxScale;
    }
    float GetPosX() const override { return X; }
    float GetPosY() const override { return Y; }
    void SetPos(float x, float y) override {
        X = x;
        Y = y;
    }

private:
    FakeIconServices& m_services;

public:
    int Number;
    std::string Folder;
    std::string File;
    int Animation = 0;
    SIconRect FitRect;
    float FitScale = 0.0f;
    int Updated = 0;
    float X = 0.0f;
    float Y = 0.0f;
};

class FakeIconServices : public IIconServices {
public:
    // Installs itself for the test's lifetime.
    FakeIconServices() { CGameUtils::SetIconServices(this); }
    ~FakeIconServices() override { CGameUtils::SetIconServices(nullptr); }

    std::unique_ptr<IIconSprite> CreateLoopingIcon(const std::string& folder, const std::string& file,
                                                   int animation) override {
        auto icon = std::make_unique<FakeIconSprite>(*this, Made++);
        icon->Folder = folder;
        icon->File = file;
        icon->Animation = animation;
        Icons.push_back(icon.get());
        return icon;
    }
    float GetUIScale() const override { return Scale; }
    void ClipToRows(int top, int bottom) override {
        Clipped = true;
        ClipTop = top;
        ClipBottom = bottom;
    }
    void ResetClip() override { Clipped = false; }

    float Scale = 0.75f;
    int Made = 0;
    int Destroyed = 0;
    std::vector<FakeIconSprite*> Icons;  // every icon made, in order; read only those still alive
    std::vector<SFakeIconDraw> Draws;
    bool Clipped = false;
    int ClipTop = 0;
    int ClipBottom = 0;
};

inline FakeIconSprite::~FakeIconSprite() {
    ++m_services.Destroyed;
}

inline void FakeIconSprite::Draw() {
    m_services.Draws.push_back({Number, X, Y, m_services.Clipped, m_services.ClipTop, m_services.ClipBottom});
}
