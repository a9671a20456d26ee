// The VST3 entries the library exports (listed in KT_VST/plugin/Zarn.map):
//   GetPluginFactory   the factory of the one plug-in class (the same factory on every call,
//                      with a reference added for the caller);
//   ModuleEntry, ModuleExit   the Linux module hooks a host calls after loading and before
//                      unloading the library; there is nothing to set up or tear down.
//   KT_VST3_Processor::process7114   the process call by its C++ name.
// GetPluginFactory sets the console sink as VSTPluginMain does (KT_VstConsole): the host's
// terminal gets warnings and errors, not progress.

#include "KT_VST/KT_VstConsole.h"
#include "KT_VST3/KT_Vst3Factory.h"
#include "Platform/KT_Platform.h"

#define ZARN_EXPORT extern "C" __attribute__((visibility("default")))

ZARN_EXPORT KT_Vst3::IPluginFactory* GetPluginFactory()
{
    // Before any instance logs.
    KT_Platform::setConsoleSink(&KT_VstConsole::sink);
    // The factory keeps one reference of its own; each caller gets one more.
    KT_Vst3Factory& factory = KT_Vst3Factory::get();
    factory.addRef();
    return &factory;
}

ZARN_EXPORT bool ModuleEntry(void* /*libraryHandle*/)
{
    return true;
}

ZARN_EXPORT bool ModuleExit()
{
    return true;
}
