#pragma once
// A plug-in library loaded with dlopen, as hosts load it. It is never unloaded: a plug-in may
// keep threads of its own (a timer) running for as long as the process lives.

#include <memory>
#include <string>

namespace ZarnPluginHost {

class PluginLibrary {
public:
    /** Loads the library at `path`; null with the loader's message in `error`. */
    static std::shared_ptr<PluginLibrary> open(const std::string& path, std::string& error);

    /** The exported symbol `name`, or null. */
    void* symbol(const char* name) const;
    void* handle() const { return mHandle; }
    const std::string& path() const { return mPath; }

private:
    PluginLibrary(void* handle, std::string path)
        : mHandle(handle)
        , mPath(std::move(path))
    {
    }
    void* mHandle;
    std::string mPath;
};

} // namespace ZarnPluginHost
