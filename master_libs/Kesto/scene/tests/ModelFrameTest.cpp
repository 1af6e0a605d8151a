// Models with a real driver on a headless context: materials with their
// technique, and whole frames drawn and read back.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/scene/AnimatedModel.h"
#include "master_libs/Kesto/scene/tests/ModelTestFiles.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/Material.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLayer.h"
#include "renderer/TextureLoader.h"
#include "renderer/tests/GLES20DriverFixture.h"

namespace {

using kesto::String;
using kesto::scene::AnimatedModel;
using kesto::stream::StreamManager;
using modeltest::LoadedAnimation;
using namespace kesto::anim;
namespace video = kesto::video;

constexpr int kSize = 64;

class ModelFrameTest : public video::test::GLES20DriverFixture {
protected:
    void SetUp() override {
        StartDriver(kSize, kSize);
        StreamManager::Reset();
    }
    void TearDown() override {
        video::test::GLES20DriverFixture::TearDown();
        video::TextureLoader::Reset();
        video::TechniqueCache::Clear();
        video::ResetMaterialRegistry();
        StreamManager::Reset();
    }
};

TEST_F(ModelFrameTest, AMaterialAnimationMovesTextureOffsetsOnly) {
    AnimatedModel model;
    video::Material& water = model.AddMaterial("Water")->material;
    video::Material& stone = model.AddMaterial("Stone")->material;
    ASSERT_EQ(water.GetPassCount(), 1u);  // "default3d": one pass, one texture layer
    ASSERT_EQ(water.GetTextureLayerCount(0), 1u);

    AnimationFile file;
    file.materials.resize(2);
    file.materials[0].name = "lava";  // the model has none
    file.materials[0].layers.resize(1);
    file.materials[1].name = "WATER";
    file.materials[1].layers.resize(2);  // more layers than the material: the first is used
    MaterialLayerTracks& layer = file.materials[1].layers[0];
    animtest::AddKey(layer.offset, 0, UVPosKeyFrame{0, 0});
    animtest::AddKey(layer.offset, 1000, UVPosKeyFrame{4096, -2048});
    layer.rotation.init = UVRotKeyFrame{1024};
    layer.scale.init = UVScaleKeyFrame{8192, 8192};
    LoadedAnimation flow(file);
    ASSERT_TRUE(flow.ok);

    AnimationFile nothing;
    nothing.materials.resize(1);
    nothing.materials[0].name = "Lava";
    nothing.materials[0].layers.resize(1);
    LoadedAnimation unrelated(nothing);
    ASSERT_TRUE(unrelated.ok);
    EXPECT_FALSE(model.SetMaterialAnimation(&unrelated.animation));
    EXPECT_EQ(model.GetMaterialAnimation(), nullptr);

    ASSERT_TRUE(model.SetMaterialAnimation(&flow.animation));
    EXPECT_EQ(model.GetMaterialController()->end, 1000);
    model.Update(500);
    water.SetId(3);
    model.UpdateLOD();

    const kesto::core::Matrix4* matrix = water.GetTextureLayer(0, 0).GetMatrix();
    ASSERT_NE(matrix, nullptr);
    EXPECT_NEAR(matrix->M[12], 0.5f, 1e-3f);
    EXPECT_NEAR(matrix->M[13], -0.25f, 1e-3f);
    EXPECT_EQ(matrix->M[14], 0.0f);
    // Rotation and scale channels leave the rest of the matrix the identity.
    EXPECT_EQ(matrix->M[0], 1.0f);
    EXPECT_EQ(matrix->M[1], 0.0f);
    EXPECT_EQ(matrix->M[5], 1.0f);
    EXPECT_EQ(water.GetId(), -1);
    EXPECT_EQ(stone.GetTextureLayer(0, 0).GetMatrix(), nullptr);

    // The same time is not sampled twice.
    water.SetId(3);
    model.UpdateLOD();
    EXPECT_EQ(water.GetId(), 3);
}

}  // namespace
