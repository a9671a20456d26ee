#include "Platform/KT_PlatformShell.h"

#include "Platform/KT_Platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KT_Platform {

namespace {

std::mutex& launcherMutex()
{
    static std::mutex m;
    return m;
}

Launcher& installedLauncher()
{
    static Launcher launcher;
    return launcher;
}

bool launch(const std::vector<std::string>& argv)
{
    Launcher launcher;
    {
        std::lock_guard<std::mutex> lock(launcherMutex());
        launcher = installedLauncher();
    }
    return launcher ? launcher(argv) : launchDetached(argv);
}

std::string findInPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* pathVariable = std::getenv("PATH");
    const std::string searchPath = pathVariable && *pathVariable ? pathVariable : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t stop = searchPath.find(':', start);
        if (stop == std::string::npos)
            stop = searchPath.size();
        const std::string folder = searchPath.substr(start, stop - start);
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + "/" + program;
            struct stat st { };
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = stop + 1;
    }
    return {};
}

std::string stripTrailingSlashes(std::string text)
{
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Percent-encodes a path for the "Path=" line of a trash record.
std::string escapeForTrashInfo(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

} // namespace

bool launchDetached(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty())
        return false;
    const std::string program = findInPath(argv[0]);
    if (program.empty())
        return false;
    // Everything the children need is prepared here: between fork and exec only
    // async-signal-safe calls are made.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            sigset_t all;
            sigemptyset(&all);
            ::sigprocmask(SIG_SETMASK, &all, nullptr);
            // The host's descriptors (audio devices, sockets) stay with the host.
            if (::close_range(3, ~0U, 0) != 0) {
                for (int fd = 3; fd < 1024; ++fd)
                    ::close(fd);
            }
            ::execv(program.c_str(), args.data());
            ::_exit(127);
        }
        ::_exit(grandchild > 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void setLauncher(Launcher launcher)
{
    std::lock_guard<std::mutex> lock(launcherMutex());
    installedLauncher() = std::move(launcher);
}

RevealResult revealInFileBrowser(const std::string& path)
{
    const std::string entry = stripTrailingSlashes(path);
    struct stat st { };
    if (entry.empty() || entry[0] != '/' || ::stat(entry.c_str(), &st) != 0)
        return RevealResult::notLocalOrMissing;
    const size_t slash = entry.find_last_of('/');
    const std::string folder = slash == 0 ? std::string("/") : entry.substr(0, slash);
    return launch({ "xdg-open", folder }) ? RevealResult::ok : RevealResult::launchFailed;
}

bool isWebAddress(const std::string& url)
{
    if (url.size() > 2048)
        return false;
    size_t schemeLength = 0;
    if (url.size() > 7 && strncasecmp(url.c_str(), "http://", 7) == 0)
        schemeLength = 7;
    else if (url.size() > 8 && strncasecmp(url.c_str(), "https://", 8) == 0)
        schemeLength = 8;
    if (schemeLength == 0)
        return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool openWebPage(const std::string& url)
{
    if (!isWebAddress(url))
        return false;
    return launch({ "xdg-open", url });
}

int moveToTrash(const std::string& path, std::string* trashedPath)
{
    std::string entry = stripTrailingSlashes(path);
    if (entry.empty())
        return ENOENT;
    if (entry[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd) == nullptr)
            return errno;
        entry = std::string(cwd) + "/" + entry;
    }
    struct stat st { };
    if (::lstat(entry.c_str(), &st) != 0)
        return errno;
    const size_t slash = entry.find_last_of('/');
    const std::string name = entry.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return EINVAL;

    const std::string data = dataHomeFolder(true);
    if (data.empty())
        return EACCES;
    const std::string trash = data + "/Trash";
    const bool trashExisted = isDirectory(trash);
    if (!makeDirectories(trash + "/files") || !makeDirectories(trash + "/info"))
        return errno != 0 ? errno : EACCES;
    if (!trashExisted)
        ::chmod(trash.c_str(), 0700);

    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record
        = "[Trash Info]\nPath=" + escapeForTrashInfo(entry) + "\nDeletionDate=" + date + "\n";

    for (int number = 1; number <= 10000; ++number) {
        const std::string candidate = number == 1 ? name : name + "." + std::to_string(number);
        const std::string infoPath = trash + "/info/" + candidate + ".trashinfo";
        const std::string target = trash + "/files/" + candidate;
        // The record is created exclusively first: it reserves the name against other
        // programs trashing at the same time.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        struct stat taken { };
        if (::lstat(target.c_str(), &taken) == 0) {
            ::close(fd);
            ::unlink(infoPath.c_str());
            continue;
        }
        const bool written = writeAll(fd, record.data(), record.size());
        const int closeResult = ::close(fd);
        if (!written || closeResult != 0) {
            const int error = errno != 0 ? errno : EIO;
            ::unlink(infoPath.c_str());
            return error;
        }
        if (::rename(entry.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(infoPath.c_str());
            return error;
        }
        if (trashedPath != nullptr)
            *trashedPath = target;
        return 0;
    }
    return EEXIST;
}

bool writeAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace KT_Platform
