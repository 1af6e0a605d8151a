/*
 * Gives the client its C-style helpers for text, logging, files, time and paths. The log sink and
 * the clock are atomic pointers that can be replaced while other threads call Log and GetTimeMs.
 * Open files sit in a table behind one mutex, paths in fixed buffers behind another. Paths follow
 * an order: SetPlatformFolders stores the folders and blanks the built paths, InitPaths or
 * InitPathsIPad builds them, and the Make functions join a name to them.
 */
#include "lib/ovlive2/client/Utility.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "lib/ovlive2/client/HostCache.h"

namespace ovlive {

void* MemSet(void* dst, int value, size_t size) {
    return std::memset(dst, value, size);
}
void* MemCpy(void* dst, const void* src, size_t size) {
    return std::memcpy(dst, src, size);
}
size_t StrLen(const char* text) {
    return std::strlen(text);
}
int StrCmp(const char* a, const char* b) {
    return std::strcmp(a, b);
}
int StrNCmp(const char* a, const char* b, size_t n) {
    return std::strncmp(a, b, n);
}
char* StrCpy(char* dst, const char* src) {
    return std::strcpy(dst, src);
}
char* StrNCpy(char* dst, const char* src, size_t n) {
    return std::strncpy(dst, src, n);
}
char* StrCat(char* dst, const char* src) {
    return std::strcat(dst, src);
}
char* StrChr(const char* text, int c, int first) {
    return const_cast<char*>(first == 1 ? std::strchr(text, c) : std::strrchr(text, c));
}
double StrToDouble(const char* text) {
    return std::atof(text);
}
int StrToInt(const char* text) {
    return text ? std::atoi(text) : 0;
}

char* StrDup(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1]();
    std::memcpy(copy, text, length);
    return copy;
}

// `n` counts down at each separator and characters are copied while it is 0. For "7^First^Opened"
// with n = 1, the '^' at offset 1 brings it to 0, "First" is copied, the next '^' makes it -1 and
// the loop stops at 'O'; the result is 2.
int GetField(const char* text, char* dst, int n, char sep) {
    dst[0] = 0;
    int offset = -1;
    size_t out = 0;
    for (int i = 0; text[i] != 0; ++i) {
        if (text[i] == sep) {
            --n;
            continue;
        }
        if (n < 0) break;
        if (n == 0) {
            if (offset < 0) offset = i;
            dst[out++] = text[i];
        }
    }
    dst[out] = 0;
    return offset;
}

int CopyField(const char* text, char* dst, int n, char sep) {
    GetField(text, dst, n, sep);
    return 0;
}

int GetFieldCopy(const char* text, char** out, int n, char sep) {
    // A field is never longer than the text it comes from.
    char* field = new char[std::strlen(text) + 1]();
    const int offset = GetField(text, field, n, sep);
    *out = field;
    return offset;
}

char* TrimLeft(char* text) {
    size_t from = 0;
    while (text[from] == ' ') ++from;
    // The ranges overlap, hence memmove; the + 1 carries the terminator along.
    if (from > 0) std::memmove(text, text + from, std::strlen(text + from) + 1);
    return text;
}

// Digits come out lowest first and are then reversed: -255 in base 16 fills `reversed` with "FF"
// and writes "-FF". Base 2 needs the most room in `dst`: 32 digits, a sign and the terminator, 34
// bytes.
char* IntToString(int value, char* dst, int base) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (base < 2 || base > 36) base = 10;
    // Unsigned so that the lowest int keeps its magnitude.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char reversed[40];
    size_t count = 0;
    // Runs at least once so that 0 writes "0".
    do {
        reversed[count++] = kDigits[magnitude % static_cast<unsigned>(base)];
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    size_t out = 0;
    if (value < 0) dst[out++] = '-';
    while (count > 0) dst[out++] = reversed[--count];
    dst[out] = 0;
    return dst;
}

namespace {

std::atomic<LogSink> g_logSink{nullptr};
std::atomic<MillisClock> g_clock{nullptr};

constexpr size_t kLogSize = 1024;

// Stops at 1,023 characters; the zeroed buffer then still ends in a terminator.
void Append(char* message, size_t& used, const char* text) {
    while (*text != 0 && used < kLogSize - 1) message[used++] = *text++;
}

}  // namespace

void Log(const char* format, ...) {
    char message[kLogSize] = {};
    size_t used = 0;
    va_list args;
    va_start(args, format);
    for (const char* p = format; *p != 0 && used < kLogSize - 1; ++p) {
        if (*p != '%') {
            message[used++] = *p;
            continue;
        }
        ++p;
        if (*p == 0) break;
        if (*p == 's') {
            const char* text = va_arg(args, const char*);
            if (text) Append(message, used, text);
        } else if (*p == 'd') {
            char number[40];
            Append(message, used, IntToString(va_arg(args, int), number, 10));
        } else {
            // No argument is taken here, so "%%" writes "%".
            message[used++] = *p;
        }
    }
    va_end(args);
    // Loaded once, so a sink changed meanwhile cannot turn null between the test and the call.
    if (LogSink sink = g_logSink.load()) {
        sink(message);
    } else {
        std::printf("%s", message);
    }
}

void SetLogSink(LogSink sink) {
    g_logSink.store(sink);
}

namespace {

constexpr int kFileSlots = 8;
std::mutex g_fileMutex;
FILE* g_files[kFileSlots] = {};

// The lock covers the lookup only, so a handle must not be closed while another thread is still
// using its file.
FILE* Slot(int handle) {
    if (handle < 1 || handle > kFileSlots) return nullptr;
    std::lock_guard<std::mutex> lock(g_fileMutex);
    return g_files[handle - 1];
}

}  // namespace

int FileOpen(const char* path, const char* mode) {
    // Held over fopen so that two callers cannot take the same slot. A full table and a failed
    // open both give 0.
    std::lock_guard<std::mutex> lock(g_fileMutex);
    for (int i = 0; i < kFileSlots; ++i) {
        if (g_files[i] != nullptr) continue;
        FILE* file = std::fopen(path, mode);
        if (file == nullptr) return 0;
        g_files[i] = file;
        return i + 1;
    }
    return 0;
}

void FileClose(int handle) {
    if (handle < 1 || handle > kFileSlots) return;
    FILE* file = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_fileMutex);
        file = g_files[handle - 1];
        // Emptied under the lock before fclose, so a second close of the same handle finds nothing
        // to close.
        g_files[handle - 1] = nullptr;
    }
    if (file) std::fclose(file);
}

size_t FileRead(void* buffer, size_t size, size_t count, int handle) {
    FILE* file = Slot(handle);
    return file ? std::fread(buffer, size, count, file) : 0;
}

size_t FileWrite(const void* data, size_t size, size_t count, int handle) {
    FILE* file = Slot(handle);
    return file ? std::fwrite(data, size, count, file) : 0;
}

long FileSize(int handle) {
    FILE* file = Slot(handle);
    if (!file) return 0;
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return end < 0 ? 0 : end;
}

int FileSync(int handle) {
    FILE* file = Slot(handle);
    // fflush first hands the stdio buffer to the system; fsync alone would miss bytes still held
    // in it.
    return file && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0 ? 1 : 0;
}

int32_t GetTimeMs() {
    if (MillisClock clock = g_clock.load()) return clock();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Cut to 32 bits below, the count wraps about every 49.7 days; the cast goes through uint32_t
    // to keep the low bits.
    const uint64_t millis =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec / 1000000);
    return static_cast<int32_t>(static_cast<uint32_t>(millis));
}

void SetClock(MillisClock clock) {
    g_clock.store(clock);
}

namespace {

std::mutex g_pathMutex;
// Room for the folder name and "/" after them.
constexpr size_t kFolderSize = kPathSize - 32;
// At most 479 characters fit here; with the longest folder name, 16 characters, the path is 495
// and fits 512.
char g_bundleResources[kFolderSize] = {};
char g_documentsFolder[kFolderSize] = {};
char g_resourcePath[kPathSize] = {};
char g_documentPath[kPathSize] = {};

void FillPaths(const char* folderName) {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    std::snprintf(g_resourcePath, kPathSize, "%s%s", g_bundleResources, folderName);
    std::snprintf(g_documentPath, kPathSize, "%s/", g_documentsFolder);
}

}  // namespace

void SetPlatformFolders(const char* bundleResources, const char* documents) {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    std::snprintf(g_bundleResources, kFolderSize, "%s", bundleResources ? bundleResources : "");
    std::snprintf(g_documentsFolder, kFolderSize, "%s", documents ? documents : "");
    g_resourcePath[0] = 0;
    g_documentPath[0] = 0;
}

void InitPaths() {
    FillPaths("/OVIVE_RES/");
}
void InitPathsIPad() {
    FillPaths("/OVIVE_RES_IPAD/");
}
const char* ResourcePath() {
    return g_resourcePath;
}
const char* DocumentPath() {
    return g_documentPath;
}

// Does not build the paths itself: before InitPaths or InitPathsIPad the result is `name` alone.
char* MakeResourcePath(char* dst, const char* name) {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    std::snprintf(dst, kPathSize, "%s%s", g_resourcePath, name);
    return dst;
}

char* MakeDocumentPath(char* dst, const char* name) {
    bool empty = false;
    {
        // This lock ends before InitPaths, which takes the same non-recursive mutex in FillPaths
        // and would deadlock otherwise.
        std::lock_guard<std::mutex> lock(g_pathMutex);
        empty = g_documentPath[0] == 0;
    }
    if (empty) InitPaths();
    std::lock_guard<std::mutex> lock(g_pathMutex);
    std::snprintf(dst, kPathSize, "%s%s", g_documentPath, name);
    return dst;
}

void InitSockets() {
    ClearHostCache();
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace ovlive
