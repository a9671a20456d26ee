#pragma once
/**
 * `Zarn_AudioMan`: the instrument's audio manager, one per plug-in instance.
 *
 * It fills the product hooks of `KT_AudioMan`: the module graph (`createModules`), the
 * instance's adjustments of the parameter table (`setupParameters`), the built-in init patch
 * (`loadDefaultPatch`), the two NKS preferences (`setPreference`), the 50 ms timer poll that
 * reports the LED colour and tells the host when the controller pages changed
 * (`updatePerformanceIndicator`, run from `timerHook`), the automatic preset tags
 * (`setupAutoTagging`, `getFeatureTags`) and the NKS controller pages (`updateAutomappings` and
 * `mapPage`).
 *
 * Everything that makes it the instrument is gated on the plug-in id: constructed with any id
 * other than `kPluginID` ('ZaRn') it keeps the framework defaults and builds no module.
 *
 * Source files: Zarn_AudioMan.cpp (construction, module graph), Zarn_AudioManParameters.cpp
 * (parameter set-up), Zarn_AudioManDefaults.cpp (init patch, preferences, timer poll),
 * Zarn_AudioManTagging.cpp (feature tags), Zarn_AudioManNks.cpp (controller pages).
 *
 * Thread contract: construction, destruction, `engage` and its hooks, preferences, the timer
 * poll, tagging and the controller pages run on the UI thread (the host's thread that creates
 * and sets up the instance); they read parameter values through the parameter provider without
 * the render lock. Only `reset` may also come from the audio thread (a reset the render asks
 * for): it then leaves the Digital delay rings as they are.
 */
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "Projects/Zarn/Oscillator/KT_ZarnDigitalWaveSetup.h"

#include <cstdint>
#include <memory>
#include <vector>

class KT_TriggerClock;
class KT_Arpeggiator;
class KT_ZarnOsc;
class KT_ControllerLayoutPage;

/**
 * The feature-test rules live in the namespace `KT_PresetFeatures` (its header declares
 * `FeatureTest`, `FeatureDependencyTest`, `ParameterCondition` and the evaluators); the manager
 * only holds owned pointers to them.
 */
namespace KT_PresetFeatures {
class FeatureTest;
}

/** An ordered list of NKS controller pages, filled by `mapPage`. */
using KT_ControllerPageList = std::vector<KT_ControllerLayoutPage>;

class Zarn_AudioMan : public KT_AudioMan {
public:
    /** The product's four-character plug-in id 'ZaRn'. */
    static constexpr int32_t kPluginID = 0x5A61526E;
    /** Length handed to `setStateInfo` for the init patch: the text and two zero bytes. */
    static constexpr int32_t kDefaultPatchLength = 4032;

    /** Entries of `watchedParameters` / `watchedValues`. */
    enum WatchedEntry : int32_t {
        kWatchOscModel = 0, ///< OSC Model
        kWatchHpfModel = 1, ///< HPF Model
        kWatchVcfFmSrc = 2, ///< VCF1 FMSrc
        kWatchVcfFm2Src = 3, ///< VCF1 FM2Src
        kWatchEnv1Model = 4, ///< ENV1 Model
        kWatchEnv2Model = 5, ///< ENV2 Model
        kWatchFx1On = 6, ///< main #FX1
        kWatchFx1Module = 7, ///< FX1 Module
        kWatchFx2On = 8, ///< main #FX2
        kWatchFx2Module = 9, ///< FX2 Module
        kNumWatched = 10,
    };

    /** Owner of one rule: deletes it through its virtual destructor (Zarn_AudioManTagging.cpp). */
    struct FeatureTestDeleter {
        void operator()(KT_PresetFeatures::FeatureTest* test) const;
    };
    using FeatureTestList
        = std::vector<std::unique_ptr<KT_PresetFeatures::FeatureTest, FeatureTestDeleter>>;

    /**
     * Names the product, registers the plug-in id, sets the version (product id only) and
     * creates the file system. UI thread.
     */
    explicit Zarn_AudioMan(int32_t pluginID);
    /** Deletes the tagging rules; the base then tears down the module tree. UI thread. */
    ~Zarn_AudioMan() override;

    // ---- module graph (Zarn_AudioMan.cpp) -----------------------------------------------------
    /** Builds the instrument's module graph (product id only). Engaging thread. */
    void createModules() override;
    /**
     * Gives the oscillator's Digital delay rings storage sized for the render record's rate,
     * unless the reset comes from the render (audio thread: the rings stay as they are), then the
     * base reset. A host's new rate arrives through a reset on its own thread. Any thread.
     */
    void reset() override;
    /** The Digital delay rings of the oscillator's voices (sized at the first rate). */
    const KT_ZarnDigitalDelayRings& getDigitalDelayRings() const { return digitalRings; }

    // ---- parameter set-up (Zarn_AudioManParameters.cpp) ---------------------------------------
    /**
     * Watched parameters, default modulation sources, widened source lists, new defaults,
     * hidden and automatable parameters (product id only). Engaging thread, once.
     */
    void setupParameters() override;

    // ---- init patch, preferences, timer poll (Zarn_AudioManDefaults.cpp) ----------------------
    /** Applies the built-in init patch through `setStateInfo`. UI thread. */
    void loadDefaultPatch() override;
    /** The base handling, then follows "NKS Auto Map" and "NKS Colour Fit". UI thread. */
    void setPreference(const char* key, const char* value) override;
    /**
     * The base handling, then both NKS flags from the preferences as read from their file
     * (reading the file does not pass through `setPreference`). Engaging thread.
     */
    void loadPreferences() override;
    /**
     * MIDI learn on a source selector sweeps the "ModulationMenu" registered for the product
     * (any product's when it has none of its own) in menu order. Audio thread.
     */
    float mapOntoModulationMenu(float value, float maximum) override;
    /** The framework's per-tick hook: runs `updatePerformanceIndicator`. UI thread. */
    void timerHook(float milliseconds) override;
    /**
     * One timer tick: LED colour (code 4), page changes (code 5), tick (code 7). UI thread.
     */
    virtual void updatePerformanceIndicator();
    /** The built-in init patch text (`kDefaultPatchLength` bytes with the two zero bytes). */
    static const char* getDefaultPatchText();

    // ---- automatic preset tagging (Zarn_AudioManTagging.cpp) ----------------------------------
    /** Builds the rule list once (engage). UI thread. */
    void setupAutoTagging() override;
    /** The passing rules' tags joined by ", ", from the tracked allocator. UI thread. */
    char* getFeatureTags() override;

    // ---- NKS controller pages (Zarn_AudioManNks.cpp) ------------------------------------------
    /** The kinds of controller page, in the order `updateAutomappings` appends them. */
    enum class NksPage : int32_t {
        kPerform, ///< filter, the audible envelope, the effects that are on
        kOscillator, ///< the two pages of the oscillator model in use
        kFilter, ///< the low-pass filter
        kEnvelope, ///< index 0: ENV1 ("AmpEnv"), 1: ENV2 ("ModEnv")
        kLfo, ///< index 0: LFO1, 1: LFO2
        kEffect, ///< index 0: effect slot 1, 1: effect slot 2
    };
    /**
     * Refreshes the watched values and appends the pages for the current patch to `pages`.
     * firstCount is not used. UI thread.
     */
    void updateAutomappings(
        int32_t firstCount, int32_t knobsPerPage, KT_ControllerPageList& pages) override;
    /**
     * Appends the pages of one kind for the current patch, built for knobsPerPage knobs (the
     * effect pages and the perform page's effects follow the watched values as last refreshed).
     * index (0 or 1) picks the envelope, LFO or effect slot; the other kinds take 0. A page with
     * more knobs fails an assertion, but for the oscillator pages, which only log. UI thread.
     */
    virtual void mapPage(
        NksPage kind, int32_t index, int32_t knobsPerPage, KT_ControllerPageList& pages);

    // ---- read access (tests, editor) ------------------------------------------------------------
    KT_TriggerClock* getClock() const { return clock; }
    KT_Arpeggiator* getArpeggiator() const { return arpeggiator; }
    int32_t getLedParameter() const { return ledParameter; }
    float getLedValue() const { return ledValue; }
    int32_t getWatchedParameter(int32_t entry) const
    {
        return entry >= 0 && entry < kNumWatched ? watchedParameters[entry] : 0;
    }
    float getWatchedValue(int32_t entry) const
    {
        return entry >= 0 && entry < kNumWatched ? watchedValues[entry] : 0.f;
    }
    bool isNksAutoMap() const { return nksAutoMap; }
    bool isNksColourFit() const { return nksColourFit; }
    const FeatureTestList& getFeatureTests() const { return featureTests; }

protected:
    /** "CLK: ARP Clock" and "ARP: Arpeggiator" (owned by the module tree). */
    KT_TriggerClock* clock = nullptr;
    KT_Arpeggiator* arpeggiator = nullptr;
    /** Parameter index of "PCore" "LED"; 0 until looked up. */
    int32_t ledParameter = 0;
    /** Last LED colour sent to the host. */
    float ledValue = 0.f;
    /** Parameter indices watched for page changes (0: none), in `WatchedEntry` order. */
    int32_t watchedParameters[kNumWatched] {};
    /** Last seen values of the watched parameters. */
    float watchedValues[kNumWatched] {};
    /** Preference "NKS Auto Map" is "YES". */
    bool nksAutoMap = false;
    /** Preference "NKS Colour Fit" is "YES". */
    bool nksColourFit = false;
    /** The automatic-tagging rules, in list order. */
    FeatureTestList featureTests;
    /** "OSC: OSC" (owned by the module tree); null for another product id. */
    KT_ZarnOsc* oscillator = nullptr;
    /** Storage of the oscillator's Digital delay rings, sized for the host's rate. */
    KT_ZarnDigitalDelayRings digitalRings;
};
