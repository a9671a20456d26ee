#include "Platform/KT_Platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KT_Platform {

namespace {

std::string envOrEmpty(const char* name)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string();
}

// Reads the XDG user-dirs file for one key (XDG_DESKTOP_DIR="$HOME/Desktop").
std::string xdgUserDir(const std::string& home, const char* key)
{
    std::string config = envOrEmpty("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    FILE* f = std::fopen((config + "/user-dirs.dirs").c_str(), "r");
    if (!f)
        return {};
    std::string result;
    char line[1024];
    const size_t keyLen = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, keyLen) != 0 || line[keyLen] != '=')
            continue;
        std::string value = line + keyLen + 1;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            result = value;
        break;
    }
    std::fclose(f);
    return result;
}

} // namespace

std::string userHome()
{
    std::string h = envOrEmpty("ZARN_HOME");
    if (!h.empty())
        return h;
    h = envOrEmpty("HOME");
    if (!h.empty())
        return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

bool isHomeOverridden()
{
    return !envOrEmpty("ZARN_HOME").empty();
}

std::string desktopFolder(bool create)
{
    const std::string home = userHome();
    if (home.empty())
        return {};
    std::string desk;
    if (!isHomeOverridden()) {
        desk = envOrEmpty("XDG_DESKTOP_DIR");
        if (desk.empty())
            desk = xdgUserDir(home, "XDG_DESKTOP_DIR");
    }
    if (desk.empty())
        desk = home + "/Desktop";
    while (desk.size() > 1 && desk.back() == '/')
        desk.pop_back();
    if (create && !makeDirectories(desk))
        return {};
    return desk;
}

namespace {

// A user folder below the home: the XDG setting unless ZARN_HOME re-roots the folders.
std::string userFolder(const char* xdgKey, const char* fallbackName, bool create)
{
    const std::string home = userHome();
    if (home.empty())
        return {};
    std::string folder;
    if (!isHomeOverridden()) {
        folder = envOrEmpty(xdgKey);
        if (folder.empty())
            folder = xdgUserDir(home, xdgKey);
        if (!folder.empty() && folder[0] != '/')
            folder.clear();
    }
    if (folder.empty())
        folder = home + "/" + fallbackName;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (create && !makeDirectories(folder))
        return {};
    return folder;
}

std::mutex& libraryPathMutex()
{
    static std::mutex m;
    return m;
}

std::string& libraryPathOverride()
{
    static std::string path;
    return path;
}

std::string executablePath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    buffer[n] = 0;
    return buffer;
}

} // namespace

std::string documentsFolder(bool create)
{
    return userFolder("XDG_DOCUMENTS_DIR", "Documents", create);
}

std::string dataHomeFolder(bool create)
{
    // XDG_DATA_HOME is a plain environment setting, not a user-dirs key.
    const std::string home = userHome();
    if (home.empty())
        return {};
    std::string folder;
    if (!isHomeOverridden()) {
        folder = envOrEmpty("XDG_DATA_HOME");
        if (!folder.empty() && folder[0] != '/')
            folder.clear();
    }
    if (folder.empty())
        folder = home + "/.local/share";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (create && !makeDirectories(folder))
        return {};
    return folder;
}

std::string libraryPath()
{
    {
        std::lock_guard<std::mutex> lock(libraryPathMutex());
        if (!libraryPathOverride().empty())
            return libraryPathOverride();
    }
    Dl_info info {};
    link_map* map = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(&libraryPath), &info, reinterpret_cast<void**>(&map),
            RTLD_DL_LINKMAP)
        == 0)
        return executablePath();
    // The main program's link map has an empty name; a shared object's holds its file path.
    if (map == nullptr || map->l_name == nullptr || map->l_name[0] == 0)
        return executablePath();
    return map->l_name;
}

void setLibraryPathOverride(const std::string& path)
{
    std::lock_guard<std::mutex> lock(libraryPathMutex());
    libraryPathOverride() = path;
}

bool isTracerAttached()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return false;
    bool attached = false;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

void debugBreak()
{
    if (isTracerAttached())
        std::raise(SIGTRAP);
}

namespace {
std::atomic<ConsoleSink> gConsoleSink { nullptr };
std::atomic<DiagnosticFilter> gDiagnosticFilter { nullptr };
// The debugger look-up reads a file: its answer is kept for a second.
constexpr uint32_t kTracerRecheckMs = 1000;
std::atomic<bool> gTracerKnown { false };
std::atomic<bool> gTracerAttached { false };
std::atomic<uint32_t> gTracerCheckedAt { 0 };

bool tracerAttachedRecently()
{
    const uint32_t now = tickCountMs();
    if (!gTracerKnown.load(std::memory_order_acquire)
        || now - gTracerCheckedAt.load(std::memory_order_relaxed) >= kTracerRecheckMs) {
        gTracerAttached.store(isTracerAttached(), std::memory_order_relaxed);
        gTracerCheckedAt.store(now, std::memory_order_relaxed);
        gTracerKnown.store(true, std::memory_order_release);
    }
    return gTracerAttached.load(std::memory_order_relaxed);
}
} // namespace

DebuggerOutputMode debuggerOutputMode()
{
    const std::string asked = envOrEmpty("ZARN_LOG");
    if (asked == "stderr")
        return DebuggerOutputMode::Everything;
    if (asked == "errors")
        return DebuggerOutputMode::Diagnostics;
    return tracerAttachedRecently() ? DebuggerOutputMode::Everything : DebuggerOutputMode::Off;
}

void setDiagnosticFilter(DiagnosticFilter filter)
{
    gDiagnosticFilter.store(filter, std::memory_order_release);
}

void debuggerOutput(const char* text)
{
    if (!text)
        return;
    switch (debuggerOutputMode()) {
    case DebuggerOutputMode::Off:
        return;
    case DebuggerOutputMode::Diagnostics:
        if (const DiagnosticFilter filter = gDiagnosticFilter.load(std::memory_order_acquire);
            filter && !filter(text))
            return;
        break;
    case DebuggerOutputMode::Everything:
        break;
    }
    std::fputs(text, stderr);
}

void setConsoleSink(ConsoleSink sink)
{
    gConsoleSink.store(sink, std::memory_order_release);
}

void consoleOutput(const char* text)
{
    if (!text)
        return;
    if (const ConsoleSink sink = gConsoleSink.load(std::memory_order_acquire))
        sink(text);
    else
        std::fputs(text, stderr);
}

uint64_t monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint32_t tickCountMs()
{
    return uint32_t(monotonicNs() / 1000000ull);
}

bool isDirectory(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    if (isDirectory(path))
        return true;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return isDirectory(path);
}

} // namespace KT_Platform
