// A dropped "text/uri-list" as another program hands it over: any bytes, no terminator. Whatever
// they are, an accepted list gives only absolute paths without zero bytes and without "." or
// ".." segments, each of them within the length cap, and each path's own URI reads back as that
// path alone; a refused list gives no path and says why.

#include "KT_Editor/Window/KT_UriList.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool uriFuzzPathIsPlain(const std::string& path)
{
    if (path.empty() || path[0] != '/' || path.size() > kMaxUriPathBytes
        || path.find('\0') != std::string::npos)
        return false;
    const std::string wrapped = path + "/";
    return wrapped.find("/./") == std::string::npos && wrapped.find("/../") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    std::vector<std::string> paths;
    std::string error;
    const bool accepted
        = KT_parseUriList(reinterpret_cast<const char*>(data), size, paths, error);
    if (!accepted) {
        if (!paths.empty() || error.empty())
            std::abort();
        return 0;
    }
    if (paths.empty() || paths.size() > kMaxUriListPaths || !error.empty())
        std::abort();
    for (const std::string& path : paths) {
        if (!uriFuzzPathIsPlain(path))
            std::abort();
        const std::string uri = KT_fileUriOf(path) + "\r\n";
        std::vector<std::string> again;
        std::string againError;
        if (!KT_parseUriList(uri.data(), uri.size(), again, againError) || again.size() != 1
            || again[0] != path)
            std::abort();
    }
    return 0;
}
