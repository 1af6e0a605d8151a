#include "server/core/Codec.h"

#include <json/reader.h>
#include <json/writer.h>
#include <openssl/evp.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace larkserver {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

Fields ParseFields(std::string_view text) {
    Fields fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty()) {
            const std::size_t equals = part.find('=');
            if (equals == std::string_view::npos)
                fields.emplace_back(UrlDecode(part, true), std::string());
            else
                fields.emplace_back(UrlDecode(part.substr(0, equals), true),
                                    UrlDecode(part.substr(equals + 1), true));
        }
        start = end + 1;
    }
    return fields;
}

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UrlEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '.' || b == '_' || b == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
    }
    return out;
}

bool ReadDecimal(std::string_view text, std::size_t maxDigits, uint64_t& value) {
    if (text.empty() || text.size() > maxDigits || text.size() > 19) return false;
    uint64_t read = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        read = read * 10 + static_cast<uint64_t>(c - '0');
    }
    value = read;
    return true;
}

const std::string* FindField(const Fields& fields, std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name) return &value;
    return nullptr;
}

bool GlobMatch(std::string_view pattern, std::string_view text) {
    // Iterative with one backtrack point: linear in practice, never recursive.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

namespace {

bool ReadStrictJson(std::string_view text, bool objectOrArray, Json::Value& value, std::string& error) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["strictRoot"] = objectOrArray;
    builder["stackLimit"] = 64;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        value = Json::Value();
        return reader->parse(text.data(), text.data() + text.size(), &value, &error);
    } catch (const std::exception& e) {
        // The reader throws past its nesting limit.
        error = e.what();
        return false;
    }
}

}  // namespace

bool ReadJson(std::string_view text, Json::Value& value, std::string& error) {
    return ReadStrictJson(text, true, value, error);
}

bool ReadJsonValue(std::string_view text, Json::Value& value, std::string& error) {
    return ReadStrictJson(text, false, value, error);
}

std::string Md5Hex(std::string_view bytes, bool upper) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace larkserver
