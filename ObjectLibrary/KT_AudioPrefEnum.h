#pragma once
/**
 * The values of the audio preferences: one `AudioPrefEnum` object per value of each preference
 * class. A class knows its preference key and the audio-manager option it drives (-1 for none);
 * its values are the members of each other, so a preference changes value by pointing at the
 * member with the wanted name.
 *
 * The fixed classes are static objects made at library load. The two controller classes
 * ("Control A Default", "Control B Default") are built once, on first use, from the controller
 * option list of the preferences (`KT_getControllerOptions`: "none" = 0, then one member per
 * controller name with the controller number as its value), so the audio side and the
 * preferences menu offer the same texts. Their look-up also takes "None", the spelling of older
 * preferences files, for "none".
 *
 * Thread contract: any thread. `ControlADefaultCC::members` and `ControlBDefaultCC::members`
 * build their lists on the first call (concurrent first calls wait for the one build); call
 * them once before the audio thread may look a controller value up (the audio preferences do
 * so in their constructor).
 */
#include "ObjectLibrary/KT_SmartEnum.h"

#include <cstdint>
#include <vector>

class AudioPrefEnum : public SmartEnum {
public:
    AudioPrefEnum(const char* name, int32_t value, std::vector<const SmartEnum*>& members)
        : SmartEnum(name, members)
        , mValue(value)
    {
    }

    /** The member of this preference whose name is `name`, or null. */
    const AudioPrefEnum* findMember(const char* name) const override
    {
        return static_cast<const AudioPrefEnum*>(SmartEnum::findMember(name));
    }
    /** The preference key ("SmoothMidiCtrls", ...). */
    virtual const char* getKey() const = 0;
    /** The audio-manager option the preference drives, or -1. */
    virtual int32_t getOptionIndex() const = 0;

    int32_t getValue() const { return mValue; }

private:
    int32_t mValue;
};

/** One member list per preference class. */
template <typename Class> class AudioPrefClass : public AudioPrefEnum {
public:
    static std::vector<const SmartEnum*>& memberList()
    {
        static std::vector<const SmartEnum*> list;
        return list;
    }

protected:
    AudioPrefClass(const char* name, int32_t value)
        : AudioPrefEnum(name, value, memberList())
    {
    }
};

class MidiControlSmoothing final : public AudioPrefClass<MidiControlSmoothing> {
public:
    static const MidiControlSmoothing OFF, LIGHT, SMOOTH;
    const char* getKey() const override { return "SmoothMidiCtrls"; }
    int32_t getOptionIndex() const override { return 4; }

private:
    using AudioPrefClass::AudioPrefClass;
};

class BaseLatency final : public AudioPrefClass<BaseLatency> {
public:
    static const BaseLatency NO, YES;
    const char* getKey() const override { return "BaseLatencyBuffer16"; }
    int32_t getOptionIndex() const override { return 1; }

private:
    using AudioPrefClass::AudioPrefClass;
};

class RT_LatencyCompensation final : public AudioPrefClass<RT_LatencyCompensation> {
public:
    static const RT_LatencyCompensation NO, YES;
    const char* getKey() const override { return "RT Latency Compensation"; }
    int32_t getOptionIndex() const override { return -1; }

private:
    using AudioPrefClass::AudioPrefClass;
};

class AutoTag_Features final : public AudioPrefClass<AutoTag_Features> {
public:
    static const AutoTag_Features never, onLoad, ifEmpty;
    const char* getKey() const override { return "Auto Tag Features"; }
    int32_t getOptionIndex() const override { return -1; }

private:
    using AudioPrefClass::AudioPrefClass;
};

class NKS_AutoMap final : public AudioPrefClass<NKS_AutoMap> {
public:
    static const NKS_AutoMap NO, YES;
    const char* getKey() const override { return "NKS Auto Map"; }
    int32_t getOptionIndex() const override { return -1; }

private:
    using AudioPrefClass::AudioPrefClass;
};

class NKS_ColourFit final : public AudioPrefClass<NKS_ColourFit> {
public:
    static const NKS_ColourFit NO, YES;
    const char* getKey() const override { return "NKS Colour Fit"; }
    int32_t getOptionIndex() const override { return -1; }

private:
    using AudioPrefClass::AudioPrefClass;
};

/** The default controller of the Control A source. */
class ControlADefaultCC final : public AudioPrefClass<ControlADefaultCC> {
public:
    /** The member list, built on the first call. */
    static const std::vector<const SmartEnum*>& members();
    /** The member named `name`; "None" names the "none" member as well. */
    const AudioPrefEnum* findMember(const char* name) const override;
    const char* getKey() const override { return "Control A Default"; }
    int32_t getOptionIndex() const override { return -1; }

private:
    using AudioPrefClass::AudioPrefClass;
};

/** The default controller of the Control B source. */
class ControlBDefaultCC final : public AudioPrefClass<ControlBDefaultCC> {
public:
    static const std::vector<const SmartEnum*>& members();
    const AudioPrefEnum* findMember(const char* name) const override;
    const char* getKey() const override { return "Control B Default"; }
    int32_t getOptionIndex() const override { return -1; }

private:
    using AudioPrefClass::AudioPrefClass;
};
