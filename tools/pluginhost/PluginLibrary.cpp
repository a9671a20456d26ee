#include "tools/pluginhost/PluginLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace ZarnPluginHost {

std::shared_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error)
{
    // The loader would search its own paths for a bare name: a plug-in is a file we name.
    struct stat info { };
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "no plug-in library at '" + path + "'";
        return nullptr;
    }
    const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = "cannot load '" + path + "': " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
    return std::shared_ptr<PluginLibrary>(new PluginLibrary(handle, path));
}

void* PluginLibrary::symbol(const char* name) const
{
    return dlsym(mHandle, name);
}

} // namespace ZarnPluginHost
