#pragma once
/**
 * `KT_Vst3Parameter`: what the VST3 plug-in tells its host about one engine parameter, from a
 * copy of the engine's parameter record: its ID (the published index of an automatable record,
 * else 100000 + its internal index), titles, step count, unit (module ID + 1), flags, default,
 * and the conversions between the host's normalised 0..1 and the engine's plain values, which
 * are the record's own (`KT_ParameterRange`).
 *
 * Thread contract: a value object; any thread (real-time safe: no allocation).
 */
#include "KT_VST3/common/KT_Vst3Abi.h"
#include "KantilFrame/Base/KT_Types.h"

#include <cstddef>

class KT_Vst3Parameter {
public:
    /** Longest value text (`toString`), terminator included. */
    static constexpr size_t kTextRoom = 33;

    explicit KT_Vst3Parameter(const ::ParameterInfo& record);

    KT_Vst3::ParamID getId() const;
    bool isAutomatable() const;
    /** 0 for continuous and meter types; maximum - minimum (truncated) for stepped ones. */
    int32_t getStepCount() const;
    bool isReadOnly() const;
    KT_Vst3::UnitID getUnitId() const { return mRecord.moduleID + 1; }
    double getDefaultNormalized() const { return toNormalized(mRecord.defaultValue); }
    /** Fills the host's record (titles, ID, flags, default, unit); step count and units stay 0. */
    void fillInfo(KT_Vst3::ParameterInfo& info) const;

    double toPlain(double normalized) const;
    double toNormalized(double plain) const;
    /** The plain value of `normalized` as "%.2f" (at most 32 characters). */
    void toString(double normalized, char* text, size_t room) const;
    /** Reads a number from `text` and normalises it; false when the text holds none. */
    bool fromString(const char* text, double& normalized) const;

    const ::ParameterInfo& record() const { return mRecord; }

private:
    ::ParameterInfo mRecord;
};
