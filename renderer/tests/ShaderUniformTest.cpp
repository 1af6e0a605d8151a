/*
 * Pins down the value rules of shader uniforms and the name lookup of the collections that hold
 * them. A uniform gets its type first, which sets an initial value and limits; setters, text
 * reading and assignment then work within that type. Successful changes through setters and
 * assignment raise a version number, while refused ones leave both value and version alone. The
 * later tests add uniforms, attributes and samplers to collections by name, and use a fake driver
 * for values and sources the engine supplies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "renderer/ShaderData.h"
#include "renderer/ShaderUniform.h"
#include "renderer/testing/FakeDriver.h"

namespace {

using namespace kesto::video;
using kesto::String;
using Type = ShaderUniform::UniformDataTypeEnum;

// Setting the type does not count as a change of value: the uniform comes back with version 0.
ShaderUniform Typed(Type type) {
    ShaderUniform u;
    u.SetType(type);
    return u;
}

// SetValues gets a bare pointer, so the vector must hold as many floats as the type has
// components, 16 for a matrix. Its result is ignored, so this helper suits the buffer types; an
// int or float uniform would keep its initial value.
ShaderUniform Vector(Type type, std::vector<float> values) {
    ShaderUniform u = Typed(type);
    u.SetValues(values.data());
    return u;
}

TEST(ShaderUniform, SetTypeGivesEachTypeItsInitialValueAndLimits) {
    const struct {
        Type type;
        const char* name;
        // The vec types store value, minimum and maximum together: vec3 takes 3 components x 4
        // bytes x 3 = 36. Matrices and the row types have no limits, so 3vec4 takes 12 x 4 = 48.
        unsigned byteSize;
        int components;
    } types[] = {
        {ShaderUniform::TYPE_INT, "int", 4, 1},         {ShaderUniform::TYPE_FLOAT, "float", 4, 1},
        {ShaderUniform::TYPE_MATRIX, "matrix", 64, 16}, {ShaderUniform::TYPE_VEC2, "vec2", 24, 2},
        {ShaderUniform::TYPE_VEC3, "vec3", 36, 3},      {ShaderUniform::TYPE_VEC4, "vec4", 48, 4},
        {ShaderUniform::TYPE_3VEC4, "3vec4", 48, 12},   {ShaderUniform::TYPE_2VEC3, "2vec3", 24, 6},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.name);
        ShaderUniform u;
        EXPECT_TRUE(u.SetTypeByName(t.name));
        EXPECT_EQ(u.GetType(), t.type);
        EXPECT_EQ(u.GetByteSize(), t.byteSize);
        EXPECT_EQ(u.GetComponentCount(), t.components);
        // Relies on the order of the enum, where int and float come before the types that keep
        // their values in a buffer.
        if (t.type >= ShaderUniform::TYPE_MATRIX) {
            ASSERT_NE(u.GetValues(), nullptr);
            for (int i = 0; i < t.components; ++i) {
                // In a 4 x 4 matrix the multiples of 5, which are 0, 5, 10 and 15, are the
                // diagonal, so a new matrix is the identity.
                const bool diagonal = t.type == ShaderUniform::TYPE_MATRIX && i % 5 == 0;
                EXPECT_EQ(u.GetValues()[i], diagonal ? 1.0f : 0.0f) << i;
            }
        }
        // The three vec types must stay next to each other in the enum for this range test to
        // hold.
        const bool limited = t.type >= ShaderUniform::TYPE_VEC2 && t.type <= ShaderUniform::TYPE_VEC4;
        EXPECT_EQ(u.GetMinValues() != nullptr, limited);
        if (limited) {
            for (int i = 0; i < t.components; ++i) {
                EXPECT_EQ(u.GetMinValues()[i], -1e8f);
                EXPECT_EQ(u.GetMaxValues()[i], 1e8f);
            }
        }
    }
    const ShaderUniform i = Typed(ShaderUniform::TYPE_INT);
    EXPECT_EQ(i.GetInt(), 0);
    EXPECT_EQ(i.GetMinInt(), -2147483640);
    EXPECT_EQ(i.GetMaxInt(), 2147483640);
    const ShaderUniform f = Typed(ShaderUniform::TYPE_FLOAT);
    EXPECT_EQ(f.GetMinFloat(), -1e8f);
    EXPECT_EQ(f.GetMaxFloat(), 1e8f);

    // Names ignore case; unknown names and types outside 1..8 change nothing.
    ShaderUniform u;
    EXPECT_TRUE(u.SetTypeByName("VEC3"));
    EXPECT_EQ(u.GetType(), ShaderUniform::TYPE_VEC3);
    EXPECT_FALSE(u.SetTypeByName("vec5"));
    // Neither an out-of-range type nor TYPE_NONE replaces a type already set. Going back to an
    // untyped uniform takes Clear.
    u.SetType(static_cast<Type>(9));
    u.SetType(ShaderUniform::TYPE_NONE);
    EXPECT_EQ(u.GetType(), ShaderUniform::TYPE_VEC3);
    // Setting the current type keeps the value.
    const float v[3] = {1, 2, 3};
    u.SetValues(v);
    u.SetType(ShaderUniform::TYPE_VEC3);
    EXPECT_EQ(u.GetValues()[2], 3.0f);
}

// Assignment copies the value through the destination's limits, but takes location, use flag and
// automatic id as they are. This is unlike copy construction, which also takes over the limits.
TEST(ShaderUniform, AssignmentClampsIntoTheDestinationsLimits) {
    ShaderUniform dst = Typed(ShaderUniform::TYPE_FLOAT);
    // The arguments are driver, value, minimum and maximum. A null value text sets the limits and
    // leaves the value alone.
    dst.ReadValue(nullptr, nullptr, "0", "1");
    ShaderUniform src = Typed(ShaderUniform::TYPE_FLOAT);
    src.SetFloat(3.5f);
    src.isUsed = true;
    src.location = 7;
    src.isAuto = true;
    src.autoId = 12;
    const int version = dst.GetVersion();
    dst = src;
    EXPECT_EQ(dst.GetFloat(), 1.0f);
    // The destination advances its own count by one, so that a reader comparing versions sees the
    // change.
    EXPECT_EQ(dst.GetVersion(), version + 1);
    EXPECT_EQ(dst.GetMaxFloat(), 1.0f);  // limits are never overwritten
    EXPECT_TRUE(dst.isUsed);
    EXPECT_EQ(dst.location, 7);
    EXPECT_TRUE(dst.isAuto);
    EXPECT_EQ(dst.autoId, 12);

    ShaderUniform di = Typed(ShaderUniform::TYPE_INT);
    di.ReadValue(nullptr, nullptr, "-5", "5");
    ShaderUniform si = Typed(ShaderUniform::TYPE_INT);
    si.SetInt(-100);
    di = si;
    EXPECT_EQ(di.GetInt(), -5);

    ShaderUniform dv = Typed(ShaderUniform::TYPE_VEC3);
    // Limits hold per component. From (3, -3, 0.5) the first is cut to its maximum 1, the second
    // to its minimum -1, and the third lies within -2..2 and passes.
    dv.ReadValue(nullptr, nullptr, "0 -1 -2", "1 1 2");
    dv = Vector(ShaderUniform::TYPE_VEC3, {3, -3, 0.5f});
    EXPECT_EQ(dv.GetValues()[0], 1.0f);
    EXPECT_EQ(dv.GetValues()[1], -1.0f);
    EXPECT_EQ(dv.GetValues()[2], 0.5f);

    // Matrices and rows are copied as they are.
    ShaderUniform dm = Typed(ShaderUniform::TYPE_MATRIX);
    // 4e9 lies above the initial vec limit of 1e8, so a clamp applied to matrices by mistake would
    // show.
    std::vector<float> m(16, 4e9f);
    dm = Vector(ShaderUniform::TYPE_MATRIX, m);
    EXPECT_EQ(dm.GetValues()[15], 4e9f);
}

// An untyped destination first takes the source's type, with that type's initial limits, and then
// the value. The source's narrower range 0..1 does not travel along.
TEST(ShaderUniform, UntypedDestinationAdoptsTheTypeWithItsInitialLimits) {
    ShaderUniform src = Typed(ShaderUniform::TYPE_FLOAT);
    src.ReadValue(nullptr, "0.5", "0", "1");
    ShaderUniform dst;
    dst = src;
    EXPECT_EQ(dst.GetType(), ShaderUniform::TYPE_FLOAT);
    EXPECT_EQ(dst.GetFloat(), 0.5f);
    EXPECT_EQ(dst.GetMinFloat(), -1e8f);
    EXPECT_EQ(dst.GetMaxFloat(), 1e8f);
    EXPECT_EQ(dst.GetVersion(), 1);

    // Two untyped uniforms: no value, no new version.
    ShaderUniform a;
    ShaderUniform b;
    b.location = 3;
    a = b;
    EXPECT_EQ(a.location, 3);
    EXPECT_EQ(a.GetVersion(), 0);
}

// When both types are set and differ, or the source is untyped, the value is not converted or
// copied, though location still is. Copying by the source's size would write 48 bytes into the 24
// of a vec2.
TEST(ShaderUniform, AssignmentBetweenDifferentTypesKeepsTheValue) {
    const struct {
        Type dst, src;
    } pairs[] = {
        {ShaderUniform::TYPE_VEC2, ShaderUniform::TYPE_3VEC4},  // a smaller buffer than the source's
        {ShaderUniform::TYPE_3VEC4, ShaderUniform::TYPE_VEC2},  // a larger one
        {ShaderUniform::TYPE_INT, ShaderUniform::TYPE_FLOAT},
        {ShaderUniform::TYPE_MATRIX, ShaderUniform::TYPE_INT},
        {ShaderUniform::TYPE_VEC4, ShaderUniform::TYPE_NONE},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(static_cast<int>(p.dst) * 10 + static_cast<int>(p.src));
        ShaderUniform dst = Typed(p.dst);
        // Copy construction is exact, so this snapshot has the same value and version to compare
        // with afterwards.
        const ShaderUniform before = dst;
        ShaderUniform src = Typed(p.src);
        src.location = 9;
        dst = src;
        EXPECT_EQ(dst.GetType(), p.dst);
        EXPECT_TRUE(dst == before);
        // Equality looks at the value of the left type alone; this also checks that the int value
        // was not touched on a uniform of another type.
        EXPECT_EQ(dst.GetInt(), before.GetInt());
        EXPECT_EQ(dst.GetVersion(), before.GetVersion());
        EXPECT_EQ(dst.location, 9);
    }
}

// Vectors and rows compare with a small tolerance: a component off by 0.0005 still counts as
// equal, one off by 0.001 does not. Matrices and floats already differ at 0.0001. The left
// operand's type decides, so the operator is not symmetric when one side is untyped.
TEST(ShaderUniform, EqualityByTheLeftType) {
    EXPECT_TRUE(Vector(ShaderUniform::TYPE_VEC3, {1, 2, 3}) ==
                Vector(ShaderUniform::TYPE_VEC3, {1, 2.0004f, 3}));
    EXPECT_TRUE(Vector(ShaderUniform::TYPE_VEC3, {1, 2, 3}) ==
                Vector(ShaderUniform::TYPE_VEC3, {1, 2.0005f, 3}));
    EXPECT_FALSE(Vector(ShaderUniform::TYPE_VEC3, {1, 2, 3}) ==
                 Vector(ShaderUniform::TYPE_VEC3, {1, 2.001f, 3}));
    EXPECT_FALSE(Vector(ShaderUniform::TYPE_2VEC3, {0, 0, 0, 0, 0, 1}) ==
                 Vector(ShaderUniform::TYPE_2VEC3, {0, 0, 0, 0, 0, 1.01f}));

    std::vector<float> m(16, 0.0f);
    std::vector<float> n = m;
    n[15] = 0.0001f;  // matrices compare exactly
    EXPECT_TRUE(Vector(ShaderUniform::TYPE_MATRIX, m) == Vector(ShaderUniform::TYPE_MATRIX, m));
    EXPECT_FALSE(Vector(ShaderUniform::TYPE_MATRIX, m) == Vector(ShaderUniform::TYPE_MATRIX, n));

    ShaderUniform f1 = Typed(ShaderUniform::TYPE_FLOAT);
    ShaderUniform f2 = Typed(ShaderUniform::TYPE_FLOAT);
    f2.SetFloat(0.0001f);
    EXPECT_FALSE(f1 == f2);
    ShaderUniform i1 = Typed(ShaderUniform::TYPE_INT);
    ShaderUniform i2 = Typed(ShaderUniform::TYPE_INT);
    EXPECT_TRUE(i1 == i2);
    i2.SetInt(1);
    EXPECT_FALSE(i1 == i2);

    // An untyped uniform equals anything; a typed one nothing of another type.
    EXPECT_TRUE(ShaderUniform() == Typed(ShaderUniform::TYPE_VEC4));
    EXPECT_FALSE(Typed(ShaderUniform::TYPE_3VEC4) == Typed(ShaderUniform::TYPE_VEC2));
    EXPECT_FALSE(Typed(ShaderUniform::TYPE_INT) == ShaderUniform());
}

// Compares a 3vec4 uniform with a bare pointer, which must lead to 12 floats. A null pointer or a
// uniform of another type gives false.
TEST(ShaderUniform, EqualityWithThreeRows) {
    std::vector<float> rows(12);
    for (int i = 0; i < 12; ++i) rows[i] = static_cast<float>(i);
    const ShaderUniform u = Vector(ShaderUniform::TYPE_3VEC4, rows);
    const float* p = rows.data();
    EXPECT_TRUE(u == p);
    // The uniform holds its own copy of the rows, so changing the vector moves the two apart. The
    // steps add up: 0.0004 is within the tolerance, 0.0014 is beyond it.
    rows[11] += 0.0004f;
    EXPECT_TRUE(u == p);
    rows[11] += 0.001f;
    EXPECT_FALSE(u == p);
    const float* none = nullptr;
    EXPECT_FALSE(u == none);
    EXPECT_FALSE(ShaderUniform() == p);
    // A vec2 buffer has 24 bytes, room for 6 floats with its limits. The type has to be tested
    // before 12 are read.
    EXPECT_FALSE(Vector(ShaderUniform::TYPE_VEC2, {0, 1}) == p);  // a buffer too small for three rows
}

// A value outside the limits is cut to them and still counts as set, so the setter returns true
// and the version rises. A setter of the wrong type returns false and leaves the version
// unchanged.
TEST(ShaderUniform, SettersClampAndCountVersions) {
    ShaderUniform f = Typed(ShaderUniform::TYPE_FLOAT);
    EXPECT_TRUE(f.SetFloat(5e8f));
    EXPECT_EQ(f.GetFloat(), 1e8f);
    EXPECT_EQ(f.GetVersion(), 1);
    EXPECT_FALSE(f.SetInt(1));
    const float v[2] = {1, 2};
    EXPECT_FALSE(f.SetValues(v));
    EXPECT_EQ(f.GetVersion(), 1);

    ShaderUniform i = Typed(ShaderUniform::TYPE_INT);
    EXPECT_TRUE(i.SetInt(2147483647));
    EXPECT_EQ(i.GetInt(), 2147483640);
}

// Clear resets type, buffer, location and automatic id. The use flag survives, so code that reuses
// a cleared uniform must set it itself.
TEST(ShaderUniform, ClearDropsTypeAndValue) {
    ShaderUniform u = Vector(ShaderUniform::TYPE_VEC4, {1, 2, 3, 4});
    u.location = 4;
    u.autoId = 5;
    u.isUsed = true;
    u.Clear();
    EXPECT_EQ(u.GetType(), ShaderUniform::TYPE_NONE);
    EXPECT_EQ(u.GetByteSize(), 0u);
    EXPECT_EQ(u.GetValues(), nullptr);
    EXPECT_EQ(u.location, 0);
    EXPECT_EQ(u.autoId, 0);
    EXPECT_TRUE(u.isUsed);
}

TEST(ShaderUniform, CopiesAreExact) {
    ShaderUniform u = Typed(ShaderUniform::TYPE_VEC2);
    u.ReadValue(nullptr, "0.5 0.25", "0 0", "1 1");
    u.IncrementVersion();
    const ShaderUniform copy = u;
    EXPECT_EQ(copy.GetVersion(), u.GetVersion());
    EXPECT_EQ(copy.GetValues()[1], 0.25f);
    EXPECT_EQ(copy.GetMaxValues()[0], 1.0f);
    // With a shared buffer, a later change to one uniform would show in the other.
    EXPECT_NE(copy.GetValues(), u.GetValues());  // its own buffer
}

// Each case gives the texts and the value and limits expected from them. A null or empty limit
// text keeps the type's initial limit. Reading an int skips leading blanks, accepts a sign and
// stops at the first character that is no digit. The overflowing text ends at 2147483647, above
// the maximum 2147483640, so ReadValue does not clamp as SetInt does.
TEST(ShaderUniform, ReadsValueTextsByType) {
    struct Case {
        Type type;
        const char *val, *min, *max;
        // Double holds each 32-bit int exactly, which float would not, so one element type serves
        // int and float cases alike.
        std::vector<double> values, mins, maxs;  // for int and float one entry each
    } cases[] = {
        {ShaderUniform::TYPE_INT, "42", "-3", "99", {42}, {-3}, {99}},
        {ShaderUniform::TYPE_INT, " +7x", nullptr, "", {7}, {-2147483640.0}, {2147483640.0}},
        {ShaderUniform::TYPE_INT,
         "99999999999",
         nullptr,
         nullptr,
         {2147483647.0},
         {-2147483640.0},
         {2147483640.0}},
        {ShaderUniform::TYPE_INT, "abc", nullptr, nullptr, {0}, {-2147483640.0}, {2147483640.0}},
        {ShaderUniform::TYPE_FLOAT, "0.5", "0", "2", {0.5f}, {0}, {2}},
        {ShaderUniform::TYPE_VEC3, "1 2 3", "-1 -1 -1", "9 9 9", {1, 2, 3}, {-1, -1, -1}, {9, 9, 9}},
        // A text with too few numbers fills what it holds.
        {ShaderUniform::TYPE_VEC4,
         "1 2",
         "",
         "5",
         {1, 2, 0, 0},
         {-1e8, -1e8, -1e8, -1e8},
         {5, 1e8, 1e8, 1e8}},
        {ShaderUniform::TYPE_VEC2, "3\t4", nullptr, nullptr, {3, 4}, {-1e8, -1e8}, {1e8, 1e8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.val);
        ShaderUniform u = Typed(c.type);
        u.ReadValue(nullptr, c.val, c.min, c.max);
        if (c.type == ShaderUniform::TYPE_INT) {
            EXPECT_EQ(u.GetInt(), static_cast<int>(c.values[0]));
            EXPECT_EQ(u.GetMinInt(), static_cast<int>(c.mins[0]));
            EXPECT_EQ(u.GetMaxInt(), static_cast<int>(c.maxs[0]));
        } else if (c.type == ShaderUniform::TYPE_FLOAT) {
            EXPECT_EQ(u.GetFloat(), static_cast<float>(c.values[0]));
            EXPECT_EQ(u.GetMinFloat(), static_cast<float>(c.mins[0]));
            EXPECT_EQ(u.GetMaxFloat(), static_cast<float>(c.maxs[0]));
        } else {
            // The loop runs over the values, so a case must list as many minimums and maximums as
            // it has values.
            for (std::size_t i = 0; i < c.values.size(); ++i) {
                EXPECT_EQ(u.GetValues()[i], static_cast<float>(c.values[i])) << i;
                EXPECT_EQ(u.GetMinValues()[i], static_cast<float>(c.mins[i])) << i;
                EXPECT_EQ(u.GetMaxValues()[i], static_cast<float>(c.maxs[i])) << i;
            }
        }
    }
    // Matrices read nothing and stay the identity.
    ShaderUniform m = Typed(ShaderUniform::TYPE_MATRIX);
    m.ReadValue(nullptr, "2 2 2 2", nullptr, nullptr);
    EXPECT_EQ(m.GetValues()[0], 1.0f);
    EXPECT_EQ(m.GetValues()[1], 0.0f);
}

// A value text is first offered to the driver as the name of an engine value. If it is known, the
// uniform becomes automatic and takes the engine value's type in place of the declared one. A
// literal costs a lookup too, which is why the count reaches 2, and without a value text the
// driver is not asked.
TEST(ShaderUniform, EngineValuesAreLookedUpOnlyForAGivenVal) {
    test::FakeDriver driver;
    ShaderUniform automatic = Typed(ShaderUniform::TYPE_FLOAT);
    automatic.ReadValue(&driver, "MATRIX.World", "0", "1");
    EXPECT_TRUE(automatic.isAuto);
    EXPECT_EQ(automatic.autoId, 2);
    EXPECT_EQ(automatic.GetType(), ShaderUniform::TYPE_MATRIX);  // the engine value's type
    EXPECT_EQ(driver.autoLookups, 1);

    ShaderUniform literal = Typed(ShaderUniform::TYPE_FLOAT);
    literal.ReadValue(&driver, "0.75", nullptr, nullptr);
    EXPECT_FALSE(literal.isAuto);
    EXPECT_EQ(literal.GetFloat(), 0.75f);
    EXPECT_EQ(driver.autoLookups, 2);

    ShaderUniform noVal = Typed(ShaderUniform::TYPE_FLOAT);
    noVal.ReadValue(&driver, nullptr, "0", "1");
    EXPECT_EQ(driver.autoLookups, 2);
    EXPECT_FALSE(noVal.isAuto);
    EXPECT_EQ(noVal.GetMaxFloat(), 1.0f);
}

// Records are addressed by index in the order they were added, and names lead to those indices. A
// repeated name appends a record and redirects the lookup, so index 0 stays valid for whoever
// already holds it.
TEST(ShaderData, FindsRecordsByNameIgnoringCase) {
    GLES20ShaderData data;
    EXPECT_EQ(data.GetId(), -1);
    ShaderUniform first = Typed(ShaderUniform::TYPE_INT);
    first.SetInt(1);
    ShaderUniform second = Typed(ShaderUniform::TYPE_INT);
    second.SetInt(2);
    EXPECT_EQ(data.AddUniform(String("uColor"), first).GetInt(), 1);
    data.AddUniform(String("uOther"), Typed(ShaderUniform::TYPE_FLOAT));
    data.AddUniform(String("UCOLOR"), second);
    // A name added twice keeps both records and finds the later one.
    EXPECT_EQ(data.GetUniformCount(), 3u);
    EXPECT_EQ(data.FindUniform(String("ucolor")), 2);
    EXPECT_EQ(data.GetUniform(0).GetInt(), 1);
    EXPECT_EQ(data.GetUniformName(0), String("uColor"));
    EXPECT_STREQ(data.GetUniformName(2).c_str(), "UCOLOR");
    EXPECT_EQ(data.FindUniform(String("missing")), -1);

    ShaderAttribute position;
    ShaderAttribute uv;
    uv.semantic = ShaderAttribute::SEMANTIC_UV0;
    data.AddAttribute(String("inPos"), position);
    data.AddAttribute(String("inUV0"), uv);
    EXPECT_EQ(data.FindAttribute(String("INUV0")), 1);
    EXPECT_EQ(data.GetAttribute(1).semantic, ShaderAttribute::SEMANTIC_UV0);

    ShaderSampler sampler;
    sampler.sourceId = 5;
    data.AddSampler(String("texture0"), sampler);
    EXPECT_EQ(data.FindSampler(String("Texture0")), 0);
    // Each kind of record has its own names: inPos exists as an attribute and is still unknown as
    // a sampler.
    EXPECT_EQ(data.FindSampler(String("inPos")), -1);
    EXPECT_EQ(data.GetSampler(0).sourceId, 5);
}

// Appended records go behind the existing ones, so indices into the receiving collection stay
// valid while those of the source shift. Here u1 moves from 0 to 1.
TEST(ShaderData, AppendAddsEverythingInOrder) {
    GLES20ShaderData a;
    a.AddUniform(String("u0"), Typed(ShaderUniform::TYPE_INT));
    a.AddSampler(String("s0"), ShaderSampler());
    GLES20ShaderData b;
    b.AddUniform(String("u1"), Vector(ShaderUniform::TYPE_VEC2, {1, 2}));
    b.AddUniform(String("u2"), Typed(ShaderUniform::TYPE_FLOAT));
    b.AddAttribute(String("a0"), ShaderAttribute());
    b.AddSampler(String("s1"), ShaderSampler());
    a.Append(b);
    ASSERT_EQ(a.GetUniformCount(), 3u);
    EXPECT_EQ(a.FindUniform(String("u1")), 1);
    EXPECT_EQ(a.FindUniform(String("u2")), 2);
    EXPECT_EQ(a.GetUniform(1).GetValues()[1], 2.0f);
    EXPECT_EQ(a.GetAttributeCount(), 1u);
    EXPECT_EQ(a.FindSampler(String("s1")), 1);

    // Appending a collection to itself doubles it once.
    a.Append(a);
    // The number of records to copy must be fixed before the first is added, or the loop would
    // chase its own additions. Three uniforms become six, and u0 is now found at its later copy,
    // index 3.
    EXPECT_EQ(a.GetUniformCount(), 6u);
    EXPECT_EQ(a.FindUniform(String("u0")), 3);
    EXPECT_EQ(a.GetSamplerCount(), 4u);
}

// Texture coordinate streams follow the four fixed ones, so uvN maps to 4 + N, from uv0 = 4 to uv7
// = 11. There is no uv8, and a name must match in full apart from letter case.
TEST(ShaderData, AttributeSemanticsFromMeshStreams) {
    const struct {
        const char* text;
        int semantic;
    } cases[] = {
        {"mesh.positions", 0}, {"mesh.normals", 1}, {"MESH.TANGENTS", 2}, {"mesh.colors", 3},
        {"mesh.uv0", 4},       {"MESH.UV3", 7},     {"Mesh.Uv7", 11},
    };
    for (const auto& c : cases) {
        ShaderAttribute a;
        EXPECT_TRUE(a.SetSemanticFromText(c.text)) << c.text;
        EXPECT_EQ(a.semantic, c.semantic) << c.text;
    }
    ShaderAttribute a;
    // Starts from a value other than the default 0, so that a refused text which reset the
    // semantic would be noticed.
    a.semantic = 3;
    for (const char* unknown : {"mesh.uv8", "positions", "", "mesh.position"}) {
        EXPECT_FALSE(a.SetSemanticFromText(unknown)) << unknown;
        EXPECT_EQ(a.semantic, 3) << unknown;
    }
    EXPECT_EQ(ShaderAttribute().semantic, ShaderAttribute::SEMANTIC_POSITIONS);
}

// ReadSource returns whether the driver supplies the texture. False is an ordinary answer, as for
// a file name, and leaves the sampler non-automatic. Without a driver a $ name gives false as
// well.
TEST(ShaderData, SamplerSourcesComeFromTheDriver) {
    test::FakeDriver driver;
    ShaderSampler automatic;
    EXPECT_TRUE(automatic.ReadSource(&driver, "$Shadow"));
    EXPECT_TRUE(automatic.isAuto);
    EXPECT_EQ(automatic.sourceId, 0x30000);
    ShaderSampler plain;
    EXPECT_FALSE(plain.ReadSource(&driver, "grass.pvr"));
    EXPECT_FALSE(plain.isAuto);
    EXPECT_FALSE(plain.ReadSource(nullptr, "$shadow"));
}

}  // namespace
