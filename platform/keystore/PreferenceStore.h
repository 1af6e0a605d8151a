#pragma once
// The application's preference store: keys naming a text, a data block or a
// number. One 0600 file in the user folder (see StoreFile.h); every call
// reads or changes the file itself, so each change is kept at once and a
// second process sees it.

#include <string>

#include "platform/keystore/StoreFile.h"

namespace platform {

struct PreferenceValue {
    enum class Kind { kText, kData, kNumber };
    Kind kind = Kind::kText;
    std::string bytes;  // text or data
    double number = 0.0;

    static PreferenceValue Text(std::string text) { return {Kind::kText, std::move(text), 0.0}; }
    static PreferenceValue Data(std::string bytes) { return {Kind::kData, std::move(bytes), 0.0}; }
    static PreferenceValue Number(double number) { return {Kind::kNumber, std::string(), number}; }
    bool operator==(const PreferenceValue& other) const {
        return kind == other.kind && bytes == other.bytes && number == other.number;
    }
};

class PreferenceStore {
public:
    explicit PreferenceStore(std::string path);

    // False when the key is absent (or the file cannot be read).
    bool Get(const std::string& key, PreferenceValue& value) const;
    // The text under `key`; empty when absent or not a text.
    std::string GetText(const std::string& key) const;
    // False when the file could not be written.
    bool Set(const std::string& key, const PreferenceValue& value) const;
    // True when the key is absent afterwards.
    bool Remove(const std::string& key) const;

    StoreFile& File() { return m_file; }

private:
    StoreFile m_file;
};

}  // namespace platform
