#include "master_libs/Kesto/stream/SaveCheck.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/SaveBatch.h"

namespace kesto {
namespace stream {

namespace {

// One content a check names.
struct Sum {
    uint64_t size = 0;
    uint32_t crc = 0;
};

// "check 2": the file's name, one or two sums, then the CRC-32 of those lines,
// so damage to the check itself, and a check of another file in its place,
// show as such. "check 1" (older builds) holds the sums alone.
constexpr const char* kCheckHead = "check 2";
constexpr const char* kOlderCheckHead = "check 1";
// Longer than any check the writer makes: a bigger file is no check.
constexpr std::size_t kMaxCheckBytes = 1024;

uint32_t Crc(uint32_t crc, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt part = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, bytes, part));
        bytes += part;
        size -= part;
    }
    return crc;
}

// The sum of the file at `path`; none when it cannot be read.
std::optional<Sum> SumOfFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    Sum sum;
    sum.crc = Crc(0, nullptr, 0);
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        sum.crc = Crc(sum.crc, chunk, n);
        sum.size += n;
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    if (!ok) return std::nullopt;
    return sum;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CheckText(const std::string& name, const std::vector<Sum>& sums) {
    char line[64];
    std::string text = std::string(kCheckHead) + "\n" + name + "\n";
    for (const Sum& sum : sums) {
        std::snprintf(line, sizeof line, "%" PRIu64 " %08" PRIx32 "\n", sum.size, sum.crc);
        text += line;
    }
    std::snprintf(line, sizeof line, "sum %08" PRIx32 "\n",
                  Crc(Crc(0, nullptr, 0), text.data(), text.size()));
    return text + line;
}

// What a check file holds.
struct Check {
    enum State { kMissing, kDamaged, kSound, kOlder } state = kMissing;
    bool notAFile = false;  // a folder or the like: no save could write a check over it
    std::string name;       // the file it was written for (sound checks only)
    std::vector<Sum> sums;
};

Check ReadOlderCheck(const std::string& text) {
    Check check;
    char head[16] = {};
    Sum first;
    Sum second;
    char end = 0;
    const int read = std::sscanf(text.c_str(), "%15[^\n]\n%" SCNu64 " %" SCNx32 "\n%" SCNu64 " %" SCNx32 "%c",
                                 head, &first.size, &first.crc, &second.size, &second.crc, &end);
    check.state = std::string(head) == kOlderCheckHead && read >= 3 ? Check::kOlder : Check::kDamaged;
    check.sums = {first};
    if (read >= 5) check.sums.push_back(second);
    return check;
}

Check ReadCheck(const std::string& path) {
    Check check;
    const std::string checkPath = path + kCheckSuffix;
    struct stat info {};
    if (::lstat(checkPath.c_str(), &info) != 0) return check;
    check.state = Check::kDamaged;
    check.notAFile = !S_ISREG(info.st_mode);
    // Read only what a check can be: a huge or sparse file, or a folder, is damage.
    std::string text;
    if (check.notAFile || info.st_size > static_cast<off_t>(kMaxCheckBytes) ||
        !ReadWholeFile(checkPath, text) || text.size() > kMaxCheckBytes)
        return check;
    if (text.compare(0, std::strlen(kOlderCheckHead) + 1, std::string(kOlderCheckHead) + "\n") == 0)
        return ReadOlderCheck(text);
    // The head, the name, one or two sums and the own sum, each a line.
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    if (from != text.size() || lines.size() < 4 || lines.size() > 5 || lines[0] != kCheckHead) return check;
    std::vector<Sum> sums;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        Sum sum;
        if (std::sscanf(lines[i].c_str(), "%" SCNu64 " %" SCNx32, &sum.size, &sum.crc) != 2) return check;
        sums.push_back(sum);
    }
    // Written again from what was read, it must be the same bytes: a changed
    // digit anywhere, the own sum's included, shows.
    if (CheckText(lines[1], sums) != text) return check;
    check.state = Check::kSound;
    check.name = lines[1];
    check.sums = std::move(sums);
    return check;
}

// Whether a sound check's name is the file's: its own, or the name it had
// before it was kept aside ("<name>.damaged", "<name>.damagedN").
bool NamesFile(const std::string& name, const std::string& path) {
    const std::string base = BaseName(path);
    if (base == name) return true;
    const std::string aside = name + ".damaged";
    if (base.compare(0, aside.size(), aside) != 0) return false;
    return std::all_of(base.begin() + static_cast<std::ptrdiff_t>(aside.size()), base.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool AnyMatches(const std::vector<Sum>& sums, const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    bool sizeNamed = false;
    for (const Sum& sum : sums) sizeNamed = sizeNamed || sum.size == static_cast<uint64_t>(info.st_size);
    // A size no check names needs no reading (a huge sparse file included).
    if (!sizeNamed) return false;
    const std::optional<Sum> actual = SumOfFile(path);
    if (!actual) return false;
    for (const Sum& sum : sums) {
        if (sum.size == actual->size && sum.crc == actual->crc) return true;
    }
    return false;
}

FileCheck CannotTell(const std::string& path, const char* why) {
    LogFormat(LogLevel::kWarning,
              "save: \"%s\" %s: the file is judged by its own format, and its next save writes a new check",
              path.c_str(), why);
    return FileCheck::kCheckDamaged;
}

}  // namespace

FileCheck CheckFile(const std::string& path) {
    const Check check = ReadCheck(path);
    switch (check.state) {
        case Check::kMissing:
            return FileCheck::kUnchecked;
        case Check::kDamaged:
            if (check.notAFile) {
                // Moved out of the way, or every later save of the file would fail.
                const std::string aside = KeepAside(path + kCheckSuffix);
                LogFormat(LogLevel::kWarning, "save: \"%s%s\" is no check file; kept aside as \"%s\"",
                          path.c_str(), kCheckSuffix, aside.c_str());
            }
            return CannotTell(path, "has a damaged check file");
        case Check::kOlder:
            // Without a sum of its own, a check that names other content may
            // be the damaged one as well as the file.
            if (AnyMatches(check.sums, path)) return FileCheck::kMatches;
            return CannotTell(
                path, "does not match its check file of an older build, which may be the damaged one");
        case Check::kSound:
            if (!NamesFile(check.name, path)) return CannotTell(path, "has another file's check file");
            return AnyMatches(check.sums, path) ? FileCheck::kMatches : FileCheck::kDiffers;
    }
    return FileCheck::kUnchecked;
}

FileContent MakeCheckFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    Sum next;
    next.size = bytes.size();
    next.crc = Crc(Crc(0, nullptr, 0), bytes.data(), bytes.size());
    std::vector<Sum> sums{next};
    if (IsDirectory(path) == 0) {
        // The same content twice is one sum: an unchanged file's check stays the same bytes.
        const std::optional<Sum> previous = SumOfFile(path);
        if (previous && (previous->size != next.size || previous->crc != next.crc)) sums.push_back(*previous);
    }
    const std::string text = CheckText(BaseName(path), sums);
    return {path + kCheckSuffix, std::vector<uint8_t>(text.begin(), text.end())};
}

void AddCheckFiles(std::vector<FileContent>& files) {
    std::vector<FileContent> checked;
    checked.reserve(files.size() * 2);
    for (FileContent& file : files) {
        checked.push_back(MakeCheckFile(file.path, file.bytes));
        checked.push_back(std::move(file));
    }
    files.swap(checked);
}

bool WriteCheckedFile(const std::string& path, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    const FileContent check = MakeCheckFile(path, std::vector<uint8_t>(bytes, bytes + size));
    // The check names the old content as well, so no journal is needed: a
    // kill between the two writes leaves the old file, which still matches.
    if (!WriteFileAtomically(check.path, check.bytes.data(), check.bytes.size())) return false;
    // In place for good before the file's rename (in a SaveBatch too).
    SyncWaitingFolders();
    ReportSaveStep(SaveStep::kCheckWritten, path);
    return WriteFileAtomically(path, data, size);
}

}  // namespace stream
}  // namespace kesto
