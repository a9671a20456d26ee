#pragma once
/**
 * The value accessors a script path resolves to (see `ParamKeyWords::createAccessor`).
 *
 * - `KT_ParamProperty`: a named parameter, or an array of parameters named with numbers
 *   ("Env1 Time", "Env2 Time", ...; up to two dimensions), in one module or the same parameter
 *   in a numbered set of modules (VCF1, VCF2, ...); also the whole global table by number.
 * - `KT_AnyParamProperty`: parameter number j of a module (or of module k of a set).
 * - `KT_AnyModuleProperty`: facts about a module: in use, its ID, its parameter count.
 * - `KT_GlobalProperty`: counts of the whole instance.
 *
 * The machine writes the index slots before each use; an index outside its range selects
 * nothing: reads give 0 and writes do nothing. Only a parameter's value (attribute 0) can be
 * written, never a meter, a complex parameter or a parameter that is hidden or not saved.
 *
 * Thread contract: the thread that reads the preset text, under the instance lock. Writes go
 * through `KT_ParaMan::setParam`, which hands the change to the audio side.
 */
#include "KantilFrame/Scripts/KT_ScriptAccessor.h"

#include <cstdint>

class KT_Instance;
class KT_AudioObject;
class KT_ParaMan;
struct ParameterInfo;

/** Attribute codes of a parameter path's last part. */
enum KT_PropertyAttribute : int32_t {
    kAttributeValue = 0,
    kAttributeType = 1,
    kAttributeID = 2,
    kAttributeMin = 3,
    kAttributeMax = 4,
    kAttributeModuleID = 5,
    kAttributeModSource = 6,
};

/** The code of an attribute name ("type", "id", "min", "max", "moduleID", "modSource"), or -1. */
int32_t KT_findPropertyAttribute(const char* name);

/** Reads attribute of a parameter record (the value through the manager). */
float KT_readParameterAttribute(KT_ParaMan* paraMan, const ParameterInfo* info, int32_t attribute);
/** Writes a parameter's value when the attribute, the type and the flags allow it. */
bool KT_writeParameterValue(
    KT_ParaMan* paraMan, const ParameterInfo* info, int32_t attribute, float value, bool logged);

class KT_ParamProperty : public KTM_ObjectProperty {
public:
    explicit KT_ParamProperty(KT_ParaMan* paraMan);
    int32_t getInt() override;
    float getValue() override;
    void setInt(int32_t value) override;
    void setValue(float value) override;
    /** The record the index slots select, or null. */
    const ParameterInfo* findRecord() const;

    int32_t mNumModules = 1;
    int32_t mCount1 = 1;
    int32_t mStride1 = 1;
    int32_t mCount2 = 1;
    int32_t mStride2 = 0;
    int32_t mDirect = 0;
    int32_t mAttribute = 0;
    /** Global index of the array's first element in each module of the set; -1 none. */
    int32_t mRecords[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
    KT_ParaMan* mParaMan;
};

class KT_AnyParamProperty : public KTM_ObjectProperty {
public:
    explicit KT_AnyParamProperty(KT_ParaMan* paraMan);
    int32_t getInt() override;
    float getValue() override;
    void setInt(int32_t value) override;
    void setValue(float value) override;
    /** The parameter record the index slots select, or null. */
    virtual const ParameterInfo* findTarget() const;

    int32_t mNumModules = 0;
    int32_t mAttribute = 0;
    /** Module IDs of the set; -1 in the first: any module by number. */
    int32_t mModules[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
    KT_ParaMan* mParaMan;
};

class KT_AnyModuleProperty : public KTM_ObjectProperty {
public:
    explicit KT_AnyModuleProperty(KT_ParaMan* paraMan);
    int32_t getInt() override;
    float getValue() override;
    void setInt(int32_t value) override;
    void setValue(float value) override;
    /** The module the index slots select, or null. */
    virtual KT_AudioObject* findTarget() const;

    int32_t mNumModules = 0;
    /** 0 "active", 1 "id", 2 "numParameters". */
    int32_t mAttribute = 0;
    int32_t mModules[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
    KT_ParaMan* mParaMan;
};

class KT_GlobalProperty : public KTM_ObjectProperty {
public:
    KT_GlobalProperty(KT_Instance* audioMan, int32_t mode);
    int32_t getInt() override;
    float getValue() override;
    void setInt(int32_t value) override;
    void setValue(float value) override;

    /** 0 number of modules, 1 number of parameters. */
    int32_t mMode = 0;
    KT_Instance* mAudioMan;
};

/**
 * The module of an ID in the instance's module table, or null. The module of module record
 * (number) index is `KT_moduleOfRecord`. UI thread.
 */
KT_AudioObject* KT_moduleByID(KT_ParaMan* paraMan, int32_t moduleID);
KT_AudioObject* KT_moduleOfRecord(KT_ParaMan* paraMan, int32_t index);
