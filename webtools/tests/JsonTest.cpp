// The JSON reader, writer and argument wrappers: the result codes of every
// read and write rule, member order, and a purchase-shaped record that reads
// and writes back unchanged.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "webtools/CustomArgument.h"
#include "webtools/JsonArguments.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"
#include "webtools/ResultCodes.h"

namespace {

using ovwebtools::ByName;
using ovwebtools::CustomArgument;
using ovwebtools::JsonReader;
using ovwebtools::JsonWriter;
using ovwebtools::kErrorBadArgument;
using ovwebtools::kErrorWrongState;
using ovwebtools::kOk;
using ovwebtools::OptionalArgument;
using ovwebtools::RequiredArgument;
using ovwebtools::ResultCode;

std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonReaderTest, ParsesOrHoldsNull) {
    JsonReader reader;
    EXPECT_FALSE(reader.IsValid());
    EXPECT_EQ(reader.parse(R"({"a":[1,2,{"b":null}]})"), kOk);
    EXPECT_TRUE(reader.IsObject());
    EXPECT_EQ(reader.size(), 1u);
    EXPECT_EQ(reader["a"].size(), 3u);
    EXPECT_TRUE(reader["a"][2].IsObject());
    EXPECT_TRUE(reader["a"][2].HasMember("b"));
    EXPECT_FALSE(reader["a"][2]["b"].IsValid());

    EXPECT_EQ(reader.parse("{\"a\":"), kErrorBadArgument);
    EXPECT_FALSE(reader.IsValid());
    EXPECT_EQ(reader.parse(static_cast<const char*>(nullptr)), kErrorBadArgument);
    EXPECT_EQ(reader.parse(""), kErrorBadArgument);
    EXPECT_FALSE(JsonReader(static_cast<const char*>(nullptr)).IsValid());
    EXPECT_FALSE(JsonReader(std::string("not json")).IsValid());
    EXPECT_EQ(JsonReader("17").size(), 0u);

    // Deeper than the nesting limit is refused, not a crash; within it parses.
    EXPECT_EQ(reader.parse(Nested(200)), kOk);
    EXPECT_EQ(reader.parse(Nested(300)), kErrorBadArgument);
    EXPECT_EQ(reader.parse(Nested(100000)), kErrorBadArgument);
    EXPECT_FALSE(reader.IsValid());

    // A copy keeps the value after the original parses something else.
    JsonReader original(R"({"k":"v"})");
    const JsonReader copy(original);
    JsonReader member = original["k"];
    original.parse("[]");
    EXPECT_EQ(copy.ToString(), R"({"k":"v"})");
    EXPECT_EQ(member.ToString(), R"("v")");
}

TEST(JsonReaderTest, LookupsOfTheWrongKindGiveNullReaders) {
    const JsonReader array("[1,2]");
    const JsonReader object(R"({"x":1})");
    const JsonReader text(R"("x")");
    EXPECT_FALSE(array["x"].IsValid());
    EXPECT_FALSE(array.HasMember("x"));
    EXPECT_FALSE(text["x"].IsValid());
    EXPECT_FALSE(object[0].IsValid());
    EXPECT_FALSE(object[static_cast<const char*>(nullptr)].IsValid());
    EXPECT_FALSE(array[-1].IsValid());
    EXPECT_FALSE(array[2].IsValid());
    EXPECT_TRUE(array[1].IsValid());
    EXPECT_FALSE(JsonReader()["x"][3]["y"].IsValid());
}

TEST(JsonReaderTest, TypedReadCodes) {
    const JsonReader values(R"({"text":"t","int":-5,"big":4294967296,"uint":3000000000,"real":2.5,
        "whole":3.0,"bool":true,"null":null,"list":[1],"object":{}})");
    struct Row {
        const char* member;
        ResultCode text, integer, unsignedInteger, boolean, number;
    };
    const ResultCode ok = kOk, bad = kErrorBadArgument, none = kErrorWrongState;
    const Row rows[] = {
        {"text", ok, bad, bad, bad, bad},
        {"int", bad, ok, bad, bad, ok},
        {"big", bad, bad, bad, bad, ok},
        {"uint", bad, bad, ok, bad, ok},
        {"real", bad, bad, bad, bad, ok},
        {"whole", bad, bad, bad, bad, ok},  // integers must be JSON integers
        {"bool", bad, bad, bad, ok, bad},
        {"null", none, none, none, none, none},
        {"missing", none, none, none, none, none},
        {"list", bad, bad, bad, bad, bad},
        {"object", bad, bad, bad, bad, bad},
    };
    for (const Row& row : rows) {
        const JsonReader member = values[row.member];
        std::string text;
        int integer = 0;
        unsigned unsignedInteger = 0;
        bool boolean = false;
        double number = 0;
        EXPECT_EQ(member.read(text), row.text) << row.member;
        EXPECT_EQ(member.read(integer), row.integer) << row.member;
        EXPECT_EQ(member.read(unsignedInteger), row.unsignedInteger) << row.member;
        EXPECT_EQ(member.read(boolean), row.boolean) << row.member;
        EXPECT_EQ(member.read(number), row.number) << row.member;
    }
    std::int64_t wide = 0;
    EXPECT_EQ(values["big"].read(wide), kOk);
    EXPECT_EQ(wide, 4294967296);
    double number = 0;
    EXPECT_EQ(values["int"].read(number), kOk);
    EXPECT_EQ(number, -5.0);
}

TEST(JsonReaderTest, NamedReadCodes) {
    const JsonReader object(R"({"name":"n","flag":true,"nothing":null,"count":2})");
    std::string text = "kept";
    bool flag = false;
    EXPECT_EQ(JsonReader().read("name", text), kErrorWrongState);
    EXPECT_EQ(JsonReader("[]").read("name", text), kErrorWrongState);
    EXPECT_EQ(object.read("absent", text), kErrorBadArgument);
    EXPECT_EQ(object.read(static_cast<const char*>(nullptr), text), kErrorBadArgument);
    EXPECT_EQ(object.read("nothing", text), kErrorWrongState);
    EXPECT_EQ(object.read("count", text), kErrorBadArgument);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(object.read("name", text), kOk);
    EXPECT_EQ(text, "n");
    EXPECT_EQ(object.read("name", flag), kErrorBadArgument);
    EXPECT_EQ(object.read("flag", flag), kOk);
    EXPECT_TRUE(flag);
}

TEST(JsonReaderTest, IteratesElementsInOrderAndMembersByName) {
    const JsonReader object(R"({"b":2,"a":1,"B":3,"aa":4})");
    std::vector<std::string> names;
    std::vector<int> values;
    for (auto it = object.begin(); it != object.end(); ++it) {
        names.push_back(it.key());
        int value = 0;
        EXPECT_EQ((*it).read(value), kOk);
        values.push_back(value);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "aa", "b"}));
    EXPECT_EQ(values, (std::vector<int>{3, 1, 4, 2}));

    const JsonReader array(R"([3,"x",null])");
    std::vector<std::string> texts;
    for (auto it = array.begin(); it != array.end(); it++) texts.push_back((*it).ToString());
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "\"x\"", "null"}));

    EXPECT_FALSE(JsonReader("5").begin() != JsonReader("5").end());
    EXPECT_FALSE(JsonReader().begin() != JsonReader().end());
}

TEST(JsonReaderTest, MembersAsTextAndExceptions) {
    const JsonReader object(R"({"z":[1, 2],"a":"t","m":{"k":null}})");
    std::map<std::string, std::string> members{{"stale", "x"}};
    ASSERT_EQ(object.read(members), kOk);
    EXPECT_EQ(members,
              (std::map<std::string, std::string>{{"a", "\"t\""}, {"m", R"({"k":null})"}, {"z", "[1,2]"}}));
    EXPECT_EQ(JsonReader("[1]").read(members), kErrorWrongState);

    std::vector<std::pair<std::string, std::string>> kept;
    const char* const excluded[] = {"a", "q"};
    ASSERT_EQ(object.readMembersExcept(excluded, excluded + 2, kept), kOk);
    EXPECT_EQ(kept,
              (std::vector<std::pair<std::string, std::string>>{{"m", R"({"k":null})"}, {"z", "[1,2]"}}));
    const char* const withNull[] = {"a", nullptr};
    EXPECT_EQ(object.readMembersExcept(withNull, withNull + 2, kept), kErrorBadArgument);
    EXPECT_EQ(object.readMembersExcept(nullptr, nullptr, kept), kErrorBadArgument);
    EXPECT_EQ(JsonReader().readMembersExcept(excluded, excluded + 2, kept), kErrorWrongState);
    EXPECT_EQ(kept.size(), 2u);
}

TEST(JsonTextTest, CompactFormsOfReaderAndWriter) {
    const JsonReader reader("{ \"b\" : [ 1 , 2.5 ] , \"a\" : \"\xc3\xa9\" }");
    EXPECT_EQ(reader.ToString(), "{\"a\":\"\xc3\xa9\",\"b\":[1,2.5]}");
    std::string text = "old";
    EXPECT_EQ(reader.ToString(text), kOk);
    EXPECT_EQ(text, reader.ToString());
    EXPECT_EQ(JsonReader().ToString(), "null");

    JsonWriter writer;
    EXPECT_EQ(writer.ToString(), "null");
    writer.insert("b", 1);
    writer.insert("a", "x");
    EXPECT_EQ(writer.ToString(), R"({"a":"x","b":1})");
    EXPECT_EQ(writer.ToString(text), kOk);
    EXPECT_EQ(text, "{\"a\":\"x\",\"b\":1}\n");
}

TEST(JsonWriterTest, WritesInsertsAndChildren) {
    JsonWriter root;
    EXPECT_EQ(root.write(7), kOk);
    EXPECT_EQ(root.ToString(), "7");
    EXPECT_EQ(root.write("text"), kOk);
    EXPECT_EQ(root.ToString(), "\"text\"");
    EXPECT_EQ(root.write(static_cast<const char*>(nullptr)), kErrorBadArgument);
    EXPECT_EQ(root.write(true), kOk);
    EXPECT_EQ(root.ToString(), "true");
    EXPECT_FALSE(root.IsObject());

    // Inserting turns the value into an object; a member is replaced.
    EXPECT_EQ(root.insert("n", 1), kOk);
    EXPECT_EQ(root.insert("n", std::string("two")), kOk);
    EXPECT_EQ(root.insert("t", static_cast<const char*>(nullptr)), kErrorBadArgument);
    EXPECT_TRUE(root.IsObject());
    {
        JsonWriter child(root, "child");
        EXPECT_EQ(root.ToString(), R"({"child":null,"n":"two"})");
        JsonWriter grandChild(child, "deep");
        grandChild.write(std::string("d"));
        child.insert("x", false);
    }
    EXPECT_EQ(root.ToString(), R"({"child":{"deep":"d","x":false},"n":"two"})");

    JsonWriter list;
    EXPECT_EQ(list.makeArray(), kOk);
    EXPECT_EQ(list.ToString(), "[]");
    EXPECT_TRUE(list.IsArray());
    list.append(root);
    list.append(root);
    EXPECT_EQ(list.ToString(), "[" + root.ToString() + "," + root.ToString() + "]");
}

TEST(JsonWriterTest, InsertAllAndRawListStopAtTheFirstError) {
    std::map<std::string, CustomArgument> members;
    members["a_text"] = CustomArgument("t");
    members["b_int"] = CustomArgument(CustomArgument::Kind::Integer, "-12");
    members["c_json"] = CustomArgument(CustomArgument::Kind::Json, R"({"k":[true]})");
    JsonWriter writer;
    ASSERT_EQ(writer.insertAll(members), kOk);
    EXPECT_EQ(writer.ToString(), R"({"a_text":"t","b_int":-12,"c_json":{"k":[true]}})");

    members["b_int"] = CustomArgument(CustomArgument::Kind::Integer, "1.5");
    members["c_json"] = CustomArgument(CustomArgument::Kind::Json, "{broken");
    JsonWriter stopped;
    EXPECT_EQ(stopped.insertAll(members), kErrorBadArgument);
    EXPECT_EQ(stopped.ToString(), R"({"a_text":"t"})");

    JsonWriter raw;
    raw.insert("b", 1);
    EXPECT_EQ(raw.insertRawList({{"b", "[2]"}, {"a", "\"x\""}, {"c", "nope"}, {"d", "4"}}),
              kErrorBadArgument);
    EXPECT_EQ(raw.ToString(), R"({"a":"x","b":[2]})");
    EXPECT_EQ(raw.insertRawList({{"d", " 4 "}}), kOk);
    EXPECT_EQ(raw.ToString(), R"({"a":"x","b":[2],"d":4})");
}

TEST(ArgumentTest, ByNameReadRules) {
    const JsonReader object(R"({"text":"t","count":3,"nothing":null})");
    const JsonReader notObject("[1]");
    struct Row {
        const char* what;
        const JsonReader* reader;
        const char* member;
        ResultCode required;
        ResultCode optional;
        bool set;  // the optional wrapper's flag afterwards
    };
    const JsonReader none;
    const Row rows[] = {
        {"null reader", &none, "text", kErrorWrongState, kOk, false},
        {"not an object", &notObject, "text", kErrorWrongState, kOk, false},
        {"absent", &object, "absent", kErrorBadArgument, kOk, false},
        {"null member", &object, "nothing", kErrorWrongState, kOk, false},
        {"wrong type", &object, "count", kErrorBadArgument, kErrorBadArgument, false},
        {"text", &object, "text", kOk, kOk, true},
    };
    for (const Row& row : rows) {
        RequiredArgument<std::string> required;
        OptionalArgument<std::string> optional;
        EXPECT_EQ(*row.reader >> JsonReader::ByName(row.member, required), row.required) << row.what;
        EXPECT_EQ(required.IsSet(), row.required == kOk) << row.what;
        EXPECT_EQ(*row.reader >> ByName(row.member, optional), row.optional) << row.what;
        EXPECT_EQ(optional.IsSet(), row.set) << row.what;
    }
    RequiredArgument<int> count;
    ASSERT_EQ(object >> ByName("count", count), kOk);
    EXPECT_EQ(count.Get(), 3);
    EXPECT_EQ(count.ToString(), "3");
    // A plain value follows the required rule.
    std::string plain;
    EXPECT_EQ(object >> ByName("nothing", plain), kErrorWrongState);
    EXPECT_EQ(object >> ByName("text", plain), kOk);
    EXPECT_EQ(plain, "t");
}

TEST(ArgumentTest, ByNameWriteRules) {
    RequiredArgument<std::string> required;
    OptionalArgument<int> optional;
    JsonWriter writer;
    EXPECT_EQ(writer << JsonWriter::ByName("r", required), kErrorBadArgument);
    EXPECT_EQ(writer << JsonWriter::ByName("o", optional), kOk);
    EXPECT_EQ(writer.ToString(), "{}");
    required.Set("v");
    optional.Set(-4);
    const OptionalArgument<double> price(2.5);
    const OptionalArgument<unsigned> big(4000000000u);
    EXPECT_EQ(writer << ByName("r", required), kOk);
    EXPECT_EQ(writer << ByName("o", optional), kOk);
    EXPECT_EQ(writer << ByName("p", price), kOk);
    EXPECT_EQ(writer << ByName("u", big), kOk);
    EXPECT_EQ(writer << ByName(static_cast<const char*>(nullptr), required), kErrorBadArgument);
    EXPECT_EQ(writer.ToString(), R"({"o":-4,"p":2.5,"r":"v","u":4000000000})");
    EXPECT_EQ(required.ToString(), "v");
    EXPECT_EQ(price.ToString(), "2.50");
}

TEST(ArgumentTest, ValidatorsAreTheRecordsToAsk) {
    RequiredArgument<std::string, ovwebtools::StringValidator> name;
    const JsonReader object(R"({"name":""})");
    // No validator runs inside the read: an empty text is read and set.
    EXPECT_EQ(object >> ByName("name", name), kOk);
    EXPECT_TRUE(name.IsSet());
    EXPECT_FALSE(name.IsValid());
    name.Set("n");
    EXPECT_TRUE(name.IsValid());
}

// A list of records that reads itself from an array member.
struct CodeList {
    std::vector<int> codes;
    ResultCode readResult = kOk;  // what the list's own read answers

    ResultCode read(const JsonReader& reader) {
        if (!reader.IsArray()) return kErrorWrongState;
        for (auto it = reader.begin(); it != reader.end(); ++it) {
            int code = 0;
            if ((*it).read(code) != kOk) return kErrorBadArgument;
            codes.push_back(code);
        }
        return readResult;
    }
};

TEST(ArgumentTest, RecordListAndIndexedValue) {
    const JsonReader object(R"({"list":[1,2],"nothing":null,"bad":["x"],"texts":["a","b"]})");
    struct Row {
        const JsonReader reader;
        const char* member;
        ResultCode code;
    };
    const Row rows[] = {
        {JsonReader(), "list", kErrorWrongState},
        {JsonReader("[]"), "list", kErrorWrongState},
        {object, "absent", kErrorBadArgument},
        {object, "nothing", kErrorWrongState},
        {object, "bad", kErrorBadArgument},  // the list's own code
        {object, "list", kOk},
    };
    for (const Row& row : rows) {
        CodeList list;
        EXPECT_EQ(row.reader >> ByName(row.member, list), row.code) << row.member;
    }
    CodeList list;
    ASSERT_EQ(object >> ByName("list", list), kOk);
    EXPECT_EQ(list.codes, (std::vector<int>{1, 2}));

    const JsonReader texts = object["texts"];
    std::string text;
    EXPECT_EQ(texts >> ovwebtools::IndexedValue(1, text), kOk);
    EXPECT_EQ(text, "b");
    EXPECT_EQ(texts >> ovwebtools::IndexedValue(2, text), kErrorBadArgument);
    EXPECT_EQ(texts >> ovwebtools::IndexedValue(-1, text), kErrorBadArgument);
    EXPECT_EQ(object >> ovwebtools::IndexedValue(0, text), kErrorWrongState);
    EXPECT_EQ(JsonReader() >> ovwebtools::IndexedValue(0, text), kErrorWrongState);
    EXPECT_EQ(object["list"] >> ovwebtools::IndexedValue(0, text), kErrorBadArgument);
}

TEST(ArgumentTest, ExcludeItemsKeepsTheRestAndStopsAtNull) {
    const JsonReader object(R"({"a":"t","b":7,"c":1.5,"d":[1],"e":null,"f":"after","item":"x"})");
    const char* const excluded[] = {"item"};
    std::map<std::string, CustomArgument> members;
    EXPECT_EQ(object >> ovwebtools::ExcludeItems(excluded, members), kErrorBadArgument);
    ASSERT_EQ(members.size(), 4u);  // "e" is null: stops before "f"
    EXPECT_EQ(members["a"], CustomArgument("t"));
    EXPECT_EQ(members["b"], CustomArgument(CustomArgument::Kind::Integer, "7"));
    EXPECT_EQ(members["c"], CustomArgument(CustomArgument::Kind::Json, "1.5"));
    EXPECT_EQ(members["d"], CustomArgument(CustomArgument::Kind::Json, "[1]"));
    std::string text;
    EXPECT_EQ(members["b"].ToString(text), kOk);
    EXPECT_EQ(text, "7");
    EXPECT_EQ(members["d"].ToString(text), kErrorBadArgument);
    EXPECT_EQ(text, "7");
    // A lookup of a new name inserts an empty text.
    EXPECT_EQ(members["new"].ToString(text), kOk);
    EXPECT_EQ(text, "");

    const std::vector<const char*> withNull = {"a", nullptr};
    EXPECT_EQ(object >> ovwebtools::ExcludeItems(withNull, members), kErrorBadArgument);
    EXPECT_EQ(JsonReader("[]") >> ovwebtools::ExcludeItems(excluded, members), kErrorWrongState);
    EXPECT_EQ(JsonReader() >> ovwebtools::ExcludeItems(excluded, members), kErrorWrongState);

    const ovwebtools::CustomAttribute setting("client_id", CustomArgument("abc"));
    EXPECT_EQ(setting.key(), "client_id");
    EXPECT_EQ(setting.value().GetText(), "abc");
}

// A record of the purchase records' shape: two required members, two optional
// ones, a list of sub-records and every unknown member kept.
struct Method {
    RequiredArgument<std::string> type;
    RequiredArgument<double> price;
    OptionalArgument<std::string> display;

    ResultCode read(const JsonReader& reader) {
        if (ResultCode code = reader >> ByName("type", type)) return code;
        if (ResultCode code = reader >> ByName("price", price)) return code;
        return reader >> ByName("display", display);
    }
    ResultCode write(JsonWriter& writer) const {
        if (ResultCode code = writer << ByName("type", type)) return code;
        if (ResultCode code = writer << ByName("price", price)) return code;
        return writer << ByName("display", display);
    }
};

struct MethodList {
    std::vector<Method> methods;

    ResultCode read(const JsonReader& reader) {
        if (!reader.IsArray()) return kErrorWrongState;
        for (auto it = reader.begin(); it != reader.end(); ++it) {
            Method method;
            if (ResultCode code = method.read(*it)) return code;
            methods.push_back(method);
        }
        return kOk;
    }
    ResultCode write(JsonWriter& writer) const {
        writer.makeArray();
        for (const Method& method : methods) {
            JsonWriter element;
            if (ResultCode code = method.write(element)) return code;
            writer.append(element);
        }
        return kOk;
    }
};

struct PurchaseRecord {
    RequiredArgument<std::string> item;
    RequiredArgument<int> quantity;
    OptionalArgument<int> replacedQuantity;
    OptionalArgument<std::string> locale;
    MethodList methods;
    std::map<std::string, CustomArgument> extended;

    ResultCode read(const JsonReader& reader) {
        static const char* const kKnown[] = {"item", "quantity", "replaced_quantity", "locale", "methods"};
        if (ResultCode code = reader >> ByName("item", item)) return code;
        if (ResultCode code = reader >> ByName("quantity", quantity)) return code;
        if (ResultCode code = reader >> ByName("replaced_quantity", replacedQuantity)) return code;
        if (ResultCode code = reader >> ByName("locale", locale)) return code;
        if (ResultCode code = reader >> ByName("methods", methods)) return code;
        return reader >> ovwebtools::ExcludeItems(kKnown, extended);
    }
    ResultCode write(JsonWriter& writer) const {
        if (ResultCode code = writer << ByName("item", item)) return code;
        if (ResultCode code = writer << ByName("quantity", quantity)) return code;
        if (ResultCode code = writer << ByName("replaced_quantity", replacedQuantity)) return code;
        if (ResultCode code = writer << ByName("locale", locale)) return code;
        if (ResultCode code = writer << ByName("methods", methods)) return code;
        return writer.insertAll(extended);
    }
};

TEST(ArgumentTest, PurchaseShapedRecordWritesBackIdentically) {
    const std::string texts[] = {
        R"({"campaign":{"id":[1,2],"on":true},"item":"gems_10","locale":"de_DE",)"
        R"("methods":[{"display":"1,99 \u20ac","price":1.5,"type":"ios"},{"price":2.25,"type":"partner"}],)"
        R"("quantity":10,"rank":-3,"tag":"\u00e9t\u00e9"})",
        R"({"item":"coins","methods":[],"quantity":1,"replaced_quantity":2})",
    };
    for (const std::string& text : texts) {
        PurchaseRecord record;
        ASSERT_EQ(record.read(JsonReader(text)), kOk) << text;
        JsonWriter writer;
        ASSERT_EQ(record.write(writer), kOk);
        // The writer keeps UTF-8 as it is; compare with the text's own compact form.
        EXPECT_EQ(writer.ToString(), JsonReader(text).ToString());
        PurchaseRecord again;
        ASSERT_EQ(again.read(JsonReader(writer.ToString())), kOk);
        JsonWriter second;
        again.write(second);
        EXPECT_EQ(second.ToString(), writer.ToString());
    }
    PurchaseRecord first;
    ASSERT_EQ(first.read(JsonReader(texts[0])), kOk);
    EXPECT_EQ(first.methods.methods.size(), 2u);
    EXPECT_FALSE(first.methods.methods[1].display.IsSet());
    EXPECT_EQ(first.extended.size(), 3u);
    EXPECT_EQ(first.extended["tag"].GetText(), "\xc3\xa9t\xc3\xa9");

    // A required member missing from a sub-record fails the record.
    PurchaseRecord broken;
    EXPECT_EQ(broken.read(JsonReader(R"({"item":"x","quantity":1,"methods":[{"type":"ios"}]})")),
              kErrorBadArgument);
    EXPECT_EQ(broken.read(JsonReader(R"({"item":"x","quantity":1})")), kErrorBadArgument);
    EXPECT_EQ(broken.read(JsonReader(R"({"item":"x","quantity":1,"methods":null})")), kErrorWrongState);
}

}  // namespace
