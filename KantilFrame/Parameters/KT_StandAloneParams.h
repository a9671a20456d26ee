#pragma once
/**
 * `KT_StandAloneParams`: the audio-interface choice of a stand-alone host, published as two
 * parameters ("IF" and "IFList"). The audio manager adds it below the parameter manager at engage
 * when a stand-alone parameter table was set.
 *
 * Thread contract: set-up on the engaging thread; parameters read from any thread.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"

class KT_StandAloneParams : public KT_AudioObject {
public:
    static constexpr int32_t kListBytes = 2048;

    /** Parameter block: the interface index, then the comma-separated interface list. */
    struct Block {
        int32_t interfaceIndex;
        char interfaceList[kListBytes];
    };

    KT_StandAloneParams(KT_Instance* audioMan, const char* name);

    /** Keeps the host's table; the module reads nothing from it. */
    void setStandAloneParameterTable(const void* table) { mTable = table; }
    const void* getStandAloneParameterTable() const { return mTable; }

    int32_t getVoiceMemorySize() override { return 4; }
    int32_t getSharedMemorySize() override { return int32_t(sizeof(Block)); }
    ParameterInfo* getParameterInfo(int32_t index) override;
    void* getParameterPointer(int32_t index) override;
    void* getParameterData(int32_t index) override;
    void setup(KT_RenderIO* context) override;

private:
    const void* mTable = nullptr;
};
