/*
 * Turns the text of a remote configuration into a list of bounded changes and writes that list
 * into the live shop, expansion and level records. The work has three stages: ViewFeatureTables
 * copies names, kinds and ids out of the tables, MapGameFeatures runs a Mapper over the text and
 * that copy, and ApplyFeatureChanges checks that the tables still match the copy before it writes.
 * A change names its record by position, not by pointer, so the stages depend on walking the
 * tables in the same order. Problems with single elements become log lines in the result, while an
 * unreadable section leaves the result not ok and without changes.
 */
#include "game/online/remote/CRMFeatureMapper.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CExpansionPriceEntity.h"
#include "datarecords/entities/gen/CLevelUpInfoEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/market/MarketElement.h"
#include "webtools/JsonParse.h"

namespace game::sns {

namespace {

using Bounds = FeatureBounds;

// A JSON integer: null reads as 0, a number is truncated; anything else
// (text, object, a number past 64 bits) is no integer.
bool ReadInteger(const Json::Value& value, std::int64_t& out) {
    if (value.isNull()) {
        out = 0;
        return true;
    }
    // Tested before the double branch because JsonCpp also answers isDouble for integers, and a
    // double would lose digits past 2^53.
    if (value.isInt64()) {
        out = value.asInt64();
        return true;
    }
    // A value that is still unsigned here lies above the int64 maximum. It is refused now, since
    // isDouble would also accept it.
    if (value.isUInt64()) return false;
    if (value.isDouble()) {
        const double number = value.asDouble();
        // The limit sits a little under 2^63 (about 9.22e18), so the cast below stays defined; NaN
        // and the infinities have no integer. The cast drops the fraction towards zero: 2.9 gives
        // 2, and -0.5 gives 0, which then passes a lower bound of 0.
        if (!std::isfinite(number) || std::fabs(number) >= 9.0e18) return false;
        out = static_cast<std::int64_t>(number);
        return true;
    }
    return false;
}

// A requirement's value: a number, or the leading decimal integer of a text
// (0 when it has none); false when it overflows.
bool ReadRequirementValue(const Json::Value& value, std::int64_t& out) {
    // Anything but text follows the plain integer rules, so a null requirement counts as 0.
    if (!value.isString()) return ReadInteger(value, out);
    const std::string text = value.asString();
    std::size_t i = 0;
    bool negative = false;
    // Either sign is stepped over, but only '-' negates. "-5" reads as -5, which the caller's
    // lower bound of 0 then refuses.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t result = 0;
    // Reading stops at the first character that is no digit: "12abc" gives 12, and " 12" gives 0
    // because of its leading space.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before the multiplication, as signed overflow is undefined. With result
        // 922337203685477580, a digit 7 still fits (it gives the int64 maximum exactly), while a
        // digit 8 is refused.
        if (result > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return false;
        result = result * 10 + digit;
    }
    out = negative ? -result : result;
    return true;
}

// Both ends are inclusive.
bool Within(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value >= low && value <= high;
}

// Serves one mapping: Run moves m_out to the caller, so a second Run on the same object would
// start from a moved-from result. The view is held by reference and has to outlive the mapper.
class Mapper {
public:
    Mapper(const FeatureTablesView& view, std::uint32_t level, std::uint32_t xp)
        : m_view(view), m_level(level), m_xp(xp) {}

    FeatureMapping Run(const std::string& text);

private:
    void Log(std::string line) { m_out.log.push_back(std::move(line)); }
    // Values of all fields travel as double. The bounds keep the integers within 32 bits, which a
    // double holds exactly, and the drop chance needs the fraction.
    void Add(FeatureChange::Table table, FeatureChange::Field field, std::size_t position, double value) {
        m_out.changes.push_back({table, field, static_cast<std::uint32_t>(position), value});
    }
    // The element's integer member `key` within [low, high]; logs and answers
    // false otherwise.
    bool Bounded(const Json::Value& owner, const char* key, std::int64_t low, std::int64_t high,
                 const std::string& where, std::int64_t& out);
    std::size_t Limited(const Json::Value& array, const char* section);
    // Each object of a list of {"type", "value"}, with its type ("" when it has none).
    template <class Visit>
    void EachTyped(const Json::Value& list, const char* section, Visit visit) {
        // An absent list reads as null and ends here without a log line. Elements that are no
        // objects are passed over silently too, but they still count towards the element limit.
        if (!list.isArray()) return;
        const std::size_t count = Limited(list, section);
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            const Json::Value& element = list[i];
            if (!element.isObject()) continue;
            const Json::Value& type = element["type"];
            visit(type.isString() ? type.asString() : std::string(), element);
        }
    }
    void MapFeatures(const Json::Value& features);
    void MapFeature(const Json::Value& feature, std::size_t position, const FeatureEntryView& entry);
    void MapExpansionPrices(const Json::Value& prices);
    void MapLevels(const Json::Value& levels);

    const FeatureTablesView& m_view;
    const std::uint32_t m_level;
    const std::uint32_t m_xp;
    FeatureMapping m_out;
};

// A missing member reads as null and so as 0: it passes where low is 0 and fails where low is 1.
// The owner's kind is checked first because JsonCpp does not allow a lookup by name on a number or
// a text. When the answer is false, out may still hold the value that was out of range, so callers
// must not use it.
bool Mapper::Bounded(const Json::Value& owner, const char* key, std::int64_t low, std::int64_t high,
                     const std::string& where, std::int64_t& out) {
    const Json::Value& value = owner.isObject() ? owner[key] : Json::Value::nullSingleton();
    if (ReadInteger(value, out) && Within(out, low, high)) return true;
    Log(where + ": \"" + key + "\" is outside " + std::to_string(low) + " to " + std::to_string(high) +
        "; skipped");
    return false;
}

// Gives the number of elements to walk, at most kMaxElements, and logs when the rest is dropped.
// It also works for an object, whose size is its member count; MapLevels relies on that.
std::size_t Mapper::Limited(const Json::Value& array, const char* section) {
    const std::size_t size = array.size();
    if (size <= Bounds::kMaxElements) return size;
    Log(std::string("\"") + section + "\" has " + std::to_string(size) + " elements; only the first " +
        std::to_string(Bounds::kMaxElements) + " are read");
    return Bounds::kMaxElements;
}

// Checks the whole structure first and maps afterwards. Each early return therefore hands back ok
// as false, an empty change list and one log line with the reason.
FeatureMapping Mapper::Run(const std::string& text) {
    // The length is checked before parsing, so an oversized text costs no parse time or memory.
    if (text.size() > Bounds::kMaxConfigText) {
        Log("the configuration has " + std::to_string(text.size()) + " bytes, more than " +
            std::to_string(Bounds::kMaxConfigText) + ": refused whole");
        return std::move(m_out);
    }
    Json::Value config;
    if (!ovwebtools::ReadJson(text, config, {64}) || !config.isObject()) {
        Log("the configuration does not read as a JSON object");
        return std::move(m_out);
    }
    const Json::Value& section = config["game"];
    if (!section.isObject()) {
        Log("the configuration has no \"game\" section");
        return std::move(m_out);
    }
    const Json::Value& features = section["features"];
    const Json::Value& prices = section["expansion_prices"];
    const Json::Value& levels = section["level_progression"];
    // Missing members read as null and fail these tests. Levels may come as an array or as an
    // object keyed by name; MapLevels handles both.
    if (!features.isArray() || !prices.isArray() || !(levels.isArray() || levels.isObject())) {
        Log("the \"game\" section lacks \"features\", \"expansion_prices\" or \"level_progression\"");
        return std::move(m_out);
    }
    // Every step would take the prices of an element that does not exist.
    if (prices.empty()) {
        Log("the \"game\" section's \"expansion_prices\" is empty");
        return std::move(m_out);
    }
    // The three steps only append to m_out. Elements skipped inside them do not clear ok, so a
    // partly usable configuration still applies its usable values.
    MapFeatures(features);
    MapExpansionPrices(prices);
    MapLevels(levels);
    m_out.ok = true;
    return std::move(m_out);
}

// Looks for each feature's shop entry by a linear search and passes on the entry's index, which
// becomes the position of its changes. Features without a matching entry are dropped without a log
// line. If two features share a name, both add changes to the same entry, and the later ones win
// because changes are applied in list order.
void Mapper::MapFeatures(const Json::Value& features) {
    const std::size_t count = Limited(features, "features");
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& feature = features[i];
        if (!feature.isObject()) continue;
        const Json::Value& nameValue = feature["name"];
        const std::string name = nameValue.isString() ? nameValue.asString() : std::string();
        for (std::size_t e = 0; e < m_view.entries.size(); ++e) {
            const FeatureEntryView& entry = m_view.entries[e];
            // Entries without a price record or template have no name to match, so they are passed
            // over here.
            if (!entry.hasPrice || entry.name != name) continue;
            MapFeature(feature, e, entry);
            break;
        }
    }
}

// Collects the changes of one shop entry. Attributes and harvest are read for map templates only,
// while a level requirement is read for any matched entry, because it goes to the price record and
// not to the template.
void Mapper::MapFeature(const Json::Value& feature, std::size_t position, const FeatureEntryView& entry) {
    const std::string where = "feature \"" + entry.name + "\"";
    const auto add = [this, position](FeatureChange::Field field, double value) {
        Add(FeatureChange::kMarket, field, position, value);
    };
    if (entry.mapTemplate) {
        const Json::Value& attributes = feature["attributes"];
        if (attributes.isObject()) {
            const Json::Value& collectible = attributes["collectible"];
            if (!collectible.isNull()) {
                // A collectible that is no object, such as a bare number, fails categoryOk below.
                // It ends in the log line and changes nothing.
                const Json::Value& chance = collectible.isObject() ? collectible["chance"] : collectible;
                std::int64_t category = 0;
                // A percent, as the templates hold it and the drop's roll of 0-100 reads it.
                const bool chanceOk =
                    (chance.isNull() || chance.isNumeric()) && !chance.isBool() &&
                    (chance.isNull() || (chance.asDouble() >= 0.0 && chance.asDouble() <= 100.0));
                const bool categoryOk = collectible.isObject() &&
                                        ReadInteger(collectible["category"], category) &&
                                        Within(category, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max());
                // Chance and category are written together or not at all, so a template does not
                // get a new chance with an old category. {"chance": 12.5, "category": 3} adds 12.5
                // and 3; an empty object adds 0 and 0, since missing members read as 0.
                if (chanceOk && categoryOk) {
                    add(FeatureChange::kCollectibleChance, chance.isNull() ? 0.0 : chance.asDouble());
                    add(FeatureChange::kCollectibleCategory, static_cast<double>(category));
                } else {
                    Log(where + ": its collectible chance or category is out of bounds; skipped");
                }
            }
            std::int64_t population = 0;
            // The isMember test keeps an absent population from being read as 0 and overwriting
            // the template's value.
            if (entry.productionBuilding && attributes.isMember("population") &&
                Bounded(attributes, "population", 0, Bounds::kMaxCount, where, population))
                add(FeatureChange::kPopulation, static_cast<double>(population));
        }
        const Json::Value& harvest = feature["harvest"];
        if (harvest.isObject() && (entry.productionBuilding || entry.resourceBuilding)) {
            std::int64_t interval = 0;
            // An absent interval reads as 0, which is below the minimum of 1, so it is logged and
            // the old interval stays. The harvest results below are mapped all the same.
            if (Bounded(harvest, "interval", Bounds::kMinIntervalMinutes, Bounds::kMaxIntervalMinutes, where,
                        interval))
                add(FeatureChange::kInterval, static_cast<double>(interval));
            // Harvest entries of other types are ignored without a log line. Experience may use
            // the full positive 32-bit range, while money stops at kMaxAmount.
            EachTyped(harvest["result"], "harvest", [&](const std::string& type, const Json::Value& result) {
                if (type != "coins" && type != "cash" && type != "xp") return;
                std::int64_t value = 0;
                if (!Bounded(result, "value", 0,
                             type == "xp" ? std::numeric_limits<std::int32_t>::max() : Bounds::kMaxAmount,
                             where + " " + type, value))
                    return;
                if (type == "xp") {
                    add(FeatureChange::kCollectXp, static_cast<double>(value));
                } else {
                    // Currency and amount go in as a pair, so that an amount is not counted in the
                    // previous currency. The template takes one such pair: if a list holds both
                    // coins and cash, the later entry overwrites the earlier one.
                    add(FeatureChange::kProductCurrency, type == "cash" ? 1.0 : 0.0);
                    add(FeatureChange::kProductAmount, static_cast<double>(value));
                }
            });
        }
    }
    // Each requirement is itself an array, with the name at index 0 and the value at index 2;
    // index 1 is not read.
    const Json::Value& requirements = feature["requirements"];
    if (!requirements.isArray()) return;
    const std::size_t count = Limited(requirements, "requirements");
    for (Json::ArrayIndex r = 0; r < count; ++r) {
        const Json::Value& requirement = requirements[r];
        if (!requirement.isArray() || requirement.empty()) continue;
        const Json::Value& nameValue = requirement[0u];
        const std::string name = nameValue.isString() ? nameValue.asString() : std::string();
        const bool level = name == "level";
        // Population is taken only where the template has a field for it; other requirement names
        // are skipped silently.
        if (!level && !(name == "population" && entry.mapTemplate && entry.hasRequiredPopulation)) continue;
        std::int64_t value = 0;
        // An array of one or two elements has no value, which reads as null and so as 0.
        const Json::Value& raw = requirement.size() > 2 ? requirement[2u] : Json::Value::nullSingleton();
        // The required level is kept in 16 bits.
        const std::int64_t high = level ? std::numeric_limits<std::int16_t>::max() : Bounds::kMaxCount;
        // For a level, "12" and 12 both give 12, and 32767 is the highest accepted. 40000 is
        // logged and leaves the old requirement in place.
        if (!ReadRequirementValue(raw, value) || !Within(value, 0, high)) {
            Log(where + ": its \"" + name + "\" requirement is out of bounds; skipped");
            continue;
        }
        add(level ? FeatureChange::kRequiredLevel : FeatureChange::kRequiredPopulation,
            static_cast<double>(value));
    }
}

// Writes one price per step by position and then fills the remaining steps from the last element
// read. With 3 prices and 5 steps, steps 0 to 2 take their own prices, and steps 3 and 4 take
// those of element 2.
void Mapper::MapExpansionPrices(const Json::Value& prices) {
    const std::size_t count = Limited(prices, "expansion_prices");
    const std::size_t steps = m_view.expansionCount;
    // The steps keep the numbering the table starts with.
    const std::int64_t base = 0;
    bool lastOk = false;
    std::int64_t lastCoins = 0;
    std::int64_t lastCash = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Json::Value& price = prices[static_cast<Json::ArrayIndex>(i)];
        const std::string where = "expansion price " + std::to_string(i);
        std::int64_t coins = 0;
        std::int64_t cash = 0;
        // Overwritten on each pass, so after the loop it tells about the last element only. The
        // short circuit may leave cash at 0 or coins out of range, so both may be used only when
        // lastOk is true.
        lastOk = price.isObject() && Bounded(price, "coins", 0, Bounds::kMaxAmount, where, coins) &&
                 Bounded(price, "cash", 0, Bounds::kMaxAmount, where, cash);
        lastCoins = coins;
        lastCash = cash;
        // Elements past the last step are still checked, and logged if they are bad, but they have
        // no step to change.
        if (i >= steps || !lastOk) continue;
        Add(FeatureChange::kExpansion, FeatureChange::kStepIndex, i, static_cast<double>(base + i));
        Add(FeatureChange::kExpansion, FeatureChange::kStepCoins, i, static_cast<double>(coins));
        Add(FeatureChange::kExpansion, FeatureChange::kStepCash, i, static_cast<double>(cash));
    }
    // With a bad last element there is no price to repeat, so the steps past the array keep their
    // old prices.
    if (!lastOk) return;
    for (std::size_t i = count; i < steps; ++i) {
        Add(FeatureChange::kExpansion, FeatureChange::kStepIndex, i, static_cast<double>(base + i));
        Add(FeatureChange::kExpansion, FeatureChange::kStepCoins, i, static_cast<double>(lastCoins));
        Add(FeatureChange::kExpansion, FeatureChange::kStepCash, i, static_cast<double>(lastCash));
    }
}

// Sorts the usable elements by experience and takes the sorted index g as both the table position
// and, plus one, the level number. Unusable elements are left out before sorting, so those after
// them move up by one.
void Mapper::MapLevels(const Json::Value& levels) {
    struct Level {
        std::int64_t xp;
        // Points into the parsed configuration, which Run keeps alive until the mapping ends.
        const Json::Value* element;
    };
    std::vector<Level> sorted;
    const std::size_t count = Limited(levels, "level_progression");
    // An object's members come in name order.
    const Json::Value::Members names = levels.isObject() ? levels.getMemberNames() : Json::Value::Members();
    // In name order "10" comes before "2", so an object's order says nothing about the levels; the
    // sort below settles it.
    for (std::size_t i = 0; i < count; ++i) {
        const Json::Value& element =
            levels.isObject() ? levels[names[i]] : levels[static_cast<Json::ArrayIndex>(i)];
        std::int64_t xp = 0;
        if (!element.isObject() || !Bounded(element, "xp", 0, std::numeric_limits<std::int32_t>::max(),
                                            "level " + std::to_string(i), xp))
            continue;
        sorted.push_back({xp, &element});
    }
    // The sort is stable, so elements with equal experience keep the order they were read in and
    // the result is repeatable.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Level& a, const Level& b) { return a.xp < b.xp; });
    for (std::size_t g = 0; g < sorted.size() && g < m_view.levelCount; ++g) {
        // Index g stands for level g + 1. For a player of level 5 with 1200 experience, indexes 0
        // to 4 are skipped, and index 5 (level 6) is written only if it needs at least 1200. The
        // cast to unsigned is exact because Bounded has already refused negative values.
        if (g < m_level || static_cast<std::uint64_t>(sorted[g].xp) < m_xp) continue;
        const Json::Value& element = *sorted[g].element;
        Add(FeatureChange::kLevel, FeatureChange::kLevelNumber, g, static_cast<double>(g + 1));
        Add(FeatureChange::kLevel, FeatureChange::kLevelXp, g, static_cast<double>(sorted[g].xp));
        // Starts at zero, and all four slots are written below. A level without a "rewards" list
        // therefore has its old rewards replaced by 0; they are not kept.
        double rewards[4] = {0, 0, 0, 0};
        EachTyped(element["rewards"], "rewards", [&](const std::string& type, const Json::Value& reward) {
            const int slot = type == "coins"    ? 0
                             : type == "cash"   ? 1
                             : type == "energy" ? 2
                             : type == "item"   ? 3
                                                : -1;
            std::int64_t value = 0;
            // If a type occurs twice, the later value replaces the earlier one; they are not added
            // up.
            if (slot >= 0 && Bounded(reward, "value", 0, Bounds::kMaxAmount,
                                     "level " + std::to_string(g + 1) + " " + type, value))
                rewards[slot] = static_cast<double>(value);
        });
        Add(FeatureChange::kLevel, FeatureChange::kLevelCoins, g, rewards[0]);
        Add(FeatureChange::kLevel, FeatureChange::kLevelCash, g, rewards[1]);
        Add(FeatureChange::kLevel, FeatureChange::kLevelEnergy, g, rewards[2]);
        Add(FeatureChange::kLevel, FeatureChange::kLevelItem, g, rewards[3]);
    }
}

// The ids come in the map's ascending key order, so an id's index in the result is the position
// that changes use. A null map gives an empty list.
template <class Map>
std::vector<int> IdsOf(const Map* map) {
    std::vector<int> ids;
    if (map == nullptr) return ids;
    ids.reserve(map->size());
    for (const auto& entry : *map) ids.push_back(entry.first);
    return ids;
}

template <class Map>
bool SameIds(const Map* map, const std::vector<int>& ids) {
    const std::size_t size = map != nullptr ? map->size() : 0;
    // Equal sizes are established first, so that ids[i++] below stays within range.
    if (size != ids.size()) return false;
    std::size_t i = 0;
    // Both sides are in ascending key order, so one pass compares them. Null records are refused
    // here as well, because ApplyFeatureChanges dereferences each record without a further test.
    for (const auto& entry : *map)
        if (entry.first != ids[i++] || entry.second == nullptr) return false;
    return true;
}

// Writes one field into the entry's template, or into its price record for the required level.
// Each case tests the pointer it needs, so a field that the template's class does not have is
// ignored.
void ApplyToEntry(CMarketElement& element, FeatureChange::Field field, double value) {
    // The shop hands its templates out read-only; the remote configuration
    // is their one writer, on the main thread.
    auto* tmpl = const_cast<CTemplateEntity*>(element.GetTemplate());
    auto* map = tmpl != nullptr && tmpl->IsMapTemplate() ? static_cast<CMapTemplateEntity*>(tmpl) : nullptr;
    // dynamic_cast of a null template gives null, so these three need no test of their own.
    auto* production = dynamic_cast<CProductionBuildingTemplateEntity*>(tmpl);
    auto* resource = dynamic_cast<CResourceBuildingTemplateEntity*>(tmpl);
    auto* building = dynamic_cast<CBuildingTemplateEntity*>(tmpl);
    // Suits all the integer fields. The drop chance uses value itself, because this cast would
    // turn 12.5 into 12.
    const auto whole = static_cast<std::int32_t>(value);
    switch (field) {
        case FeatureChange::kCollectibleChance:
            if (map != nullptr) map->SetCollectionDropChance(static_cast<float>(value));
            break;
        case FeatureChange::kCollectibleCategory:
            if (map != nullptr) map->SetCollectionId(whole);
            break;
        case FeatureChange::kPopulation:
            if (production != nullptr) production->SetPopulation(whole);
            break;
        case FeatureChange::kInterval:
            if (building != nullptr) building->SetProductionMinutes(whole);
            break;
        case FeatureChange::kProductCurrency:
            if (production != nullptr) production->SetProductMoneyKind(whole);
            if (resource != nullptr) resource->SetProductMoneyKind(whole);
            break;
        case FeatureChange::kProductAmount:
            if (production != nullptr) production->SetProductAmount(whole);
            if (resource != nullptr) resource->SetProductAmount(whole);
            break;
        case FeatureChange::kCollectXp:
            if (map != nullptr) map->SetCollectXp(whole);
            break;
        case FeatureChange::kRequiredLevel:
            // The required level is stored through SetSortIndex. The narrowing loses nothing, as
            // the mapper refuses levels above 32767.
            if (CMarketPriceEntity* price = element.GetPriceEntity())
                price->SetSortIndex(static_cast<std::int16_t>(whole));
            break;
        case FeatureChange::kRequiredPopulation:
            if (resource != nullptr) resource->SetRequiredPopulation(whole);
            break;
        // Step and level fields belong to the other tables and have nothing to write here.
        default:
            break;
    }
}

}  // namespace

// Copies what the mapping needs, so that the mapper does not touch live records from its thread.
// The pointers in entryIdentity are kept for comparison only and are not dereferenced.
FeatureTablesView ViewFeatureTables(const FeatureTables& tables) {
    FeatureTablesView view;
    if (tables.marketElements != nullptr) {
        for (const CMarketElement* element : *tables.marketElements) {
            FeatureEntryView entry;
            const CTemplateEntity* tmpl = element != nullptr ? element->GetTemplate() : nullptr;
            const CMarketPriceEntity* price = element != nullptr ? element->GetPriceEntity() : nullptr;
            // Null elements and entries lacking a template or price keep the default view, which
            // MapFeatures skips.
            entry.hasPrice = price != nullptr && tmpl != nullptr;
            if (entry.hasPrice) {
                entry.name = price->GetNameKey();
                entry.mapTemplate = tmpl->IsMapTemplate();
                // The static_cast rests on IsMapTemplate, and IsProductionBuilding is asked only
                // of a template that passed it.
                const auto* map = entry.mapTemplate ? static_cast<const CMapTemplateEntity*>(tmpl) : nullptr;
                entry.productionBuilding = map != nullptr && map->IsProductionBuilding() &&
                                           tmpl->GetCategory() != FeatureBounds::kUnproductiveCategory;
                entry.resourceBuilding = tmpl->GetType() == CResourceBuildingTemplateEntity::kTag;
                entry.hasRequiredPopulation =
                    dynamic_cast<const CResourceBuildingTemplateEntity*>(tmpl) != nullptr;
            }
            // Pushed for null elements too. Leaving them out would shift the later positions, and
            // changes would land in the wrong shop entries.
            view.entries.push_back(std::move(entry));
            view.entryIdentity.push_back(element);
        }
    }
    view.expansionIds = IdsOf(tables.expansionPrices);
    view.levelIds = IdsOf(tables.levelProgression);
    view.expansionCount = view.expansionIds.size();
    view.levelCount = view.levelIds.size();
    return view;
}

// A fresh Mapper for each call means that no state is shared between calls; the view must stay
// unchanged until the call returns.
FeatureMapping MapGameFeatures(const std::string& configText, const FeatureTablesView& view,
                               std::uint32_t playerLevel, std::uint32_t playerXp) {
    return Mapper(view, playerLevel, playerXp).Run(configText);
}

// Validates all three tables first and writes afterwards, so a refusal leaves them untouched.
// Changes are applied in list order, and a later change to the same field wins.
bool ApplyFeatureChanges(const FeatureTables& tables, const FeatureTablesView& view,
                         const std::vector<FeatureChange>& changes) {
    const std::size_t entries = tables.marketElements != nullptr ? tables.marketElements->size() : 0;
    // The shop list must hold the same pointers in the same order. The count is compared first, so
    // std::equal reads no element past the end, and the list is dereferenced only when it has
    // entries.
    if (entries != view.entryIdentity.size() ||
        (entries > 0 &&
         !std::equal(view.entryIdentity.begin(), view.entryIdentity.end(), tables.marketElements->begin())) ||
        !SameIds(tables.expansionPrices, view.expansionIds) ||
        !SameIds(tables.levelProgression, view.levelIds))
        return false;
    // Turns the map into a vector indexed by position. With ids 3, 7 and 9, position 1 is the
    // record of id 7.
    std::vector<CExpansionPriceEntity*> steps;
    if (tables.expansionPrices != nullptr)
        for (const auto& entry : *tables.expansionPrices) steps.push_back(entry.second.get());
    std::vector<CLevelUpInfoEntity*> levels;
    if (tables.levelProgression != nullptr)
        for (const auto& entry : *tables.levelProgression) levels.push_back(entry.second.get());
    for (const FeatureChange& change : changes) {
        const std::size_t at = change.position;
        const auto whole = static_cast<std::int32_t>(change.value);
        switch (change.table) {
            case FeatureChange::kMarket:
                // A position outside its table is ignored, here and in the two cases below.
                if (at < entries && (*tables.marketElements)[at] != nullptr)
                    ApplyToEntry(*(*tables.marketElements)[at], change.field, change.value);
                break;
            case FeatureChange::kExpansion: {
                if (at >= steps.size()) break;
                CExpansionPriceEntity& step = *steps[at];
                if (change.field == FeatureChange::kStepIndex) step.SetIndex(whole);
                if (change.field == FeatureChange::kStepCoins) step.SetCoins(whole);
                if (change.field == FeatureChange::kStepCash) step.SetCash(whole);
                break;
            }
            case FeatureChange::kLevel: {
                if (at >= levels.size()) break;
                CLevelUpInfoEntity& level = *levels[at];
                if (change.field == FeatureChange::kLevelNumber)
                    level.SetLevel(static_cast<std::int16_t>(whole));
                if (change.field == FeatureChange::kLevelXp) level.SetXpRequired(whole);
                if (change.field == FeatureChange::kLevelCoins) level.SetInt1(whole);
                if (change.field == FeatureChange::kLevelCash) level.SetInt2(whole);
                if (change.field == FeatureChange::kLevelEnergy) level.SetMaxEnergy(whole);
                if (change.field == FeatureChange::kLevelItem) level.SetInt3(whole);
                break;
            }
        }
    }
    return true;
}

}  // namespace game::sns
