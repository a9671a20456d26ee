#include "KT_Files/NKS/NKS_Reader.h"

#include "KT_Files/NKS/NKS_Container.h"
#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_File.h"
#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_STD.h"

#include <exception>
#include <memory>
#include <new>

namespace {

/** Reads a container into a fresh record; the record replaces `data` only when all was read. */
template <typename Open>
bool readWith(Open&& open, int32_t pluginMagic, NKS_Data& data, const std::string& label)
{
    std::string reason = "unknown error";
    {
        KT_LogBudgetScope budget(KT_LogBudget::kCallsPerPresetRead, "NKS file");
        try {
            std::unique_ptr<NKS_Container> container = open();
            NKS_Data record;
            record.pluginInfo().setIntProperty(&PluginInfoChunkProperty::VST_MAGIC, pluginMagic);
            NKS_File file(container->riff(), &record);
            file.read();
            data = std::move(record);
            return true;
        } catch (const std::bad_alloc&) {
            reason = "out of memory";
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
            // Nothing else is thrown by the code it reaches; a damaged file still never escapes.
        }
    }
    // After the budget: this line is always seen.
    KT_STD::debugPrint("ERROR: can't read NKS file '%s': %s", label.c_str(), reason.c_str());
    return false;
}

} // namespace

namespace NKS_Reader {

bool readFile(const std::string& path, int32_t pluginMagic, NKS_Data& data)
{
    return readWith([&] { return NKS_Container::open(path); }, pluginMagic, data, path);
}

bool readBytes(const uint8_t* bytes, size_t size, int32_t pluginMagic, NKS_Data& data,
    const std::string& label)
{
    return readWith(
        [&] { return NKS_Container::fromBytes(bytes, size); }, pluginMagic, data, label);
}

} // namespace NKS_Reader
