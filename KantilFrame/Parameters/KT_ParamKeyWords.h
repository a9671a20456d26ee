#pragma once
/**
 * `ParamKeyWords`: the keyword table that resolves script paths against one parameter manager.
 *
 * A path is a module's display name (or "Global", or "Module" with an index) followed by a
 * parameter's long name and optionally an attribute ("VCF1.Cutoff", "VCF1.Cutoff.max",
 * "OSC.Tune[2]", "Module[0].Parameter[3].id", "Global.numModules"). A long name of two words is
 * written as two parts ("ENV1.Attack.Time" for "Attack Time"). In the path handed over, a
 * bracket index stands as "@" at the end of its part; its value arrives later in the accessor's
 * index slot of that part's position.
 *
 * Paths resolve to the property classes of KT_ScriptProperties.h. Records and modules are found
 * once, when the accessor is created; the tables do not change while a preset text is read.
 *
 * `readProperty`, `writeProperty` and `findMethod` give the same paths a direct text interface
 * that prints its errors to the standard output.
 *
 * Thread contract: the thread that reads the preset text into the manager, under the instance
 * lock.
 */
#include "KantilFrame/Scripts/KT_KeyWordMan.h"

#include <cstdint>

class KT_AudioObject;
class KT_ParaMan;
struct ParameterInfo;

class ParamKeyWords : public KeyWordMan {
public:
    explicit ParamKeyWords(KT_ParaMan* paraMan);

    /**
     * Cuts path at every "." into `mParts` and returns the number of parts. An eighth "."
     * logs and the rest is written into the eighth part from its start again. A part longer
     * than 31 characters makes the whole path unusable: the result is 0.
     */
    int32_t splitObjectPath(const char* path);

    KTM_ObjectProperty* createAccessor(const char* path) override;
    KT_AudioObjectMethod* findObjectArray(const char* path) override;
    int32_t getReadPosition() override;
    void setReadPosition(int32_t position) override;
    bool readProperty(const char* path, float& result) override;
    bool writeProperty(const char* path, float value) override;
    int32_t findMethod(
        const char* path, void* argument1, void* argument2, void* argument3) override;

    KT_ParaMan* getParaMan() const { return mParaMan; }

private:
    /** A module set: up to 8 module IDs; any module by number when `anyModule`. */
    struct ModuleSet {
        bool anyModule = false;
        int32_t count = 0;
        int32_t ids[8] {};
    };
    /** The parameter array found for a property: first record, counts and strides. */
    struct ParamArray {
        int32_t first = -1;
        int32_t count1 = 1;
        int32_t stride1 = 1;
        int32_t count2 = 1;
        int32_t stride2 = 0;
        /** The name of the array's first element (the name looked up in the other modules). */
        char firstName[80] {};
    };

    bool findModuleSet(const char* part, ModuleSet& set, bool allowAny);
    KTM_ObjectProperty* createGlobal(int32_t numParts);
    KTM_ObjectProperty* createParamProperty(
        const ModuleSet& set, const char* word1, const char* word2, int32_t attribute);
    bool findParamArray(int32_t moduleID, const char* word1, const char* word2, ParamArray& found);
    int32_t findNamed(int32_t moduleID, const char* name);
    KT_AudioObject* moduleByID(int32_t moduleID) const;
    int32_t findDirectParameter(int32_t moduleID, const char* part);

    KT_ParaMan* mParaMan;
};
