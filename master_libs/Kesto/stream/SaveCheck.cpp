#include "master_libs/Kesto/stream/SaveCheck.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "master_libs/Kesto/stream/SaveBatch.h"

namespace kesto {
namespace stream {

namespace {

// One content a check names.
struct Sum {
    uint64_t size = 0;
    uint32_t crc = 0;
};

constexpr const char* kCheckHead = "check 1";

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

// The sums a check file names (one or two); empty when it is missing or
// does not read.
std::vector<Sum> ReadCheck(const std::string& path) {
    std::string text;
    if (!ReadWholeFile(path + kCheckSuffix, text) || text.size() > 256) return {};
    char head[16] = {};
    Sum first;
    Sum second;
    char end = 0;
    const int read = std::sscanf(text.c_str(), "%15[^\n]\n%" SCNu64 " %" SCNx32 "\n%" SCNu64 " %" SCNx32 "%c",
                                 head, &first.size, &first.crc, &second.size, &second.crc, &end);
    if (std::string(head) != kCheckHead || read < 3) return {};
    if (read >= 5) return {first, second};
    return {first};
}

std::string CheckText(const Sum& next, const std::optional<Sum>& previous) {
    char line[64];
    std::string text = std::string(kCheckHead) + "\n";
    std::snprintf(line, sizeof line, "%" PRIu64 " %08" PRIx32 "\n", next.size, next.crc);
    text += line;
    if (previous) {
        std::snprintf(line, sizeof line, "%" PRIu64 " %08" PRIx32 "\n", previous->size, previous->crc);
        text += line;
    }
    return text;
}

}  // namespace

FileCheck CheckFile(const std::string& path) {
    const std::vector<Sum> sums = ReadCheck(path);
    if (sums.empty()) return FileCheck::kUnchecked;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return FileCheck::kDiffers;
    bool sizeNamed = false;
    for (const Sum& sum : sums) sizeNamed = sizeNamed || sum.size == static_cast<uint64_t>(info.st_size);
    // A size no check names needs no reading (a huge sparse file included).
    if (!sizeNamed) return FileCheck::kDiffers;
    const std::optional<Sum> actual = SumOfFile(path);
    if (!actual) return FileCheck::kDiffers;
    for (const Sum& sum : sums) {
        if (sum.size == actual->size && sum.crc == actual->crc) return FileCheck::kMatches;
    }
    return FileCheck::kDiffers;
}

FileContent MakeCheckFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    Sum next;
    next.size = bytes.size();
    next.crc = Crc(Crc(0, nullptr, 0), bytes.data(), bytes.size());
    std::optional<Sum> previous;
    if (IsDirectory(path) == 0) previous = SumOfFile(path);
    const std::string text = CheckText(next, previous);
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
