#pragma once
// A script context over a small keyword table, so compiler tests can run blocks of script text
// and look at the variables, the code and the log without a parameter manager. The table
// answers any path that begins with "Test." or "Arr@" with a recording property.
#include "KantilFrame/Scripts/KT_KeyWordMan.h"
#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_ScriptAccessor.h"

#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ZarnTest {

/** A property that keeps one value and records what the machine handed it. */
class RecordingProperty : public KTM_ObjectProperty {
public:
    int32_t getInt() override
    {
        noteIndexes();
        return int32_t(value);
    }
    float getValue() override
    {
        noteIndexes();
        return value;
    }
    void setInt(int32_t v) override { setValue(float(v)); }
    void setValue(float v) override
    {
        noteIndexes();
        value = v;
        ++writes;
    }
    void noteIndexes()
    {
        for (int32_t k = 0; k < KT_ScriptLimits::kAccessorIndexSlots; ++k)
            seenIndexes[k] = indexValue(k);
    }

    std::string path;
    float value = 0.f;
    int32_t writes = 0;
    int32_t seenIndexes[KT_ScriptLimits::kAccessorIndexSlots] {};
};

class TestKeyWords : public KeyWordMan {
public:
    KTM_ObjectProperty* createAccessor(const char* path) override
    {
        if (std::strncmp(path, "Test.", 5) != 0 && std::strncmp(path, "Arr@", 4) != 0)
            return nullptr;
        auto* property = new RecordingProperty;
        property->path = path;
        property->mResultType = std::strcmp(path, "Test.Count") == 0 ? 1 : 0;
        property->value = initialValue;
        keepAccessor(property);
        created.push_back(property);
        return property;
    }
    int32_t getReadPosition() override { return 0; }
    void setReadPosition(int32_t) override { }
    bool readProperty(const char*, float&) override { return false; }
    bool writeProperty(const char*, float) override { return false; }

    /** The accessors made so far, in order (owned by the accessor list). */
    std::vector<RecordingProperty*> created;
    float initialValue = 0.f;
};

struct ScriptCompilerRig {
    TestKeyWords keyWords;
    std::unique_ptr<KT_PScript> script = std::make_unique<KT_PScript>(&keyWords);

    ScriptCompilerRig()
    {
        // Keep the log open for the captures, however much earlier tests logged.
        KT_STD::setLogCallCount(0);
    }
    ~ScriptCompilerRig() { script.reset(); }

    /** Compiles and runs one block from a writable, terminated copy; the characters consumed. */
    int32_t run(const std::string& text, int32_t line = 1, int32_t endPosition = 0)
    {
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back(0);
        return script->compileAndRun(copy.data(), line, endPosition);
    }

    KT_ScriptVariable* variable(const char* name)
    {
        KT_ScriptVariable* v = script->findVariable(name);
        BOOST_REQUIRE_MESSAGE(v != nullptr, "no variable " << name);
        return v;
    }
    float f(const char* name) { return script->mFloatVariables[variable(name)->mIndex]; }
    int32_t i(const char* name) { return script->mIntVariables[variable(name)->mIndex]; }
    int32_t intElement(const char* name, int32_t k)
    {
        return script->intArray(variable(name)->mIndex)[k];
    }
    float floatElement(const char* name, int32_t k)
    {
        return script->floatArray(variable(name)->mIndex)[k];
    }
};

/** The code of the "Error in Line %d: Code %d" line in a log text, or 0 when there is none. */
inline int32_t errorCodeIn(const std::string& log)
{
    const std::string::size_type at = log.find("Error in Line ");
    if (at == std::string::npos)
        return 0;
    const std::string::size_type code = log.find(": Code ", at);
    if (code == std::string::npos)
        return 0;
    return int32_t(std::strtol(log.c_str() + code + 7, nullptr, 10));
}

} // namespace ZarnTest
