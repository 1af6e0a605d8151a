// The records read from and written to their JSON texts, and the events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iap/BillingMethod.h"
#include "iap/Event.h"
#include "iap/Result.h"
#include "iap/TransactionInfo.h"
#include "iap/tests/TestSupport.h"

namespace {

using iap::Code;
using iap_test::LogCapture;

// Drives the JSON records through one table and the event classes through direct checks. A table
// row names a record kind, its input, the expected code, the log line and the text written back;
// ReadAndWrite turns the kind into a real object, reads, optionally changes and writes it, and the
// test compares all three results. Because writing follows a failed read too, the rows also fix
// what a failure leaves in the record. The later tests cover what the written text cannot show:
// derived price texts, null against empty getters, the dump, and whether event handles share or
// copy.
enum class Record { Billing, BillingList, Transaction, Extended, Result };

struct RecordCase {
    const char* name;
    Record record;
    const char* json;
    Code code;
    const char* log;                                  // the one log line, or null for none
    const char* written;                              // the compact text written back afterwards
    // ReadAndWrite applies this to the two transaction kinds; on a row of another kind it would
    // have no effect.
    void (*change)(iap::TransactionInfo&) = nullptr;  // applied between read and write
};

// Builds the tail of a log line by joining literals, so both arguments must be string literals.
// BILLING_STEP("price", "m_price") gives: reader >> ovwebtools::JsonReader::ByName("price",
// m_price) and a newline. The field name is part of the compared text, so a field renamed in the
// logged expression has to be renamed in the rows too.
#define BILLING_STEP(member, field) "reader >> ovwebtools::JsonReader::ByName(\"" member "\", " field ")\n"

constexpr const char* kFullMethod =
    R"({"type":"ios","name":"apple","currency":"USD","currency_symbol":"$","price":1.5,"display_price":"$1.50",)"
    R"("replaced_price":2.5,"replaced_display_price":"$2.50"})";
// Written members come out sorted by name, whatever their order in the input, so this text differs
// from kFullMethod in order but not in content.
constexpr const char* kFullMethodWritten =
    R"({"currency":"USD","currency_symbol":"$","display_price":"$1.50","name":"apple","price":1.5,)"
    R"("replaced_display_price":"$2.50","replaced_price":2.5,"type":"ios"})";
// What an untouched transaction writes: error starts at the smallest 32-bit integer and both
// states at -1, so a record that read nothing can be told from one that read zeros.
constexpr const char* kTransactionDefaults =
    R"({"billing_name":"","billing_type":"","error":-2147483648,"error_message":"","error_string":"",)"
    R"("payment_state":-1,"process_count":0,"seconds_before_transaction":0,"timestamp":"","transaction_state":-1,)"
    R"("transaction_time":""})";
// The members are already in sorted order, which lets one text serve as input and as expected
// output. The process_count of 4000000000 is above 2147483647, so a signed 32-bit field could not
// carry it through.
constexpr const char* kFullTransaction =
    R"({"billing_name":"apple","billing_type":"ios","error":-2147483646,"error_message":"limit","error_string":"bad",)"
    R"("payment_state":1,"process_count":4000000000,"seconds_before_transaction":30,"timestamp":"1700000000",)"
    R"("transaction_state":2,"transaction_time":"2026-12-18"})";

// Failures leave different remains. In a billing method, a member that cannot be read logs its
// step and clears the record, giving "{}". A value that is read but fails its check logs nothing
// and keeps the members taken before it: with price 0, type, name, currency and symbol remain, and
// display_price is not reached. A result does not clear: a bad text after code 7 still writes 7.
// Transactions skip missing, null or mistyped members and answer kOk, and a billing list drops a
// method that fails its check while still succeeding.
const RecordCase kRecordCases[] = {
    {"billing method: every member round trip", Record::Billing, kFullMethod, iap::kOk, nullptr,
     kFullMethodWritten},
    {"billing method: unknown members written back unchanged", Record::Billing,
     R"({"type":"ios","name":"apple","currency":"USD","currency_symbol":"$","price":1.5,"display_price":"$1.50",)"
     R"("content_id":"pack_7","meta":{"tier":[1,2.5,null],"on":true}})",
     iap::kOk, nullptr,
     R"({"content_id":"pack_7","currency":"USD","currency_symbol":"$","display_price":"$1.50",)"
     R"("meta":{"on":true,"tier":[1,2.5,null]},"name":"apple","price":1.5,"type":"ios"})"},
    {"billing method: price 0 fails its check silently, half read", Record::Billing,
     R"({"type":"ios","name":"apple","currency":"USD","currency_symbol":"$","price":0,"display_price":"$0"})",
     iap::kBadArgument, nullptr, R"({"currency":"USD","currency_symbol":"$","name":"apple","type":"ios"})"},
    {"billing method: a price text fails step 5 and clears", Record::Billing,
     R"({"type":"ios","name":"apple","currency":"USD","currency_symbol":"$","price":"1.99","display_price":"$1.99"})",
     iap::kBadArgument, "BillingMethod parse failed [0x80000002] on : " BILLING_STEP("price", "m_price"),
     "{}"},
    {"billing method: replaced price -1 fails silently", Record::Billing,
     R"({"type":"ios","name":"a","currency":"USD","currency_symbol":"$","price":1,"display_price":"$1",)"
     R"("replaced_price":-1})",
     iap::kBadArgument, nullptr,
     R"({"currency":"USD","currency_symbol":"$","display_price":"$1","name":"a","price":1.0,"type":"ios"})"},
    {"billing method: an empty replaced display price fails silently", Record::Billing,
     R"({"type":"ios","name":"a","currency":"USD","currency_symbol":"$","price":1,"display_price":"$1",)"
     R"("replaced_display_price":""})",
     iap::kBadArgument, nullptr,
     R"({"currency":"USD","currency_symbol":"$","display_price":"$1","name":"a","price":1.0,"type":"ios"})"},
    {"billing method: a missing type", Record::Billing, R"({"name":"a"})", iap::kBadArgument,
     "BillingMethod parse failed [0x80000002] on : " BILLING_STEP("type", "m_type"), "{}"},
    {"billing method: an empty type fails its check", Record::Billing, R"({"type":"","name":"a"})",
     iap::kBadArgument, nullptr, "{}"},
    {"billing method: a null name", Record::Billing, R"({"type":"ios","name":null})", iap::kWrongState,
     "BillingMethod parse failed [0x80000003] on : " BILLING_STEP("name", "m_name"), "{}"},
    {"billing method: a numeric symbol", Record::Billing,
     R"({"type":"ios","name":"a","currency":"USD","currency_symbol":36})", iap::kBadArgument,
     "BillingMethod parse failed [0x80000002] on : " BILLING_STEP("currency_symbol", "m_currency_symbol"),
     "{}"},
    {"billing method: a text replaced price", Record::Billing,
     R"({"type":"ios","name":"a","currency":"USD","currency_symbol":"$","price":1,"display_price":"$1",)"
     R"("replaced_price":"2"})",
     iap::kBadArgument,
     "BillingMethod parse failed [0x80000002] on : " BILLING_STEP("replaced_price", "m_replaced_price"),
     "{}"},
    {"billing method: not an object", Record::Billing, "[1]", iap::kWrongState,
     "BillingMethod parse failed [0x80000003] on : " BILLING_STEP("type", "m_type"), "{}"},
    {"billing list: a method with price 0 is dropped", Record::BillingList,
     R"([{"type":"ios","name":"a","currency":"USD","currency_symbol":"$","price":0,"display_price":"$0"},)"
     R"({"type":"ios","name":"b","currency":"USD","currency_symbol":"$","price":2,"display_price":"$2"}])",
     iap::kOk, nullptr,
     R"([{"currency":"USD","currency_symbol":"$","display_price":"$2","name":"b","price":2.0,"type":"ios"}])"},
    {"billing list: an object is not a list", Record::BillingList, kFullMethod, iap::kBadArgument,
     "BillingMethods expected a json array", "null"},
    {"transaction: an empty object keeps the defaults", Record::Transaction, "{}", iap::kOk, nullptr,
     kTransactionDefaults},
    {"transaction: missing, null and mistyped members keep their values", Record::Transaction,
     R"({"payment_state":"1","process_count":-3,"billing_type":7,"error":null,"timestamp":17,"transaction_state":1})",
     iap::kOk, nullptr,
     R"({"billing_name":"","billing_type":"","error":-2147483648,"error_message":"","error_string":"",)"
     R"("payment_state":-1,"process_count":0,"seconds_before_transaction":0,"timestamp":"","transaction_state":1,)"
     R"("transaction_time":""})"},
    {"transaction: every member round trip", Record::Transaction, kFullTransaction, iap::kOk, nullptr,
     kFullTransaction},
    {"transaction: not an object reads as nothing", Record::Transaction, "[]", iap::kOk, nullptr,
     kTransactionDefaults},
    {"extended transaction: unknown members written back unchanged", Record::Extended,
     R"({"receipt_id":"r1","store":{"id":9},"payment_state":1})", iap::kOk, nullptr,
     R"({"billing_name":"","billing_type":"","error":-2147483648,"error_message":"","error_string":"",)"
     R"("payment_state":1,"process_count":0,"receipt_id":"r1","seconds_before_transaction":0,"store":{"id":9},)"
     R"("timestamp":"","transaction_state":-1,"transaction_time":""})"},
    {"extended transaction: the three keys as read win over later values", Record::Extended,
     R"({"error_message":"A","seconds_before_transaction":5,"error_string":"E"})", iap::kOk, nullptr,
     R"({"billing_name":"","billing_type":"","error":-2147483648,"error_message":"A","error_string":"F",)"
     R"("payment_state":-1,"process_count":0,"seconds_before_transaction":5,"timestamp":"","transaction_state":-1,)"
     R"("transaction_time":"T"})",
     [](iap::TransactionInfo& t) {
         // The input held "A" and 5, and these are written again despite the new values here; "T"
         // and "F" do reach the output. Code that changes a record after reading it cannot count
         // on every change being written.
         t.error_message = "B";              // read: the text as read wins
         t.seconds_before_transaction = 60;  // read: the value as read wins
         t.transaction_time = "T";           // not read: the new value is written
         t.error_string = "F";               // an own key: the new value is written
     }},
    {"result: only a code", Record::Result, R"({"iap_error":-5})", iap::kOk, nullptr, R"({"iap_error":-5})"},
    {"result: code and text round trip", Record::Result, R"({"iap_error":0,"iap_error_string":"done"})",
     iap::kOk, nullptr, R"({"iap_error":0,"iap_error_string":"done"})"},
    {"result: a null text is no text", Record::Result, R"({"iap_error":3,"iap_error_string":null})", iap::kOk,
     nullptr, R"({"iap_error":3})"},
    {"result: a missing code", Record::Result, R"({"iap_error_string":"x"})", iap::kBadArgument,
     "Result parse failed [0x80000002] on : reader >> ovwebtools::JsonReader::ByName(\"iap_error\", "
     "m_errorCode)\n",
     R"({"iap_error":-2147483648})"},
    {"result: a code as text", Record::Result, R"({"iap_error":"0"})", iap::kBadArgument,
     "Result parse failed [0x80000002] on : reader >> ovwebtools::JsonReader::ByName(\"iap_error\", "
     "m_errorCode)\n",
     R"({"iap_error":-2147483648})"},
    {"result: a numeric text keeps the code read", Record::Result, R"({"iap_error":7,"iap_error_string":1})",
     iap::kBadArgument,
     "Result parse failed [0x80000002] on : reader >> "
     "ovwebtools::JsonReader::ByName(\"iap_error_string\", m_errorString)\n",
     R"({"iap_error":7})"},
};

// Reads the case's record, applies its change and writes it back.
Code ReadAndWrite(const RecordCase& c, std::string& written) {
    const ovwebtools::JsonReader reader(c.json);
    ovwebtools::JsonWriter writer;
    Code code = iap::kOk;
    switch (c.record) {
        case Record::Billing: {
            iap::BillingMethod method;
            code = method.read(reader);
            // Runs whatever the read returned, because the rows of failed reads state what is left
            // in the record.
            method.write(writer);
            break;
        }
        case Record::BillingList: {
            iap::BillingMethodArray list;
            // The list parses the raw text itself, so the reader made above plays no part in this
            // branch.
            code = list.parse(c.json);
            list.write(writer);
            break;
        }
        case Record::Transaction:
        case Record::Extended: {
            iap::TransactionInfo plain;
            iap::TransactionInfoExtended extended;
            // Both kinds are handled through a reference to the base type, so the extended rows
            // get their own reading and writing only if those calls dispatch virtually. This also
            // lets one change function serve both kinds.
            iap::TransactionInfo& record = c.record == Record::Extended ? extended : plain;
            code = record.read(reader);
            // Has to stand between the read and the write: the rows with a change test which of
            // the two values, read or set later, ends up in the text.
            if (c.change != nullptr) c.change(record);
            record.write(writer);
            break;
        }
        case Record::Result: {
            iap::Result result;
            code = result.read(reader);
            result.write(writer);
            break;
        }
    }
    written = writer.ToString();
    return code;
}

TEST(Records, ReadCodesLogLinesAndWrittenTexts) {
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        // A capture of its own for each row keeps the line count below from including lines of
        // earlier rows.
        LogCapture log;
        std::string written;
        EXPECT_EQ(ReadAndWrite(c, written), c.code);
        if (c.log != nullptr) {
            // An assertion that stops the test, since the next two lines index the first entry and
            // must not run on an empty list.
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].first, ovwebtools::kLogMinor);
            EXPECT_EQ(log.Lines()[0].second, c.log);
        } else {
            // The message is evaluated only when the check fails, that is when there is at least
            // one line, so front() is not called on an empty list.
            EXPECT_TRUE(log.Lines().empty()) << log.Texts().front();
        }
        // The comparison is textual, so member order and number form count as well: a price read
        // as 1 is expected back as 1.0.
        EXPECT_EQ(written, c.written);
    }
}

// Builds a method for the tests that need a valid one. A failed read is reported with its JSON but
// does not stop the caller, which then goes on with whatever the read left.
iap::BillingMethod Method(const std::string& json) {
    iap::BillingMethod method;
    EXPECT_EQ(method.read(ovwebtools::JsonReader(json)), iap::kOk) << json;
    return method;
}

TEST(Records, BillingMethodIsoTextsAndDiscounts) {
    iap::BillingMethod euro = Method(
        R"({"type":"ios","name":"a","currency":"EUR","currency_symbol":"€","price":0.99,"display_price":"9,99 €",)"
        R"("replaced_price":1.99,"replaced_display_price":"€ 19,99 €"})");
    // The ISO text comes from the display text by swapping the symbol for the currency code, not
    // from the numeric price: the price here is 0.99, yet the text says 9,99.
    EXPECT_EQ(euro.m_display_price_iso, "9,99 EUR");
    EXPECT_EQ(euro.m_replaced_display_price_iso, "EUR 19,99 €") << "only the first symbol is replaced";
    EXPECT_TRUE(euro.IsDiscounted());
    // The discount is taken relative to the replaced price: (1.99 - 0.99) / 1.99 is about 0.5025,
    // so 50.25 percent.
    EXPECT_NEAR(euro.GetDiscountPercent(), 50.25, 0.01);
    EXPECT_STREQ(euro.GetReplacedDisplayPrice(), "€ 19,99 €");

    iap::BillingMethod plain = Method(
        R"({"type":"ios","name":"a","currency":"USD","currency_symbol":"US$","price":2,"display_price":"$2.00",)"
        R"("replaced_price":2,"replaced_display_price":"$2.00"})");
    // The symbol "US$" is not found in "$2.00", so the ISO text is the display text unchanged and
    // carries no currency code.
    EXPECT_EQ(plain.m_display_price_iso, "$2.00") << "a symbol that does not occur";
    EXPECT_FALSE(plain.IsDiscounted()) << "the replaced price equals the price";
    EXPECT_EQ(plain.GetDiscountPercent(), 0.0);

    iap::BillingMethod bare = Method(
        R"({"type":"ios","name":"a","currency":"USD","currency_symbol":"$","price":2,"display_price":"$2.00"})");
    // Without a replaced price the getter answers 0.0, so a caller cannot tell an unset price by
    // an error; IsDiscounted has to treat it as no discount.
    EXPECT_EQ(bare.GetReplacedPrice(), 0.0);
    EXPECT_STREQ(bare.GetReplacedDisplayPrice(), "") << "unset: the empty text";
    EXPECT_FALSE(bare.IsDiscounted());
    EXPECT_STREQ(bare.GetType(), "ios");
    EXPECT_EQ(bare.GetPrice(), 2.0);
    // Set directly, because reading refuses an empty replaced display price. Callers of the getter
    // therefore meet two answers for "nothing": an empty text when unset and a null pointer when
    // set to an empty one.
    bare.m_replaced_display_price.Set("");
    EXPECT_EQ(bare.GetReplacedDisplayPrice(), nullptr) << "set but empty: null";
    bare.Clear();
    // After Clear the type getter gives null instead of an empty text, so its result must be
    // checked before it is used as a string.
    EXPECT_EQ(bare.GetType(), nullptr);
    EXPECT_EQ(bare.GetPrice(), 0.0);
    EXPECT_TRUE(bare.m_display_price_iso.empty());
}

TEST(Records, BillingMethodExtendedFields) {
    // Members the record does not know, here content_id and zone, are collected as extended fields
    // and do not make the read fail.
    iap::BillingMethod method = Method(
        R"({"type":"ios","name":"a","currency":"USD","currency_symbol":"$","price":2,"display_price":"$2",)"
        R"("content_id":"pack_7","zone":3})");
    // The stored form is JSON, so a caller who wants the bare value has to parse it or strip the
    // quotes.
    EXPECT_EQ(method.GetExtendedField("content_id"), "\"pack_7\"") << "the JSON text, quotes included";
    EXPECT_EQ(method.GetExtendedField(nullptr), "");
    EXPECT_EQ(method.GetExtendedField("missing"), "");
    EXPECT_EQ(method.m_extendedFields.count("missing"), 1u) << "a lookup adds the name";
    // The added empty field is skipped on writing; the fields after it stay.
    std::string text;
    ASSERT_EQ(method.ToString(text), iap::kOk);
    // By name "missing" falls between content_id and zone, so finding zone shows that an empty
    // field is skipped and does not end the writing.
    EXPECT_NE(text.find(R"("zone":3)"), std::string::npos) << text;
    EXPECT_EQ(text.find("missing"), std::string::npos) << text;
    method.Clear();
    // The three are content_id, zone and the "missing" entry that the lookup above created. A
    // record reused after Clear therefore still carries the fields of its former content.
    EXPECT_EQ(method.m_extendedFields.size(), 3u) << "Clear keeps the extended fields";
}

TEST(Records, BillingMethodDumpShowsSecretsAsStars) {
    // The receipt stands before content_id in the input but after it in the expected dump, so the
    // listing follows the names and not the order of arrival.
    const iap::BillingMethod method = Method(
        R"({"type":"ios","name":"apple","currency":"EUR","currency_symbol":"€","price":0.99,"display_price":"0,99 €",)"
        R"("replaced_price":1.99,"replaced_display_price":"1,99 €","receipt":"abc","content_id":"x"})");
    LogCapture log;
    method.Dump();
    // The extended count includes the receipt although its value is replaced by stars. The
    // content_id value keeps its JSON quotes, while the known members are shown as plain text.
    const std::vector<std::string> expected = {"======",
                                               "type : ios",
                                               "name : apple",
                                               "currency : EUR",
                                               "currency_symbol : €",
                                               "price : 0.99",
                                               "display_price : 0,99 €",
                                               "display_price ISO : 0,99 EUR",
                                               "replaced_price : 1.99",
                                               "replaced_display_price : 1,99 €",
                                               "replaced_display_price ISO : 1,99 EUR",
                                               "== Extended Fields [2]==",
                                               "\tcontent_id : \"x\"",
                                               "\treceipt : ***"};
    // Comparing the whole list fixes the order and number of lines, so an added dump line has to
    // be added to the expected list too.
    EXPECT_EQ(log.Texts(), expected);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.first, ovwebtools::kLogInfo);
}

TEST(Events, CreateByExactTypeText) {
    // "Result" and "results" are near misses: the type text must match in case and in full length.
    // An empty text and a null pointer make no event either.
    const std::pair<const char*, const char*> cases[] = {
        {"result", "result"}, {"command", "command"}, {"command_result", "command_result"},
        {"Result", nullptr},  {"results", nullptr},   {"", nullptr},
        {nullptr, nullptr}};
    for (const auto& [type, made] : cases) {
        SCOPED_TRACE(type != nullptr ? type : "(null)");
        // Create's answer goes into the handle unchecked: for an unknown type the handle is simply
        // invalid, and asking its type gives null.
        iap::EventHandle event(iap::Event::Create(type));
        if (made == nullptr) {
            EXPECT_FALSE(event.IsValid());
            EXPECT_EQ(event.GetType(), nullptr);
        } else {
            ASSERT_TRUE(event.IsValid());
            EXPECT_STREQ(event.GetType(), made);
        }
    }
    iap::EventHandle result(iap::Event::Create("result"));
    const auto* fresh = result.As<iap::ResultEvent>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_requestId, 0u);
    EXPECT_TRUE(fresh->m_result.empty() && fresh->m_data.empty() && fresh->m_serviceName.empty());
    // As checks the event's type and answers null on a mismatch, so a caller can probe a handle
    // for the kind it expects.
    EXPECT_EQ(result.As<iap::CommandEvent>(), nullptr);
}

TEST(Events, HandlesCopyIntoIndependentEvents) {
    // The cast relies on "result" producing a ResultEvent. The raw pointer is kept so that the
    // checks below can tell a copied event from a shared one.
    auto* raw = static_cast<iap::ResultEvent*>(iap::Event::Create("result"));
    raw->m_requestId = 3;
    raw->m_requesterId = 9;
    raw->m_result = "{\"iap_error\":0}\n";
    raw->m_data = "d";
    raw->m_serviceName = "device";
    iap::EventHandle original(raw);
    // Copying a handle duplicates the event behind it. All five fields are given non-default
    // values first, so that a field forgotten in the copy would show up as 0 or an empty text.
    iap::EventHandle copy(original);
    ASSERT_TRUE(copy.IsValid());
    auto* copied = copy.As<iap::ResultEvent>();
    ASSERT_NE(copied, raw);
    EXPECT_EQ(copied->m_requestId, 3u);
    EXPECT_EQ(copied->m_requesterId, 9u);
    EXPECT_EQ(copied->m_result, raw->m_result);
    EXPECT_EQ(copied->m_data, "d");
    EXPECT_EQ(copied->m_serviceName, "device");
    // Writing through the copy must leave the original untouched; with a shared event both would
    // now read "changed".
    copied->m_data = "changed";
    EXPECT_EQ(raw->m_data, "d");

    // The target starts with an event of another type, so the assignment has to replace the event
    // itself and not just copy fields into the old one.
    iap::EventHandle assigned(iap::Event::Create("command"));
    assigned = original;
    ASSERT_NE(assigned.As<iap::ResultEvent>(), nullptr);
    EXPECT_NE(assigned.Get(), original.Get());
    iap::EventHandle empty;
    // Assigning an invalid handle empties the target; the result event it held does not stay
    // behind.
    assigned = empty;
    EXPECT_FALSE(assigned.IsValid());

    iap::EventHandle other;
    // Unlike copying, Swap exchanges the events themselves: other now holds the very object raw
    // points to, and original takes over the emptiness other had.
    other.Swap(original);
    EXPECT_EQ(other.Get(), raw);
    EXPECT_FALSE(original.IsValid());
    other.Reset();
    EXPECT_FALSE(other.IsValid());
}

}  // namespace
