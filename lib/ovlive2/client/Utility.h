#pragma once
// The older community client's C-level utility layer: thin wrappers over the
// C library's memory and text calls, '|'-style field extraction, the
// client's "%s"/"%d"-only log, a table of eight open files, the millisecond
// clock and the two base paths (the community resource folder and the
// documents folder). Texts returned as newly allocated are new[] arrays the
// caller releases with delete[].

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ovlive {

// Thin wrappers, one C library call each.
void* MemSet(void* dst, int value, size_t size);
void* MemCpy(void* dst, const void* src, size_t size);
size_t StrLen(const char* text);
int StrCmp(const char* a, const char* b);
int StrNCmp(const char* a, const char* b, size_t n);
char* StrCpy(char* dst, const char* src);
char* StrNCpy(char* dst, const char* src, size_t n);
char* StrCat(char* dst, const char* src);
// First occurrence when `first` is 1, last occurrence otherwise.
char* StrChr(const char* text, int c, int first);
double StrToDouble(const char* text);
int StrToInt(const char* text);  // an absent text gives 0

char* StrDup(const char* text);
// Copies field `n` (from 0) of `text` split at `sep` into `dst`, which the
// caller sizes; returns the offset of the field's first character, or -1
// when the field is empty or absent (`dst` is then empty).
int GetField(const char* text, char* dst, int n, char sep);
int CopyField(const char* text, char* dst, int n, char sep);  // always 0
int GetFieldCopy(const char* text, char** out, int n, char sep);
char* TrimLeft(char* text);
char* IntToString(int value, char* dst, int base);

// Formats with "%s" (an absent text inserts nothing) and "%d" only; any other
// "%x" writes "x". The message is cut at 1,023 characters and written to the
// log sink, standard output unless one is set.
void Log(const char* format, ...);
using LogSink = void (*)(const char* message);
void SetLogSink(LogSink sink);  // nullptr: standard output

// Handles are 1 to 8; 0 is no file.
int FileOpen(const char* path, const char* mode);
void FileClose(int handle);
size_t FileRead(void* buffer, size_t size, size_t count, int handle);
size_t FileWrite(const void* data, size_t size, size_t count, int handle);
long FileSize(int handle);  // leaves the position at the start
// Flushes and syncs the file to its disk; 1 done, 0 failed.
int FileSync(int handle);

// Monotonic milliseconds, wrapping; users take differences only.
int32_t GetTimeMs();
using MillisClock = int32_t (*)();
void SetClock(MillisClock clock);  // nullptr: the monotonic clock

// Where the platform keeps the bundle's resources and the documents folder;
// the program sets them before the first InitPaths.
void SetPlatformFolders(const char* bundleResources, const char* documents);
void InitPaths();      // phone build: "<resources>/OVIVE_RES/"
void InitPathsIPad();  // tablet build: "<resources>/OVIVE_RES_IPAD/"
const char* ResourcePath();
const char* DocumentPath();
char* MakeResourcePath(char* dst, const char* name);
// Runs the phone build's InitPaths first when the documents path is empty.
char* MakeDocumentPath(char* dst, const char* name);
constexpr size_t kPathSize = 512;

// Empties the host cache and ignores SIGPIPE.
void InitSockets();

}  // namespace ovlive
