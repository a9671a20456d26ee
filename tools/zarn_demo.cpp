// zarn-demo: shows what the framework can do so far. It builds a small module tree under an
// audio manager, numbers the modules the way an instance does at engage, lays out their memory
// and prints the tree with its parameters. Everything it logs goes where the framework log goes.
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

/** A module with a fixed parameter table and one float of storage per parameter. */
class DemoModule : public KT_AudioObject {
public:
    DemoModule(KT_AudioMan* audioMan, const char* name, std::vector<ParameterInfo> table)
        : KT_AudioObject(audioMan, name)
        , mTable(std::move(table))
        , mValues(mTable.size())
    {
        configure(KT_TYPE_AudioModulator, int32_t(mTable.size()), 1, 0, 0);
        for (size_t i = 0; i < mTable.size(); ++i)
            mValues[i] = mTable[i].defaultValue;
    }
    int32_t getVoiceMemorySize() override { return 20; }
    int32_t getSharedMemorySize() override { return int32_t(mValues.size() * sizeof(float)); }
    ParameterInfo* getParameterInfo(int32_t index) override
    {
        return index >= 0 && size_t(index) < mTable.size() ? &mTable[size_t(index)] : nullptr;
    }
    void* getParameterPointer(int32_t index) override
    {
        return index >= 0 && size_t(index) < mValues.size() ? &mValues[size_t(index)] : nullptr;
    }

private:
    std::vector<ParameterInfo> mTable;
    std::vector<float> mValues;
};

ParameterInfo param(const char* shortName, const char* longName, float lo, float hi, float def)
{
    return ParameterInfo(shortName, longName, KT_PARAM_CONTINUOUS, lo, hi, def, "")
        .setFlags(KT_PF_Automatable | KT_PF_Assignable);
}

void printTree(KT_Tree* node, int depth)
{
    for (; node; node = node->getNextSibling()) {
        auto* module = static_cast<KT_AudioObject*>(node);
        char line[256];
        KT_STD::sprintv(line, "%s%s (short name \"%s\", id %d, %d parameters)",
            std::string(size_t(depth) * 2, ' ').c_str(), module->getName(), module->getShortName(),
            module->getID(), module->getNumParameters(false));
        std::puts(line);
        for (int32_t i = 0; i < module->getNumParameters(false); ++i) {
            const ParameterInfo* info = module->getParameterInfo(i);
            KT_STD::sprintv(line, "%s  - %s \"%s\" %.2f .. %.2f, default %.2f",
                std::string(size_t(depth) * 2, ' ').c_str(), info->shortName, info->longName,
                double(info->minValue), double(info->maxValue), double(info->defaultValue));
            std::puts(line);
        }
        printTree(node->getFirstChild(), depth + 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0;
        std::fprintf(help ? stdout : stderr,
            "usage: zarn-demo\nPrints a small module tree as an instance numbers it at engage; "
            "takes no options.\n");
        return help ? 0 : 2;
    }
    std::puts("Zarn framework demo: a module tree as an instance numbers it at engage.");
    KT_AudioMan audioMan(nullptr, 2, 0);

    auto* root = new DemoModule(&audioMan, "main: Main Output", {});
    auto* osc = new DemoModule(&audioMan, "OSC: OSC",
        { param("Tune", "Tune", -24.f, 24.f, 0.f), param("Shape", "Shape", 0.f, 100.f, 50.f) });
    auto* vcf = new DemoModule(&audioMan, "VCF1: VCF1",
        { param("Cut", "Cutoff", 0.f, 150.f, 75.f), param("Res", "Resonance", 0.f, 100.f, 0.f) });
    auto* out = new DemoModule(&audioMan, "Out: Out", { param("Vol", "Volume", 0.f, 100.f, 70.f) });
    root->addChild(osc);
    root->addChild(vcf);
    root->addChild(out);
    root->setHost(audioMan.getHost());

    // Number the modules (message 12) the way engage does.
    int32_t counter = 0;
    audioMan.sendMessage(KT_TYPE_AudioObject, KT_MSG_NumberModules, 0, &counter);

    printTree(root, 1);
    char summary[128];
    KT_STD::sprintv(
        summary, "%d modules, %d parameters in the tree", counter, root->getNumParameters(true));
    std::puts(summary);

    delete root;
    return 0;
}
