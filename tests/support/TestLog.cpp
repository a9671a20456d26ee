#include "tests/support/TestLog.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace ZarnTest {

std::string logPath()
{
    return home() + "/Desktop/Zarn.log";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t countOf(const std::string& text, const std::string& fragment)
{
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

size_t occurrences(const std::string& text, const std::string& fragment)
{
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos;
         at = text.find(fragment, at + fragment.size()))
        ++n;
    return n;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

LogCapture::LogCapture()
{
    std::ifstream in(logPath(), std::ios::binary | std::ios::ate);
    mStart = in ? long(in.tellg()) : 0;
}

std::string LogCapture::text() const
{
    const std::string all = readFile(logPath());
    return size_t(mStart) <= all.size() ? all.substr(size_t(mStart)) : std::string();
}

bool LogCapture::contains(const std::string& fragment) const
{
    return text().find(fragment) != std::string::npos;
}

namespace {
int gSaved[3] = { -1, -1, -1 };
std::string gCaptureFile[3];
} // namespace

void beginCapture(int fd)
{
    std::fflush(fd == 1 ? stdout : stderr);
    gCaptureFile[fd] = home() + (fd == 1 ? "/captured-stdout.txt" : "/captured-stderr.txt");
    const int out = ::open(gCaptureFile[fd].c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (out < 0)
        throw std::runtime_error("cannot open capture file");
    gSaved[fd] = ::dup(fd);
    ::dup2(out, fd);
    ::close(out);
}

std::string endCapture(int fd)
{
    std::fflush(fd == 1 ? stdout : stderr);
    if (gSaved[fd] >= 0) {
        ::dup2(gSaved[fd], fd);
        ::close(gSaved[fd]);
        gSaved[fd] = -1;
    }
    return readFile(gCaptureFile[fd]);
}

} // namespace ZarnTest
