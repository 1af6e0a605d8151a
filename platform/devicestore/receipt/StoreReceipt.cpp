/*
 * Signs purchase receipts as compact JSON and checks them, and makes and reads the hex file that
 * holds the signing key. Checking works by signing again: a receipt is parsed, its fields go back
 * through SignReceipt, and the result must equal the text received, so one function defines the
 * format for both sides. No state is kept between calls. Key bytes come out of ReadStoreKeyFile
 * and are passed in by the caller, and a failed read leaves an empty key, with which no receipt
 * checks.
 */
#include "platform/devicestore/receipt/StoreReceipt.h"

#include <fcntl.h>
#include <json/reader.h>
#include <json/value.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace platform {

namespace {

constexpr std::size_t kMadeKeyBytes = 32;
constexpr std::size_t kShortestKey = 16;
// Also bounds the file read in ReadStoreKeyFile: 1024 bytes take 2048 digits, and its limit of
// 4096 characters leaves the rest for white space.
constexpr std::size_t kLongestKey = 1024;

// Each text behind its length, so no choice of texts makes two field lists
// sign alike.
std::string SignedMessage(const ReceiptFields& fields) {
    // Transaction "42", product "gems", quantity 2 and date 7 give "2:424:gems2:7". Without the
    // lengths, "4" with "2gems" would sign the same as "42" with "gems". Any change here makes
    // receipts signed earlier fail.
    std::string message;
    for (const std::string* text : {&fields.transactionId, &fields.productId}) {
        message += std::to_string(text->size());
        message += ':';
        message += *text;
    }
    message += std::to_string(fields.quantity);
    message += ':';
    message += std::to_string(fields.date);
    return message;
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

std::string Signature(const ReceiptFields& fields, const std::string& key) {
    const std::string message = SignedMessage(fields);
    unsigned char mac[EVP_MAX_MD_SIZE];
    std::size_t size = 0;
    // A zero-length key is a valid HMAC key: the empty key signs, and never checks.
    static const unsigned char kNoKey = 0;
    const unsigned char* keyBytes =
        key.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, keyBytes, key.size(),
                  reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, sizeof mac,
                  &size) == nullptr)
        return std::string();
    return Hex(mac, size);
}

void AppendJsonText(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as control
        // characters; as unsigned they pass through unescaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

}  // namespace

std::string SignReceipt(const ReceiptFields& fields, const std::string& key) {
    std::string receipt = "{\"date\":" + std::to_string(fields.date) + ",\"product_id\":";
    AppendJsonText(receipt, fields.productId);
    receipt += ",\"quantity\":" + std::to_string(fields.quantity) + ",\"signature\":";
    AppendJsonText(receipt, Signature(fields, key));
    receipt += ",\"transaction_id\":";
    AppendJsonText(receipt, fields.transactionId);
    receipt += '}';
    return receipt;
}

ReceiptCheck CheckReceipt(const std::string& receipt, const std::string& key, ReceiptFields& fields) {
    // Cleared first, so an unreadable receipt leaves nothing from an earlier call.
    fields = ReceiptFields();
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // A receipt nests one level. On deeper nesting than the limit jsoncpp throws instead of
    // returning false, hence the try around the parse.
    builder.settings_["stackLimit"] = 4;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    try {
        if (!reader->parse(receipt.data(), receipt.data() + receipt.size(), &root, nullptr))
            return ReceiptCheck::kUnreadable;
    } catch (const std::exception&) {
        return ReceiptCheck::kUnreadable;
    }
    // Must come before the lookups: operator[] adds a null member for a name it does not find,
    // which would change the count. With exactly five members and five typed lookups, none can be
    // missing or extra.
    if (!root.isObject() || root.size() != 5) return ReceiptCheck::kUnreadable;
    const Json::Value& date = root["date"];
    const Json::Value& product = root["product_id"];
    const Json::Value& quantity = root["quantity"];
    const Json::Value& signature = root["signature"];
    const Json::Value& transaction = root["transaction_id"];
    if (!date.isInt64() || !product.isString() || !quantity.isInt() || !signature.isString() ||
        !transaction.isString())
        return ReceiptCheck::kUnreadable;
    // Filled before the signature is checked, because the receipt is rebuilt from them; after
    // kForged they hold unproven values.
    fields.transactionId = transaction.asString();
    fields.productId = product.asString();
    fields.quantity = quantity.asInt();
    fields.date = date.asInt64();
    if (key.empty()) return ReceiptCheck::kForged;
    // Comparing the whole text also catches what parsing forgives: a quantity of 2.0 passes isInt,
    // is rebuilt as 2 and so is forged. The size test keeps the comparison inside both texts, and
    // CRYPTO_memcmp takes the same time wherever they differ.
    const std::string expected = SignReceipt(fields, key);
    if (expected.size() != receipt.size() ||
        CRYPTO_memcmp(expected.data(), receipt.data(), receipt.size()) != 0)
        return ReceiptCheck::kForged;
    return ReceiptCheck::kValid;
}

const char* ReceiptCheckName(ReceiptCheck check) {
    switch (check) {
        case ReceiptCheck::kValid:
            return "valid";
        case ReceiptCheck::kUnreadable:
            return "unreadable";
        case ReceiptCheck::kForged:
            return "forged";
    }
    return "unreadable";
}

bool ReadStoreKeyFile(const std::string& path, std::string& key, std::string& error) {
    key.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot read the store key " + path);
    std::string text;
    constexpr std::size_t kLongestFile = 4 * kLongestKey;
    char buffer[512];
    // The last, short block sets the stream's fail state but still has a count, so testing gcount
    // keeps the file's tail.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kLongestFile) return Fail(error, "the store key " + path + " is too long");
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const std::string digits =
        first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // An even count keeps digits[i + 1] in range below. An empty file passes here and fails on the
    // key length.
    if (digits.size() % 2 != 0) return Fail(error, "the store key " + path + " is not hex digits");
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexValue(digits[i]);
        const int low = HexValue(digits[i + 1]);
        if (high < 0 || low < 0) return Fail(error, "the store key " + path + " is not hex digits");
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    if (bytes.size() < kShortestKey || bytes.size() > kLongestKey)
        return Fail(error, "the store key " + path + " must hold 16 to 1024 bytes");
    key = std::move(bytes);
    return true;
}

bool MakeStoreKeyFile(const std::string& path, std::string& error) {
    // Whatever stands at the path counts as the key and is not read here.
    if (::access(path.c_str(), F_OK) == 0) return true;
    unsigned char bytes[kMadeKeyBytes];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from
        // what it has.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(error, "no random bytes for the store key");
        got += static_cast<std::size_t>(n);
    }
    const std::string text = Hex(bytes, sizeof bytes) + "\n";
    // Written aside, then linked into place: a crash leaves no half key, and
    // a key another process made meanwhile stays.
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(error, "cannot write " + temporary + ": " + std::strerror(errno));
    // The mode given to open applies only to a file it creates; fchmod also covers a leftover
    // temporary. Syncing before the link keeps the final name from pointing at data not yet on
    // disk.
    bool written = ::fchmod(fd, 0600) == 0 &&
                   ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    // link fails with EEXIST where rename would replace the other process's key.
    const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    // Saved because unlink may set errno itself.
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (!linked) return Fail(error, "cannot write the store key " + path + ": " + std::strerror(linkError));
    return true;
}

}  // namespace platform
