// The entity factory and the creation of map element entities.

#include <gtest/gtest.h>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/gen/CDecorationEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/types/CTemplateEntity.h"

namespace {

// The game time the tests' elements are placed at.
constexpr int64_t kNow = 123456;

// Checks how a four-letter tag becomes an entity and how a template becomes the thing placed on
// the map. CreateEntityByTag picks the class from the tag; CreateMapElementEntity then picks the
// element from the template's type and gives it the template's id and the time passed in. The
// inherited set-up registers the game's readers before each test, and the tests own what they
// create through unique_ptr.
class FactoryTest : public EntityRecordTest {};

TEST_F(FactoryTest, TemplateEntityStartsWithItsDefaults) {
    std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("TMPL"));
    auto* tmpl = dynamic_cast<CTemplateEntity*>(entity.get());
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->GetSprite(), "debug.sprite");
    EXPECT_EQ(tmpl->GetAnimation(), "0");
    EXPECT_EQ(tmpl->GetSpriteFolder(), "main");
    EXPECT_EQ(tmpl->GetName(), "");
    EXPECT_EQ(tmpl->GetTextId(), "");
    EXPECT_EQ(tmpl->GetString6(), "");
    // The OR of the five numbers is 0 only when every one of them is 0, so one check covers them
    // all.
    EXPECT_EQ(tmpl->GetId() | tmpl->GetCategory() | tmpl->GetTrackingItemId() | tmpl->GetTrackingItemType() |
                  tmpl->GetInt5(),
              0);
    EXPECT_EQ(tmpl->GetRecordSize(), 77);
}

TEST_F(FactoryTest, UnknownTagsMakeNothing) {
    EXPECT_EQ(CreateEntityByTag(0), nullptr);
    EXPECT_EQ(CreateEntityByTag(MakeEntityTag("ZZZZ")), nullptr);
    // Tags are compared with their letter case: "TMPL" names a type and "tmpl" does not.
    EXPECT_EQ(CreateEntityByTag(MakeEntityTag("tmpl")), nullptr);
}

TEST_F(FactoryTest, DecorationTemplatePlacesADecoration) {
    std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("DECT"));
    auto& decoration = static_cast<CTemplateEntity&>(*entity);
    decoration.SetId(5301);
    std::unique_ptr<CMapElementEntity> element = CreateMapElementEntity(decoration, kNow);
    ASSERT_NE(element, nullptr);
    EXPECT_NE(dynamic_cast<CDecorationEntity*>(element.get()), nullptr);
    EXPECT_EQ(element->GetType(), MakeEntityTag("DECO"));
    EXPECT_EQ(element->GetTemplateId(), 5301);
    // The time goes in as a 64-bit integer and comes back as a double, which holds 123456 exactly.
    EXPECT_EQ(element->GetCreationTime(), 123456.0);
    EXPECT_EQ(element->GetElementId(), 0);
    EXPECT_EQ(element->GetTileX(), 0);
    EXPECT_EQ(element->GetOrientation(), 0);
}

TEST_F(FactoryTest, EveryMapTemplatePlacesItsElement) {
    const struct {
        const char* templateTag;
        const char* elementTag;
    } cases[] = {
        {"PFBT", "PFBE"}, {"COMT", "COMM"}, {"CRET", "CREA"}, {"DECT", "DECO"}, {"FFHT", "FFHE"},
        {"JTTT", "JTTE"}, {"MINT", "MINE"}, {"PATT", "PATH"}, {"PETB", "PETS"}, {"PLAT", "PLAN"},
        {"PROD", "HOUS"}, {"REST", "WORK"}, {"SPTM", "SPEM"}, {"TBBT", "TBBU"}, {"TRET", "TREA"},
        {"WILT", "WILD"}, {"WONT", "WOND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateTag);
        uint32_t templateTag = 0, elementTag = 0;
        ASSERT_TRUE(ParseEntityTag(c.templateTag, templateTag));
        ASSERT_TRUE(ParseEntityTag(c.elementTag, elementTag));
        std::unique_ptr<CEntity> entity = CreateEntityByTag(templateTag);
        auto* tmpl = dynamic_cast<CTemplateEntity*>(entity.get());
        ASSERT_NE(tmpl, nullptr);
        // The 42 has to travel from the template to the element's template id, so a type whose
        // creation left it out would fail below.
        tmpl->SetId(42);
        std::unique_ptr<CMapElementEntity> element = CreateMapElementEntity(*tmpl, kNow);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetType(), elementTag);
        EXPECT_EQ(element->GetTemplateId(), 42);
    }
    // Templates of things not placed on a town map place nothing.
    for (const char* tag : {"TMPL", "MTMP", "BUIL", "INVT", "MOIT", "STOT"}) {
        // These tags do name entities, as the next check proves, so the null result comes from the
        // kind of template and not from an unknown tag.
        std::unique_ptr<CEntity> entity = MakeByTag(tag);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(CreateMapElementEntity(static_cast<CTemplateEntity&>(*entity), kNow), nullptr) << tag;
    }
}

}  // namespace
