// The NKS export of a module preset list: the list's current state as an NKS sound file. The
// sound information comes from the state's meta header and tags, the controller pages from the
// editor, and the plug-in state is "#pgm=<name>", a line feed and the state. The container is
// built in a private temporary folder and the finished bytes replace the target atomically, so
// a failed export never touches the old file.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/KT_AtomicWrite.h"
#include "KT_Files/NKS/NKS_Container.h"
#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_Exceptions.h"
#include "KT_Files/NKS/NKS_File.h"
#include "KT_Files/NKS/NKS_KeyDefinitions.h"
#include "KT_Files/NKS/NKS_PresetConverter.h"
#include "KT_Files/NKS/NKS_RiffCheck.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"

#include <RIFF.h>

#include <cstdlib>
#include <exception>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* kNksExportVendor = "k-vz";

/** A folder of its own under the system's temporary folder, removed with everything in it. */
class NksExportScratch {
public:
    NksExportScratch()
    {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "zarn-nks-XXXXXX").string();
        if (error || ::mkdtemp(pattern.data()) == nullptr)
            throw FileException("no temporary folder for the NKS export");
        mFolder = pattern;
    }
    ~NksExportScratch()
    {
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    NksExportScratch(const NksExportScratch&) = delete;
    NksExportScratch& operator=(const NksExportScratch&) = delete;

    fs::path file() const { return mFolder / "export.nksf"; }

private:
    fs::path mFolder;
};

} // namespace

bool ModulePresetList::saveNksPreset(const std::string& name, const fs::path& file)
{
    // The state first: a list whose module has none exports an empty text.
    std::string state;
    if (!mHost->getStateInfo(mName, state))
        state.clear();
    try {
        auto container = NKS_Container::createNew();
        NKS_File::addMissingChunks(container->riff());

        NKS_Data data;
        data.pluginInfo().setIntProperty(
            &PluginInfoChunkProperty::VST_MAGIC, mHost->getPluginMagic());
        NKS_PresetInfo info;
        info.name = name;
        info.vendor = kNksExportVendor;
        // An instrument takes no audio input.
        info.deviceType = mHost->getPluginInfoCopy().numInputs == 0 ? "INST" : "FX";
        info.bankChain = { mHost->getProductName() };

        KT_STD::debugPrint("converting state to NKSF %s", name.c_str());
        KT_STD::debugPrint("%s", state.c_str());
        const KT_Tags::Description* tags = mDB ? &mDB->getTagDescription() : nullptr;
        const NKS_Mapping* mapping = tags != nullptr ? &tags->getNksMapping() : nullptr;
        if (NKS_PresetConverter::convert(&data, info, mapping, state.data(), state.size(), tags))
            KT_STD::debugPrint(
                "NKS_PresetConverter::convert returned good with Preset %s", name.c_str());
        else
            KT_STD::debugPrint(
                "NKS_PresetConverter::convert returned false with Preset %s", name.c_str());

        mHost->addControllerPages(data.controllerAssignments());
        const std::vector<uint8_t> payload = NKS_Data::makeProgramState(
            name, reinterpret_cast<const uint8_t*>(state.data()), state.size());
        data.setPluginState(payload.data(), payload.size());

        const NksExportScratch scratch;
        NKS_File nks(container->riff(), &data);
        KT_STD::debugPrint("saving nks preset %s", presetPathToUtf8(file).c_str());
        nks.write(scratch.file().string());
        const std::vector<uint8_t> bytes
            = NKS_Container::readFileBytes(scratch.file().string(), NKS_RiffCheck::kMaxFileBytes);
        if (bytes.empty())
            throw FileException("the NKS file written could not be read back");
        if (!KT_replaceFileContent(
                file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
            throw FileException("Can't write \"" + presetPathToUtf8(file) + "\"");
        return true;
    } catch (const KT_Exception& e) {
        KT_STD::debugPrint("Error while trying to write nks file! %s\n", e.what());
    } catch (const RIFF::Exception& e) {
        KT_STD::debugPrint("Error while trying to write nks file!\n");
        KT_STD::debugPrint("RIFF::Exception: %s", e.Message.c_str());
    } catch (const std::exception& e) {
        const char* what = e.what();
        KT_STD::debugPrint("Error while trying to write nks file! %s\n",
            what != nullptr && what[0] != '\0' ? what : "Unknown exception");
    }
    return false;
}
