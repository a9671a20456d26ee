#include "tools/pluginhost/PluginHost.h"

#include "tools/pluginhost/Vst2Host.h"
#include "tools/pluginhost/Vst3Host.h"

namespace ZarnPluginHost {

namespace {

bool namesBundle(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path.size() > 5 && path.compare(path.size() - 5, 5, ".vst3") == 0;
}

} // namespace

const char* formatOfPath(const std::string& path)
{
    return namesBundle(path) ? "VST3" : "VST2";
}

std::unique_ptr<PluginHost> openPlugin(const std::string& path, std::string& error)
{
    if (namesBundle(path)) {
        std::shared_ptr<Vst3Module> module = Vst3Module::open(path, error);
        if (module == nullptr)
            return nullptr;
        return std::make_unique<Vst3Host>(std::move(module));
    }
    std::shared_ptr<PluginLibrary> library = PluginLibrary::open(path, error);
    if (library == nullptr)
        return nullptr;
    if (!Vst2Host::hasEntry(*library)) {
        error = "'" + path
            + "' is no VST2 plug-in (it exports no VSTPluginMain; a VST3 bundle "
              "is a folder ending in .vst3)";
        return nullptr;
    }
    return std::make_unique<Vst2Host>(std::move(library));
}

} // namespace ZarnPluginHost
