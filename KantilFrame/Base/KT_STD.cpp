#include "KantilFrame/Base/KT_STD.h"

#include "KT_Files/KT_String.h"
#include "KT_View/KT_Rect.h"
#include "KantilFrame/Base/KT_FormatDetail.h"
#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "Platform/KT_Platform.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace KT_STD {

namespace {

// The log goes quiet for good once this many calls have been written (plus the one at the mark).
constexpr int32_t kLogCallLimit = 100000;
// A line is written out when it reaches this many characters; the buffer keeps room beyond it
// for a conversion appended without the check.
constexpr int kLineBreakAt = 251;
constexpr int kLineBufferSize = 256;
constexpr int kMaxStringConversion = 10000;

constexpr const char* kDataFolderName = "Zarn.data";
constexpr const char* kDataFolderSuffix = ".data";
constexpr const char* kLogFolderName = "k-vz-log";

std::atomic<int32_t> gLogCalls { 0 };
std::once_flag gSinkChosen;
// Set once inside the call_once below; every reader has passed that call_once first.
FILE* gLogFile = nullptr;
std::atomic<bool> gBreakOnAssert { true };

void toStderr(const char* text)
{
    KT_Platform::consoleOutput(text);
}

void chooseSink()
{
    char path[kLogPathSize];
    // The log only looks for a file or folder the user made: it never makes the desktop folder
    // (nor brings back a temporary home its tool has already removed).
    const std::string desktop = KT_Platform::desktopFolder(false);
    if (desktop.empty())
        return;
    if (FILE* probe = openDesktopLogFile(desktop.c_str(), path, false)) {
        std::fclose(probe);
        gLogFile = std::fopen(path, "w");
        toStderr("deskTopFile found");
        toStderr(" \n");
        if (!gLogFile) {
            toStderr("deskTopFile write protected");
            toStderr(" \n");
        }
        return;
    }
    const std::string folder = desktop + "/" + kLogFolderName;
    if (KT_Platform::isDirectory(folder))
        gLogFile = openDesktopLogFile(folder.c_str(), path, true);
    toStderr("no deskTopFile found");
    toStderr(" \n");
}

/** Takes the next log call if the limit allows it; counts it. */
bool admitLogCall()
{
    int32_t count = gLogCalls.load(std::memory_order_relaxed);
    while (count <= kLogCallLimit) {
        if (gLogCalls.compare_exchange_weak(count, count + 1, std::memory_order_relaxed))
            return true;
    }
    return false;
}

/**
 * One call's line under construction, written out in whole lines: to the log file, to the
 * debugger output, or (on a real-time thread) into the real-time log's queue.
 */
class LogLine {
public:
    LogLine(FILE* file, bool toQueue)
        : mFile(file)
        , mToQueue(toQueue)
    {
        mText[0] = 0;
    }

    /** Ordinary format character: a line break or a full line writes the line and flushes. */
    void putChar(char c) { append(c, true); }
    /** Character of a "%s"/"%S" text: the same rule without the flush. */
    void putTextChar(char c) { append(c, false); }
    void putText(const char* text)
    {
        for (; *text; ++text)
            putTextChar(*text);
    }
    /** Conversion text appended whole; the line is written out first if it would not fit. */
    void putConversion(const char* text, int length)
    {
        if (mLength + length >= kLineBufferSize)
            writeLine(false);
        if (length >= kLineBufferSize) {
            for (int i = 0; i < length; ++i)
                putTextChar(text[i]);
            return;
        }
        std::memcpy(mText + mLength, text, size_t(length));
        mLength += length;
        mText[mLength] = 0;
    }
    /** The rest of the line at the end of the format. */
    void finish()
    {
        if (mToQueue) {
            queueLine();
        } else if (mFile) {
            if (mLength > 0) {
                if (mText[mLength - 1] != '\n')
                    addBreak();
                std::fputs(mText, mFile);
            }
            std::fflush(mFile);
        } else {
            addBreak(); // the debugger output gets a line end always
            KT_Platform::debuggerOutput(mText);
        }
        clear();
    }

private:
    void append(char c, bool flush)
    {
        if (mLength >= kLineBufferSize - 1) // only after a long conversion
            writeLine(false);
        mText[mLength++] = c;
        mText[mLength] = 0;
        if (c == '\n' || c == '\r' || mLength >= kLineBreakAt)
            writeLine(flush);
    }
    void writeLine(bool flush)
    {
        if (mLength == 0)
            return;
        // A line cut for length ends in a line break of its own, so it reads as a line.
        const char last = mText[mLength - 1];
        if (last != '\n' && last != '\r')
            addBreak();
        // One write per line, so lines of concurrent calls never run into each other.
        if (mToQueue) {
            queueLine();
        } else if (mFile) {
            std::fputs(mText, mFile);
            if (flush)
                std::fflush(mFile);
        } else {
            KT_Platform::debuggerOutput(mText);
        }
        clear();
    }
    /** The line without its break into the real-time queue (the drain writes it as a line). */
    void queueLine()
    {
        int n = mLength;
        while (n > 0 && (mText[n - 1] == '\n' || mText[n - 1] == '\r'))
            --n;
        mText[n] = 0;
        if (n > 0)
            KT_RTLog::queue().push(mText);
    }
    /** Appends "\n" for output; the buffer keeps room for it beyond the line's 256 bytes. */
    void addBreak()
    {
        mText[mLength++] = '\n';
        mText[mLength] = 0;
    }
    void clear()
    {
        mLength = 0;
        mText[0] = 0;
    }

    FILE* mFile;
    bool mToQueue;
    char mText[kLineBufferSize + 1];
    int mLength = 0;
};

/** The float the writer classifies: out-of-range doubles become infinities without a cast. */
float toClassifiedFloat(double value)
{
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    if (value > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (value < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return float(value);
}

int classifiedNumberText(char* target, double value, int decimals, const char* checkName)
{
    switch (test_Float(toClassifiedFloat(value), checkName)) {
    case 2:
        std::memcpy(target, "NaN", 3);
        return 3;
    case 1:
        std::memcpy(target, "inf", 3);
        return 3;
    default:
        return doubleToText(target, value, decimals);
    }
}

int vectorText(char* target, const float* values)
{
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            target[n++] = ' ';
        n += classifiedNumberText(target + n, double(values[i]), 2, "logging");
    }
    return n;
}

int rectText(char* target, const KT_Rect* rect)
{
    const float values[4] = { rect->x, rect->y, rect->w, rect->h };
    int n = 0;
    target[n++] = '[';
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            target[n++] = ',';
            target[n++] = ' ';
        }
        n += doubleToText(target + n, double(values[i]), 2);
    }
    target[n++] = ']';
    return n;
}

} // namespace

// ---- argument records ----------------------------------------------------------------------

ArgRecord& captureArgs(ArgRecord& record, const char* format, va_list args, bool wholeWords)
{
    record.readIndex = 0;
    record.count = 0;
    if (!format)
        return record;
    auto take = [&record](uint64_t word) {
        if (record.count < ArgRecord::kMaxArgs)
            record.words[record.count++] = word;
    };
    // On x86-64 doubles and integers travel in different registers: each is read by its type.
    auto takeDouble = [&] {
        if (wholeWords) { // the scanner's mode: every argument is a pointer
            take(reinterpret_cast<uintptr_t>(va_arg(args, void*)));
            return;
        }
        const double value = va_arg(args, double);
        uint64_t word;
        std::memcpy(&word, &value, sizeof word);
        take(word);
    };
    for (const char* p = format; *p;) {
        if (*p++ != '%')
            continue;
        const char c = *p;
        if (c == 0)
            break;
        if (std::strchr("duxXcMm", c)) {
            take(wholeWords ? uint64_t(reinterpret_cast<uintptr_t>(va_arg(args, void*)))
                            : uint64_t(uint32_t(va_arg(args, int))));
            ++p;
        } else if (c == 'f') {
            takeDouble();
            ++p;
        } else if (std::strchr("sSvR", c)) {
            take(reinterpret_cast<uintptr_t>(va_arg(args, void*)));
            ++p;
        } else if (c == '.') {
            int decimals = 0;
            const char* next = nullptr;
            if (detail::parsePrecision(p + 1, &decimals, &next))
                takeDouble();
            p = next;
        } else if (c == '%') {
            ++p;
        }
        // Any other character takes nothing; the scan goes on at it.
    }
    return record;
}

double getNextDouble(ArgRecord& record)
{
    if (record.readIndex >= record.count || record.readIndex < 0)
        throw "Error in getNextDouble";
    double value;
    std::memcpy(&value, &record.words[record.readIndex++], sizeof value);
    return value;
}

int32_t getNextInt(ArgRecord& record)
{
    if (record.readIndex >= record.count || record.readIndex < 0)
        throw "Error in getNextInt";
    return int32_t(uint32_t(record.words[record.readIndex++]));
}

void* getNextPtr(ArgRecord& record)
{
    if (record.readIndex >= record.count || record.readIndex < 0)
        throw "Error in getNextPtr";
    return reinterpret_cast<void*>(uintptr_t(record.words[record.readIndex++]));
}

// ---- the log -------------------------------------------------------------------------------

void debugPrint(const char* format, ...)
{
    ArgRecord record;
    va_list args;
    va_start(args, format);
    captureArgs(record, format, args, false);
    va_end(args);
    writeLog(format, record);
}

void writeLog(const char* format, ArgRecord& record)
{
    // A reading's budget refuses first, so that what it holds back never counts to the limit.
    if (!format || !KT_LogBudget::admitThreadCall(format))
        return;
    // A real-time thread never writes the log itself: its lines go to the real-time queue, and
    // the thread that drains it writes (and counts) them.
    const bool realTime = KT_RTLog::isRealTimeThread();
    if (!realTime) {
        if (!admitLogCall())
            return;
        std::call_once(gSinkChosen, chooseSink);
    }

    LogLine line(realTime ? nullptr : gLogFile, realTime);
    char number[kMaxNumberText];
    for (const char* p = format; *p;) {
        const char c = *p++;
        if (c != '%') {
            line.putChar(c);
            continue;
        }
        const char conversion = *p;
        if (conversion == 0)
            break;
        ++p;
        switch (conversion) {
        case 'd':
            line.putConversion(number, intToText(number, getNextInt(record), 1));
            break;
        case 'u':
            line.putConversion(number, uintToText(number, uint32_t(getNextInt(record)), 1));
            break;
        case 'x':
            line.putConversion(number, itoxLower(number, uint32_t(getNextInt(record))));
            break;
        case 'X':
            line.putConversion(number, ItoX(number, uint32_t(getNextInt(record))));
            break;
        case 'c':
            number[0] = char(getNextInt(record) & 0xff);
            if (number[0] != 0) // a NUL would end the line's text early
                line.putConversion(number, 1);
            break;
        case 'f': {
            const double value = getNextDouble(record);
            line.putConversion(number, classifiedNumberText(number, value, 2, "printfdouble"));
            break;
        }
        case '.': {
            int decimals = 0;
            const char* next = nullptr;
            if (detail::parsePrecision(p, &decimals, &next)) {
                const double value = getNextDouble(record);
                line.putConversion(
                    number, classifiedNumberText(number, value, decimals, "printfdouble"));
            } else if (!realTime) {
                std::fputs("format mismatch error\n", stdout);
            }
            p = next;
            break;
        }
        case 's': {
            const char* text = static_cast<const char*>(getNextPtr(record));
            line.putText(text ? text : "NULL");
            break;
        }
        case 'S': {
            const KT_String* string = static_cast<const KT_String*>(getNextPtr(record));
            if (!string) {
                line.putText("NULL");
                break;
            }
            const int length = string->length(); // an invalid string fails its own assertion
            if (length > 0 && length <= kMaxStringConversion)
                line.putText(string->toUtf8().c_str());
            break;
        }
        case 'v': {
            const float* values = static_cast<const float*>(getNextPtr(record));
            if (values)
                line.putConversion(number, vectorText(number, values));
            else
                line.putText("NULL");
            break;
        }
        case 'M':
        case 'm':
            line.putConversion(number, detail::noteText(number, getNextInt(record)));
            break;
        case 'R': {
            const KT_Rect* rect = static_cast<const KT_Rect*>(getNextPtr(record));
            if (rect)
                line.putConversion(number, rectText(number, rect));
            else
                line.putConversion("[NULL]", 6);
            break;
        }
        case '%':
            line.putChar('%');
            break;
        default:
            // An unknown conversion drops the character after it too ("%5d" prints nothing).
            if (*p)
                ++p;
            break;
        }
    }
    line.finish();
}

FILE* openDesktopLogFile(const char* folder, char* pathBuffer, bool forWriting)
{
    if (!pathBuffer)
        return nullptr;
    std::memset(pathBuffer, 0, kLogPathSize);
    if (!folder)
        return nullptr;
    // The log file is named after the data folder: "Zarn.data" gives "Zarn.log".
    std::string product = kDataFolderName;
    const size_t suffixLength = std::strlen(kDataFolderSuffix);
    if (product.size() > suffixLength
        && product.compare(product.size() - suffixLength, suffixLength, kDataFolderSuffix) == 0)
        product.resize(product.size() - suffixLength);
    char fileName[64];
    sprintv(fileName, "%s.log", product.c_str());
    const size_t needed = std::strlen(folder) + 1 + std::strlen(fileName);
    if (needed >= kLogPathSize)
        return nullptr; // a cut path would name another file
    sprintv(pathBuffer, kLogPathSize, "%s/%s", folder, fileName);
    toStderr(pathBuffer);
    toStderr(" \n");
    return std::fopen(pathBuffer, forWriting ? "w" : "r");
}

int32_t test_Float(float value, const char* checkName)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t exponent = (bits >> 23) & 0xffu;
    const uint32_t fraction = bits & 0x7fffffu;
    if (exponent == 0xffu) {
        if (fraction != 0) {
            if (checkName)
                debugPrint("test_Float NaN at check %s", checkName);
            return 2;
        }
        if (checkName)
            debugPrint("test_Float infinity at check %s", checkName);
        return 1;
    }
    if (exponent == 0 && fraction != 0)
        debugPrint("test_Float denormal at check %s", checkName);
    if (std::fabs(value) > 100000.0f) {
        if (checkName) {
            char text[320];
            std::snprintf(text, sizeof text, "%f - %s", double(value), checkName);
            debugPrint("test_Float BIGZAHL at %s", text);
        }
        return 3;
    }
    return 0;
}

int32_t getLogCallCount()
{
    return gLogCalls.load(std::memory_order_relaxed);
}

void setLogCallCount(int32_t count)
{
    gLogCalls.store(count, std::memory_order_relaxed);
}

// ---- assertions ----------------------------------------------------------------------------

bool isDebugBreakEnabled()
{
    return gBreakOnAssert.load(std::memory_order_relaxed);
}

void setDebugBreakEnabled(bool enabled)
{
    gBreakOnAssert.store(enabled, std::memory_order_relaxed);
}

void assertFailed(const char* message)
{
    // The message is data, not a format: an expression such as "a % b" must print as written.
    debugPrint("%s", message);
    // Looking for a debugger reads a file: not on a real-time thread.
    if (isDebugBreakEnabled() && !KT_RTLog::isRealTimeThread() && KT_Platform::isTracerAttached())
        KT_Platform::debugBreak();
    throw message;
}

// ---- literal records -----------------------------------------------------------------------

std::string literalToString(const LiteralRecord& record)
{
    return record.text ? std::string(record.text) : std::string();
}

const char* toStaticBuffer(std::string text)
{
    // One text per thread, so that threads logging at once do not share it. The thread keeps the
    // string it was handed (shortening never allocates): a 1024-byte array here would sit in the
    // loader's small static thread block, which every copy of this library in a host shares (see
    // KT_RTLog.cpp), and two of them would no longer fit.
    static constexpr size_t kMaxLength = 1023;
    thread_local std::string held;
    if (text.size() > kMaxLength)
        text.resize(kMaxLength);
    held.swap(text);
    return held.c_str();
}

} // namespace KT_STD
