// libFuzzer target: the JSON reader and the argument wrappers over arbitrary
// text, as a server answer or a stored record would reach them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "webtools/JsonArguments.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"

namespace {

using ovwebtools::ByName;
using ovwebtools::JsonReader;

void Walk(const JsonReader& reader, int depth) {
    if (depth > 8) return;
    std::string text;
    int integer = 0;
    double number = 0;
    bool flag = false;
    reader.read(text);
    reader.read(integer);
    reader.read(number);
    reader.read(flag);
    for (auto it = reader.begin(); it != reader.end(); ++it) Walk(*it, depth + 1);
    reader[0].ToString();
    reader["item"].ToString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const JsonReader reader(text);
    Walk(reader, 0);

    ovwebtools::RequiredArgument<std::string> item;
    ovwebtools::RequiredArgument<int> quantity;
    ovwebtools::OptionalArgument<double> price;
    ovwebtools::OptionalArgument<bool> hidden;
    std::string first;
    reader >> ByName("item", item);
    reader >> ByName("quantity", quantity);
    reader >> ByName("price", price);
    reader >> ByName("hidden", hidden);
    reader["items"] >> ovwebtools::IndexedValue(0, first);

    const char* const known[] = {"item", "quantity", "price", "hidden"};
    std::map<std::string, ovwebtools::CustomArgument> extended;
    reader >> ovwebtools::ExcludeItems(known, extended);
    std::map<std::string, std::string> members;
    reader.read(members);
    std::vector<std::pair<std::string, std::string>> rest;
    reader.readMembersExcept(known, known + 4, rest);

    // What was read writes back, and the written text parses again.
    ovwebtools::JsonWriter writer;
    writer << ByName("item", item);
    writer << ByName("price", price);
    writer.insertAll(extended);
    writer.insertRawList(rest);
    if (!JsonReader(writer.ToString()).IsValid()) __builtin_trap();
    return 0;
}
