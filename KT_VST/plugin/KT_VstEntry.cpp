// The entries the library exports (listed in Zarn.map; everything else stays hidden):
//   VSTPluginMain   the VST2 entry: one new plug-in instance (`KT_VST_Edit`) per call;
//   InitDll, ExitDll, getBuildNo   the plain module hooks and the build number;
//   KT_VST_base::processReplacing7114   the process entry by its C++ name (exported from
//                   KT_VST_base.h's class through the version script).
// There is no DllMain: the library's folder comes from dladdr when an instance is made, and
// loading the library runs only static initialisers. No symbol named main is exported: Linux
// VST2 hosts would take it for the legacy entry. VSTPluginMain sets the diagnostic filter
// (KT_VstConsole); KT_VstStdout.cpp keeps the library's prints off standard output.

#include "KT_VST/KT_VST_Edit.h"
#include "KT_VST/KT_VstConsole.h"

#include "KantilFrame/Base/KT_STD.h"
#include "Platform/KT_Platform.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <new>

namespace {

/** The build number, also part of the process entry's name. */
constexpr int32_t kBuildNumber = 7114;

} // namespace

#define ZARN_EXPORT extern "C" __attribute__((visibility("default")))

ZARN_EXPORT KT_Vst::Effect* VSTPluginMain(KT_Vst::HostCallback host)
{
    if (host == nullptr || host(nullptr, KT_Vst::kHostVersion, 0, 0, nullptr, 0.f) == 0)
        return nullptr;
    // Before the instance logs: ZARN_LOG=errors passes warnings and errors, not progress.
    KT_Platform::setDiagnosticFilter(&KT_VstConsole::isDiagnostic);
    // Nothing may escape into the host: a failed engage gives no instance.
    try {
        auto* plugin = new (std::nothrow) KT_VST_Edit(host, Zarn_AudioMan::kPluginID);
        if (plugin == nullptr)
            return nullptr;
        plugin->completeInstance();
        return plugin->getEffect();
    } catch (const char* message) {
        KT_STD::debugPrint("VSTPluginMain failed: %s", message);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("VSTPluginMain failed: %s", e.what());
    } catch (...) {
        KT_STD::debugPrint("VSTPluginMain failed");
    }
    return nullptr;
}

ZARN_EXPORT bool InitDll()
{
    return true;
}

ZARN_EXPORT bool ExitDll()
{
    return true;
}

ZARN_EXPORT int32_t getBuildNo()
{
    return kBuildNumber;
}
