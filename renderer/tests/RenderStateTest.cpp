/*
 * Checks how a GLES20RenderState is built, compared and turned into OpenGL values. States come
 * either from setters or from XML text that Load parses into a fresh object, and the tests then
 * read them back through getters, the draw queue number or the equality operators. Most tests work
 * on local states, so they do not affect one another. The exception is the Apply test: Apply
 * writes into the block returned by GetRequestedState, which outlives the test, so its contents
 * are saved first and put back last. The last test checks the ToGL conversions directly.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>

#include "renderer/GLES20RenderState.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/gl/GLCalls.h"

namespace {

using namespace kesto::video;

// Parses `xml` (one "renderstate" element) into a fresh state.
GLES20RenderState Load(const std::string& xml, bool* read = nullptr) {
    // The parsed document lives only for this call, so everything a test reads afterwards comes
    // from what LoadXml stored in the returned state. If the root element is not "renderstate",
    // FirstChildElement returns null and LoadXml reports false, leaving `read` false.
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    GLES20RenderState state;
    const bool ok = state.LoadXml(doc.FirstChildElement("renderstate"));
    if (read != nullptr) *read = ok;
    return state;
}

// The values a fresh state starts with are the baseline for later tests: XML that omits an element
// is expected to leave them in place. 0x34 has three bits set, for culling, depth test and depth
// write, so blending, alpha test and stencil start off. The stencil function, reference and mask
// already have values although the stencil switch is off.
TEST(RenderState, StartsCullingWithDepthTestAndWriteOpaque) {
    GLES20RenderState s;
    EXPECT_EQ(s.GetId(), -1);
    EXPECT_EQ(s.GetFlags(), 0x34u);
    EXPECT_EQ(s.GetBlendColor().value, 0xFFFFFFFFu);
    EXPECT_EQ(s.GetColorBlendSrcFactor(), BLEND_ONE);
    EXPECT_EQ(s.GetColorBlendDstFactor(), BLEND_ZERO);
    EXPECT_EQ(s.GetAlphaBlendSrcFactor(), BLEND_ONE);
    EXPECT_EQ(s.GetAlphaBlendDstFactor(), BLEND_ZERO);
    EXPECT_EQ(s.GetWinding(), WINDING_CCW);
    EXPECT_EQ(s.GetDepthFunc(), COMPARE_LESS);
    EXPECT_EQ(s.GetStencilFunc(), COMPARE_LEQUAL);
    EXPECT_EQ(s.GetStencilRef(), 1);
    EXPECT_EQ(s.GetStencilMask(), 0xFFFFFFFFu);
    EXPECT_EQ(s.GetStencilBackZFailOp(), STENCIL_KEEP);
    EXPECT_EQ(s.GetDriverPass(), 0);
    // ComputeId gives 0 for the default settings, while GetId still reports -1, so the two must
    // not be used interchangeably.
    EXPECT_EQ(s.ComputeId(), 0);
}

// GetDriverPass picks the queue from the factors first. Any colour or alpha pair other than (one,
// zero) counts as blended and gives 2, or 3 with the second-queue flag. Otherwise an enabled alpha
// test with a reference below 1 gives 1, and the rest is 0. The blending flag alone has no
// influence, so changing the factors moves a draw to another queue even while blending is off.
TEST(RenderState, DrawQueueFollowsFactorsNotTheBlendingFlag) {
    struct Case {
        const char* what;
        std::function<void(GLES20RenderState&)> set;
        int queue;
    } cases[] = {
        {"opaque", [](GLES20RenderState&) {}, 0},
        {"blending flag with (one, zero) factors", [](GLES20RenderState& s) { s.SetBlending(true); }, 0},
        {"factors without the blending flag",
         [](GLES20RenderState& s) { s.SetColorBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA); }, 2},
        {"only the alpha factors differ",
         [](GLES20RenderState& s) { s.SetAlphaBlendFactors(BLEND_ONE, BLEND_ONE); }, 2},
        {"SetBlendFactors changes alpha too",
         [](GLES20RenderState& s) { s.SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA); }, 2},
        {"second blended queue",
         [](GLES20RenderState& s) {
             // Source one is the opaque value, but destination one is not zero, so this pair
             // counts as blended. The flag on the next line then raises the queue from 2 to 3;
             // without such factors the same flag leaves the queue at 0.
             s.SetBlendFactors(BLEND_ONE, BLEND_ONE);
             s.SetFlag(RenderState::FLAG_SECOND_BLEND_QUEUE);
         },
         3},
        {"second-queue flag alone stays opaque",
         [](GLES20RenderState& s) { s.SetFlag(RenderState::FLAG_SECOND_BLEND_QUEUE); }, 0},
        {"alpha test below 1", [](GLES20RenderState& s) { s.SetFlag(RenderState::FLAG_ALPHA_TEST); }, 1},
    };
    for (const Case& c : cases) {
        // Each case edits its own new state, so a flag or factor set by one case cannot leak into
        // the next.
        GLES20RenderState s;
        c.set(s);
        EXPECT_EQ(s.GetDriverPass(), c.queue) << c.what;
    }

    // The alpha reference decides between queues 1 and 0.
    const struct {
        float ref;
        int queue;
    } refs[] = {{0.0f, 1}, {0.99f, 1}, {1.0f, 0}, {2.0f, 0}};
    for (const auto& r : refs) {
        // std::to_string writes six decimals, so 0.99 becomes "0.990000" and stays below the
        // limit, while 1 becomes "1.000000" and lands in queue 0. The limit itself therefore
        // belongs to the opaque side.
        const std::string xml =
            "<renderstate><alphaTest val=\"true\" ref=\"" + std::to_string(r.ref) + "\"/></renderstate>";
        EXPECT_EQ(Load(xml).GetDriverPass(), r.queue) << r.ref;
    }
}

TEST(RenderState, FlagSettersAndAnyBitQuery) {
    GLES20RenderState s;
    EXPECT_FALSE(s.GetFlag(RenderState::FLAG_BLENDING));
    s.SetBlending(true);
    // GetFlag with several bits answers whether at least one is set: blending is on and stencil is
    // off, yet the result is true. Code that needs all bits of a mask has to compare GetFlags
    // itself.
    EXPECT_TRUE(s.GetFlag(RenderState::FLAG_BLENDING | RenderState::FLAG_STENCIL));
    s.SetBlending(false);
    EXPECT_FALSE(s.GetFlag(RenderState::FLAG_BLENDING));
    // Switching blending off must clear only its own bit, so the culling bit from the default
    // flags has to survive.
    EXPECT_TRUE(s.GetFlag(RenderState::FLAG_CULLING));
    s.SetCulling(false);
    s.SetDepthWrite(false);
    // Starting from 0x34, removing culling and depth write leaves exactly the depth test bit.
    // Comparing the whole word also shows that blending left nothing behind.
    EXPECT_EQ(s.GetFlags(), static_cast<std::uint32_t>(RenderState::FLAG_DEPTH_TEST));
}

// One element with every child filled in, mostly with values that differ from the defaults, so
// that an attribute which is not read shows up. Some keywords differ from the enumerator names:
// "different" means not equal, "clear" means zero, and the subtract equation is spelled
// "substract". Version 100 is the one accepted here.
TEST(RenderState, ReadsEveryElementOfARenderstate) {
    bool read = false;
    const GLES20RenderState s = Load(
        "<renderstate version=\"100\">"
        "  <blending val=\"true\" src=\"SRCALPHA\" dst=\"invSrcAlpha\" eq=\"substract\"/>"
        "  <winding val=\"cw\"/>"
        "  <culling val=\"FALSE\" face=\"Front\"/>"
        "  <alphaTest val=\"True\" ref=\"0.25\"/>"
        "  <depthTest val=\"false\"/>"
        "  <depthWrite val=\"false\"/>"
        "  <stencil val=\"true\" func=\"different\" ref=\"3\" mask=\"0xF0\" SFail=\"keep\""
        "           frontZFail=\"replace\" backZFail=\"decrementWrap\" pass=\"clear\"/>"
        "</renderstate>",
        &read);
    EXPECT_TRUE(read);
    EXPECT_EQ(s.GetFlags(),
              static_cast<std::uint32_t>(RenderState::FLAG_BLENDING | RenderState::FLAG_ALPHA_TEST |
                                         RenderState::FLAG_STENCIL));
    // The element has a single src and a single dst, and each is stored for both colour and alpha.
    EXPECT_EQ(s.GetColorBlendSrcFactor(), BLEND_SRC_ALPHA);
    EXPECT_EQ(s.GetAlphaBlendSrcFactor(), BLEND_SRC_ALPHA);
    EXPECT_EQ(s.GetColorBlendDstFactor(), BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(s.GetAlphaBlendDstFactor(), BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(s.GetBlendEquation(), BLEND_EQUATION_SUBTRACT);
    EXPECT_EQ(s.GetWinding(), WINDING_CW);
    EXPECT_EQ(s.GetCullFace(), CULL_FACE_FRONT);
    EXPECT_FLOAT_EQ(s.GetAlphaRef(), 0.25f);
    EXPECT_EQ(s.GetStencilFunc(), COMPARE_NOTEQUAL);
    EXPECT_EQ(s.GetStencilRef(), 3);
    // The mask is accepted in hexadecimal here; the Apply test below passes a decimal one.
    EXPECT_EQ(s.GetStencilMask(), 0xF0u);
    // SFail and pass have no face prefix and set front and back together, while frontZFail and
    // backZFail set one face each. That is why only the depth-fail operations differ between the
    // faces.
    EXPECT_EQ(s.GetStencilFrontSFailOp(), STENCIL_KEEP);
    EXPECT_EQ(s.GetStencilBackSFailOp(), STENCIL_KEEP);
    EXPECT_EQ(s.GetStencilFrontZFailOp(), STENCIL_REPLACE);
    EXPECT_EQ(s.GetStencilBackZFailOp(), STENCIL_DECREMENT_WRAP);
    EXPECT_EQ(s.GetStencilFrontPassOp(), STENCIL_ZERO);
    EXPECT_EQ(s.GetStencilBackPassOp(), STENCIL_ZERO);
    // Loading settings does not assign an id.
    EXPECT_EQ(s.GetId(), -1);
    // No element sets these.
    EXPECT_EQ(s.GetDepthFunc(), COMPARE_LESS);
    EXPECT_EQ(s.GetBlendColor().value, 0xFFFFFFFFu);
    EXPECT_EQ(s.GetPolygonMode(), 0);
}

// Each fragment is wrapped in a "renderstate" element without a version, which LoadXml accepts. A
// fallback is not always the default of a fresh state: an unknown winding gives clockwise although
// a new state is counter-clockwise, and an unknown stencil function gives less although the
// default is less-or-equal.
TEST(RenderState, KeywordCasesAndFallbacks) {
    struct Case {
        const char* xml;
        std::function<void(const GLES20RenderState&)> check;
    } cases[] = {
        // Letter case counts for the blending and stencil switches only.
        {"<blending val=\"True\"/>",
         [](const auto& s) { EXPECT_FALSE(s.GetFlag(RenderState::FLAG_BLENDING)); }},
        {"<culling val=\"True\"/>", [](const auto& s) { EXPECT_TRUE(s.GetFlag(RenderState::FLAG_CULLING)); }},
        {"<stencil val=\"TRUE\"/>", [](const auto& s) { EXPECT_FALSE(s.GetStencilTest()); }},
        // Unknown keywords fall back: source one, destination zero, function less.
        {"<blending val=\"true\" src=\"bogus\" dst=\"bogus\"/>",
         [](const auto& s) {
             EXPECT_EQ(s.GetColorBlendSrcFactor(), BLEND_ONE);
             EXPECT_EQ(s.GetColorBlendDstFactor(), BLEND_ZERO);
         }},
        {"<blending val=\"true\" src=\"1\" dst=\"0\"/>",
         [](const auto& s) {
             EXPECT_EQ(s.GetAlphaBlendSrcFactor(), BLEND_ONE);
             EXPECT_EQ(s.GetAlphaBlendDstFactor(), BLEND_ZERO);
         }},
        {"<blending val=\"true\" src=\"DSTCOLOR\" dst=\"invdstcolor\"/>",
         [](const auto& s) {
             // Factor keywords match in any letter case, unlike the blending switch itself, which
             // needs lower-case "true".
             EXPECT_EQ(s.GetColorBlendSrcFactor(), BLEND_DST_COLOR);
             EXPECT_EQ(s.GetColorBlendDstFactor(), BLEND_INV_DST_COLOR);
         }},
        {"<blending val=\"true\" eq=\"subtract\"/>",
         [](const auto& s) { EXPECT_EQ(s.GetBlendEquation(), BLEND_EQUATION_ADD); }},
        {"<stencil val=\"true\" func=\"bogus\"/>",
         [](const auto& s) { EXPECT_EQ(s.GetStencilFunc(), COMPARE_LESS); }},
        // A stencil element with only "val" sets all six operations to increment.
        {"<stencil val=\"true\"/>",
         [](const auto& s) {
             EXPECT_TRUE(s.GetStencilTest());
             // No func attribute is present, so the default less-or-equal stays; only an unknown
             // keyword turns it into less.
             EXPECT_EQ(s.GetStencilFunc(), COMPARE_LEQUAL);
             // The operations do not follow the rule that an absent attribute keeps the old value.
             // A fresh state has keep for the back depth-fail operation, yet reading the element
             // replaces it with increment.
             for (StencilOpEnum op :
                  {s.GetStencilFrontPassOp(), s.GetStencilFrontSFailOp(), s.GetStencilFrontZFailOp(),
                   s.GetStencilBackPassOp(), s.GetStencilBackSFailOp(), s.GetStencilBackZFailOp()}) {
                 EXPECT_EQ(op, STENCIL_INCREMENT);
             }
         }},
        {"<stencil val=\"true\" frontPass=\"invert\" backPass=\"bogus\"/>",
         [](const auto& s) {
             EXPECT_EQ(s.GetStencilFrontPassOp(), STENCIL_INVERT);
             // An unknown operation keyword gives the same increment as an absent one.
             EXPECT_EQ(s.GetStencilBackPassOp(), STENCIL_INCREMENT);
         }},
        {"<winding val=\"CCW\"/>", [](const auto& s) { EXPECT_EQ(s.GetWinding(), WINDING_CCW); }},
        {"<winding val=\"bogus\"/>", [](const auto& s) { EXPECT_EQ(s.GetWinding(), WINDING_CW); }},
        {"<culling face=\"bogus\"/>", [](const auto& s) { EXPECT_EQ(s.GetCullFace(), CULL_FACE_BACK); }},
        // An absent attribute or element changes nothing.
        {"<blending src=\"srcAlpha\"/><culling/><depthTest/>",
         [](const auto& s) {
             // Without val the switches keep their state, so the flags are still 0x34, but the src
             // attribute beside the missing val is read all the same.
             EXPECT_EQ(s.GetFlags(), 0x34u);
             EXPECT_EQ(s.GetColorBlendSrcFactor(), BLEND_SRC_ALPHA);
         }},
        {"<alphaTest val=\"true\" ref=\"x\"/>", [](const auto& s) { EXPECT_EQ(s.GetAlphaRef(), 0.0f); }},
    };
    for (const Case& c : cases) {
        // Adds the fragment to any failure message, since the checks inside the lambdas do not say
        // which case they belong to.
        SCOPED_TRACE(c.xml);
        c.check(Load(std::string("<renderstate>") + c.xml + "</renderstate>"));
    }
}

TEST(RenderState, AnotherVersionIsIgnoredWhole) {
    for (const char* version : {"99", "101", "abc"}) {
        // Starts as true so that the false expected below must have come from LoadXml.
        bool read = true;
        const GLES20RenderState s = Load(
            std::string("<renderstate version=\"") + version + "\"><blending val=\"true\"/></renderstate>",
            &read);
        EXPECT_FALSE(read) << version;
        // The body would switch blending on if it were read, so a clear flag shows that the
        // version is checked before any child is applied.
        EXPECT_FALSE(s.GetFlag(RenderState::FLAG_BLENDING)) << version;
    }
    GLES20RenderState s;
    EXPECT_FALSE(s.LoadXml(nullptr));
}

// Two states are equal when all settings match, including settings that have no effect at the
// moment. An alpha reference of 0.5 makes a difference with the alpha test off, and so does a
// blend equation with blending off. A stencil element with val "false" also changes the state,
// because reading it rewrites the operations.
TEST(RenderState, EqualityIgnoresOnlyTheId) {
    GLES20RenderState a;
    GLES20RenderState b;
    b.SetBlending(true);
    b.SetBlending(false);  // same settings, id reset
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.Equals(b));

    const std::function<void(GLES20RenderState&)> changes[] = {
        [](GLES20RenderState& s) { s.SetFlag(RenderState::FLAG_SECOND_BLEND_QUEUE); },
        [](GLES20RenderState& s) { s.SetColorBlendFactors(BLEND_ONE, BLEND_ONE); },
        [](GLES20RenderState& s) { s.SetAlphaBlendFactors(BLEND_ZERO, BLEND_ZERO); },
        [](GLES20RenderState& s) { s = Load("<renderstate><alphaTest ref=\"0.5\"/></renderstate>"); },
        [](GLES20RenderState& s) { s = Load("<renderstate><winding val=\"cw\"/></renderstate>"); },
        [](GLES20RenderState& s) { s = Load("<renderstate><stencil val=\"false\"/></renderstate>"); },
        [](GLES20RenderState& s) {
            s = Load("<renderstate><stencil val=\"false\" ref=\"2\"/></renderstate>");
        },
        [](GLES20RenderState& s) { s = Load("<renderstate><blending eq=\"substract\"/></renderstate>"); },
    };
    // The lambdas have no printable name, so failures are identified by their index in the array.
    int i = 0;
    for (const auto& change : changes) {
        GLES20RenderState c;
        change(c);
        EXPECT_FALSE(a == c) << i;
        EXPECT_FALSE(a.Equals(c)) << i;
        // CopyFrom copies every setting and leaves the id unknown.
        GLES20RenderState copy;
        copy.CopyFrom(c);
        EXPECT_TRUE(copy == c) << i;
        EXPECT_EQ(copy.GetId(), -1) << i;
        ++i;
    }
}

TEST(RenderState, ApplyWritesTheRequestedOpenGLValues) {
    // This is a reference to the shared block that Apply writes into, while `saved` is a real copy
    // taken before anything changes.
    GLES20StateBlock& r = GetRequestedState();
    const GLES20StateBlock saved = r;

    const GLES20RenderState blended = Load(
        "<renderstate><blending val=\"true\" src=\"srcAlpha\" dst=\"invSrcAlpha\"/>"
        "<culling val=\"true\" face=\"front\"/><depthWrite val=\"false\"/>"
        "<stencil val=\"true\" func=\"gequal\" ref=\"7\" mask=\"255\" SFail=\"replace\" ZFail=\"invert\" "
        "pass=\"decrement\"/></renderstate>");
    blended.Apply();
    EXPECT_EQ(r.blend, 1);
    EXPECT_EQ(r.blendSrcRGB, gl::SRC_ALPHA);
    EXPECT_EQ(r.blendDstRGB, gl::ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(r.blendSrcAlpha, gl::SRC_ALPHA);
    EXPECT_EQ(r.blendDstAlpha, gl::ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(r.cullFace, 1);
    EXPECT_EQ(r.cullFaceMode, gl::FRONT);
    // The XML has no depthTest element, so the enabled test and the less function come from the
    // defaults; Apply writes them as well.
    EXPECT_EQ(r.depthTest, 1);
    EXPECT_EQ(r.depthWrite, 0);
    EXPECT_EQ(r.depthFunc, gl::LESS);
    EXPECT_EQ(r.stencilTest, 1);
    EXPECT_EQ(r.stencilFunc, gl::GEQUAL);
    EXPECT_EQ(r.stencilRef, 7u);
    EXPECT_EQ(r.stencilMask, 255u);
    EXPECT_EQ(r.frontSFailOp, gl::REPLACE);
    EXPECT_EQ(r.backSFailOp, gl::REPLACE);
    EXPECT_EQ(r.frontZFailOp, gl::INVERT);
    EXPECT_EQ(r.backZFailOp, gl::INVERT);
    EXPECT_EQ(r.frontPassOp, gl::DECR);
    EXPECT_EQ(r.backPassOp, gl::DECR);

    // Without stencil only the switch changes; the other stencil values stay.
    GLES20RenderState plain;
    plain.Apply();
    EXPECT_EQ(r.stencilTest, 0);
    EXPECT_EQ(r.stencilFunc, gl::GEQUAL);
    EXPECT_EQ(r.frontPassOp, gl::DECR);
    EXPECT_EQ(r.blend, 0);
    // Blend factors are written even though blending is now off, so source alpha from the first
    // state is replaced by one. Only the stencil values are left alone when their switch is off.
    EXPECT_EQ(r.blendSrcRGB, gl::ONE);
    EXPECT_EQ(r.blendDstRGB, gl::ZERO);
    EXPECT_EQ(r.cullFace, 1);
    EXPECT_EQ(r.cullFaceMode, gl::BACK);
    EXPECT_EQ(r.depthWrite, 1);

    // Restores the shared block for later tests. The checks above are EXPECT and continue after a
    // failure; an ASSERT would return early and skip this line.
    r = saved;
}

// The arrays are indexed by enumerator value, so their order must match the enum declarations.
// Inserting or reordering an enumerator shifts the expected values and has to be followed here.
TEST(RenderState, EveryEnumerationMapsToItsOpenGLValue) {
    const std::uint32_t blend[] = {gl::ZERO,
                                   gl::ONE,
                                   gl::SRC_COLOR,
                                   gl::ONE_MINUS_SRC_COLOR,
                                   gl::DST_COLOR,
                                   gl::ONE_MINUS_DST_COLOR,
                                   gl::SRC_ALPHA,
                                   gl::ONE_MINUS_SRC_ALPHA,
                                   gl::DST_ALPHA,
                                   gl::ONE_MINUS_DST_ALPHA,
                                   gl::SRC_ALPHA_SATURATE};
    // The bound is inclusive and names the last enumerator, which must be 10 to match the eleven
    // entries. An enumerator added after it would not be covered until both bound and array grow.
    for (int i = 0; i <= BLEND_SRC_ALPHA_SATURATE; ++i) {
        // The cast also selects the ToGL overload, since a plain int does not convert to any of
        // the enums.
        EXPECT_EQ(GLES20RenderState::ToGL(static_cast<BlendFactorEnum>(i)), blend[i]) << i;
    }
    const std::uint32_t compare[] = {gl::LESS,    gl::LEQUAL,   gl::EQUAL,  gl::GEQUAL,
                                     gl::GREATER, gl::NOTEQUAL, gl::ALWAYS, gl::NEVER};
    for (int i = 0; i <= COMPARE_NEVER; ++i) {
        EXPECT_EQ(GLES20RenderState::ToGL(static_cast<CompareFuncEnum>(i)), compare[i]) << i;
    }
    const std::uint32_t ops[] = {gl::KEEP, gl::ZERO, gl::REPLACE,   gl::INVERT,
                                 gl::INCR, gl::DECR, gl::INCR_WRAP, gl::DECR_WRAP};
    for (int i = 0; i <= STENCIL_DECREMENT_WRAP; ++i) {
        EXPECT_EQ(GLES20RenderState::ToGL(static_cast<StencilOpEnum>(i)), ops[i]) << i;
    }
    EXPECT_EQ(GLES20RenderState::ToGL(CULL_FACE_BACK), gl::BACK);
    EXPECT_EQ(GLES20RenderState::ToGL(CULL_FACE_FRONT), gl::FRONT);
}

}  // namespace
