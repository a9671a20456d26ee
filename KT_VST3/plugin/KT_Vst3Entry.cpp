// The VST3 entries the library exports (listed in KT_VST/plugin/Zarn.map):
//   GetPluginFactory   the factory of the one plug-in class (the same factory on every call,
//                      with a reference added for the caller);
//   ModuleEntry, ModuleExit   the Linux module hooks a host calls after loading and before
//                      unloading the library; entry (and the factory, for hosts that skip
//                      it) sets the diagnostic filter, as the VST2 entry does.
//   KT_VST3_Processor::process7114   the process call by its C++ name.

#include "KT_VST/KT_VstConsole.h"
#include "KT_VST3/KT_Vst3Factory.h"
#include "Platform/KT_Platform.h"

#define ZARN_EXPORT extern "C" __attribute__((visibility("default")))

ZARN_EXPORT KT_Vst3::IPluginFactory* GetPluginFactory()
{
    // Before an instance logs: ZARN_LOG=errors passes warnings and errors, not progress.
    KT_Platform::setDiagnosticFilter(&KT_VstConsole::isDiagnostic);
    // The factory keeps one reference of its own; each caller gets one more.
    KT_Vst3Factory& factory = KT_Vst3Factory::get();
    factory.addRef();
    return &factory;
}

ZARN_EXPORT bool ModuleEntry(void* /*libraryHandle*/)
{
    KT_Platform::setDiagnosticFilter(&KT_VstConsole::isDiagnostic);
    return true;
}

ZARN_EXPORT bool ModuleExit()
{
    return true;
}
