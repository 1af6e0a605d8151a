#include "lib/ovf/source/Console.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "lib/ovf/source/Core.h"
#include "lib/ovf/source/Format.h"
#include "lib/ovf/source/LocalDate.h"
#include "lib/ovf/source/LogFile.h"

namespace ovf {
namespace {

std::atomic<bool> g_consoleEnabled{false};
std::atomic<bool> g_logFileEnabled{false};
std::atomic<bool> g_noTimeStamps{false};
std::atomic<bool> g_profilingEnabled{false};

std::atomic<ConsoleWriter> g_writer{nullptr};
std::atomic<void*> g_writerContext{nullptr};

LogFile* ActiveLogFile() {
    if (!g_logFileEnabled.load()) return nullptr;
    Core* core = Core::Get();
    return core != nullptr ? &core->GetLogFile() : nullptr;
}

void OutputPiece(const char* piece, std::size_t length) {
    if (length == 0) return;
    if (LogFile* log = ActiveLogFile()) log->Write(piece, length);
    ConsoleWriter writer = g_writer.load();
    if (writer != nullptr) {
        writer(piece, length, g_writerContext.load());
    } else {
        std::fwrite(piece, 1, length, stdout);
        std::fflush(stdout);
    }
}

// Splits the text into pieces of at most 255 characters and drops every
// {markup} group; markup ends the piece before it.
void OutputWithoutMarkup(const char* text) {
    char piece[256];
    std::size_t pieceLength = 0;
    char markup[32];
    std::size_t markupLength = 0;
    bool inMarkup = false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (inMarkup) {
            if (*c == '}') {
                OutputPiece(piece, pieceLength);
                pieceLength = 0;
                markupLength = 0;
                inMarkup = false;
            } else if (markupLength < sizeof(markup)) {
                markup[markupLength++] = *c;  // collected and dropped: this console shows no colours
            }
            continue;
        }
        if (*c == '{') {
            inMarkup = true;
            continue;
        }
        piece[pieceLength++] = *c;
        if (pieceLength == 255) {
            OutputPiece(piece, pieceLength);
            pieceLength = 0;
        }
    }
    OutputPiece(piece, pieceLength);
}

void WriteTimeStamp() {
    if (g_noTimeStamps.load()) return;
    LogFile* log = ActiveLogFile();
    if (log == nullptr) return;
    LocalDate date;
    GetLocalDate(&date);
    char stamp[64];
    const int length = Snprintf(stamp, sizeof(stamp), "[%02d/%02d/%02d@%02d:%02d:%02d] ", date.year % 100,
                                date.month + 1, date.dayOfMonth, date.hour, date.minute, date.second);
    log->Write(stamp, static_cast<std::size_t>(length));
}

void PrintFormatted(const char* format, va_list args, bool newline) {
    if (!g_consoleEnabled.load()) return;
    WriteTimeStamp();
    char text[1024];
    Vsnprintf(text, newline ? sizeof(text) - 1 : sizeof(text), format, args);
    if (newline) {
        const std::size_t length = Strlen(text);
        text[length] = '\n';
        text[length + 1] = '\0';
    }
    OutputWithoutMarkup(text);
}

}  // namespace

void SetConsoleEnabled(bool enabled) {
    g_consoleEnabled.store(enabled);
}
bool IsConsoleEnabled() {
    return g_consoleEnabled.load();
}
void SetLogFileEnabled(bool enabled) {
    g_logFileEnabled.store(enabled);
}
bool IsLogFileEnabled() {
    return g_logFileEnabled.load();
}
void SetNoTimeStamps(bool noTimeStamps) {
    g_noTimeStamps.store(noTimeStamps);
}
bool IsNoTimeStamps() {
    return g_noTimeStamps.load();
}
void SetProfilingEnabled(bool enabled) {
    g_profilingEnabled.store(enabled);
}
bool IsProfilingEnabled() {
    return g_profilingEnabled.load();
}

void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintFormatted(format, args, false);
    va_end(args);
}

void Println(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintFormatted(format, args, true);
    va_end(args);
}

void SetConsoleWriter(ConsoleWriter writer, void* context) {
    g_writerContext.store(context);
    g_writer.store(writer);
}

}  // namespace ovf
