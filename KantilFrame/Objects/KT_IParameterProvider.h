#pragma once
/**
 * `KT_IParameterProvider`: the parameter services of an instance over the parameter manager's
 * global table, as the host adapters, the editor's view interface and the modules use them.
 * Indices are global parameter indices; with `published` set they are positions in the host's
 * published order instead. `KT_AudioMan` implements it.
 *
 * Thread contract: the look-ups are read-only and are used from the UI thread and, by the render
 * and MIDI paths, from the audio thread; `setParameterValue` from the thread that owns the
 * parameter change (UI thread or audio thread, as the parameter manager allows).
 */
#include <cstdint>

struct KT_ObjectInfoRow;
struct ParameterInfo;

class KT_IParameterProvider {
public:
    /** The record of a parameter, or null. */
    virtual ParameterInfo* getParameterInfo(int32_t index, bool published) = 0;
    /** Number of published parameters (published set), or of all parameters. */
    virtual int32_t getNumParameters(bool published) = 0;
    virtual int32_t getNumAllParameters() = 0;
    /** Number of module records. */
    virtual int32_t getNumModules() = 0;
    /** The module record whose short name (or an alternative name) equals name, or null. */
    virtual KT_ObjectInfoRow* findModuleInfo(const char* name) = 0;
    /** Module record index, or null outside 0 to count - 1. */
    virtual KT_ObjectInfoRow* getModuleInfo(int32_t index) = 0;
    virtual bool hasBypassParameter() = 0;
    /** The current value of a parameter. */
    virtual float getParameterValue(int32_t index, bool published) = 0;
    /** Sets a parameter: meters rejected, switch types rounded, unchanged values ignored. */
    virtual void setParameterValue(int32_t index, float value, bool published) = 0;

protected:
    KT_IParameterProvider() = default;
    KT_IParameterProvider(const KT_IParameterProvider&) = default;
    KT_IParameterProvider& operator=(const KT_IParameterProvider&) = default;
    ~KT_IParameterProvider() = default;
};
