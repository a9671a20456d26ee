#include "KantilFrame/Parameters/KT_ParamKeyWords.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ScriptProperties.h"

#include <cstdio>
#include <cstring>

namespace {

/** Largest number a parameter array's element names carry ("Env255 Time"). */
constexpr int32_t kMaxArrayNumber = 255;

bool endsWithAt(const char* word)
{
    const size_t length = std::strlen(word);
    return length > 0 && word[length - 1] == '@';
}

/** word without a trailing "@", into out (kPartSize bytes). */
void baseOf(const char* word, char* out)
{
    std::snprintf(out, KeyWordMan::kPartSize, "%s", word);
    const size_t length = std::strlen(out);
    if (length > 0 && out[length - 1] == '@')
        out[length - 1] = 0;
}

bool readsAsInt(int32_t attribute)
{
    return attribute == kAttributeType || attribute == kAttributeID
        || attribute == kAttributeModuleID || attribute == kAttributeModSource;
}

} // namespace

ParamKeyWords::ParamKeyWords(KT_ParaMan* paraMan)
    : mParaMan(paraMan)
{
}

int32_t ParamKeyWords::splitObjectPath(const char* path)
{
    std::memset(mParts, 0, sizeof(mParts));
    if (path == nullptr)
        return 0;
    int32_t part = 0;
    int32_t length = 0;
    bool tooLong = false;
    for (const char* p = path; *p != 0; ++p) {
        if (*p == '.') {
            if (part == kMaxParts - 1) {
                KT_STD::debugPrint(
                    "Eeeek, more than 7 dots in an Object. That doesn't work here/n");
                std::memset(mParts[part], 0, kPartSize);
            } else {
                ++part;
            }
            length = 0;
            continue;
        }
        if (length >= kPartSize - 1) {
            tooLong = true;
            continue;
        }
        mParts[part][length++] = *p;
    }
    if (tooLong) {
        // A cut name could name a different parameter: the path names nothing.
        char shown[65] {};
        std::snprintf(shown, sizeof(shown), "%s", path);
        KT_STD::debugPrint(
            "ERROR: a part of '%s' is longer than %d characters\n", shown, int(kPartSize - 1));
        return 0;
    }
    return part + 1;
}

KT_AudioObject* ParamKeyWords::moduleByID(int32_t moduleID) const
{
    return KT_moduleByID(mParaMan, moduleID);
}

int32_t ParamKeyWords::findNamed(int32_t moduleID, const char* name)
{
    return mParaMan != nullptr ? mParaMan->findParameter(moduleID, name) : -1;
}

bool ParamKeyWords::findModuleSet(const char* part, ModuleSet& set, bool allowAny)
{
    set = ModuleSet {};
    if (mParaMan == nullptr)
        return false;
    if (!endsWithAt(part)) {
        const int32_t id = mParaMan->findModule(part);
        if (id < 0)
            return false;
        set.ids[0] = id;
        set.count = 1;
        return true;
    }
    KT_STD::debugPrint("found Object Array: %s\n", part);
    if (allowAny && std::strcmp(part, "Module@") == 0) {
        set.anyModule = true;
        set.ids[0] = -1;
        return true;
    }
    char base[kPartSize];
    baseOf(part, base);
    for (int32_t k = 1; k <= 8; ++k) {
        char name[kPartSize + 4];
        std::snprintf(name, sizeof(name), "%s%d", base, int(k));
        const int32_t id = mParaMan->findModule(name);
        if (id <= 0)
            break;
        set.ids[set.count++] = id;
    }
    return set.count > 0;
}

KTM_ObjectProperty* ParamKeyWords::createAccessor(const char* path)
{
    const int32_t n = splitObjectPath(path);
    if (n < 2 || mParaMan == nullptr)
        return nullptr;
    if (std::strcmp(mParts[0], "Global") == 0)
        return createGlobal(n);
    ModuleSet set;
    if (!findModuleSet(mParts[0], set, true))
        return nullptr;

    const char* second = mParts[1];
    const bool anyParameter = std::strcmp(second, "Parameter@") == 0;
    int32_t attribute = kAttributeValue;
    const char* word2 = nullptr;
    if (n == 2) {
        static const char* const kModuleFacts[] = { "active", "id", "numParameters" };
        for (int32_t k = 0; k < 3; ++k) {
            if (std::strcmp(second, kModuleFacts[k]) == 0) {
                auto* property = new KT_AnyModuleProperty(mParaMan);
                property->mAttribute = k;
                property->mNumModules = set.count;
                std::memcpy(property->mModules, set.ids, sizeof(set.ids));
                keepAccessor(property);
                return property;
            }
        }
    } else if (n == 4) {
        KT_STD::debugPrint("woah, numStrings == 4\n");
        if (set.anyModule || anyParameter) {
            KT_STD::debugPrint("Cannot directly access parameters of Module[] or Parameter[]/n");
            return nullptr;
        }
        attribute = KT_findPropertyAttribute(mParts[3]);
        if (attribute < 0)
            return nullptr;
        word2 = mParts[2];
    } else if (n == 3) {
        KT_STD::debugPrint("woah, numStrings = %d\n", int(n));
        attribute = KT_findPropertyAttribute(mParts[2]);
        if (attribute < 0) {
            if (anyParameter)
                return nullptr;
            attribute = kAttributeValue;
            word2 = mParts[2];
        }
    } else {
        return nullptr;
    }

    if (anyParameter) {
        auto* property = new KT_AnyParamProperty(mParaMan);
        property->mAttribute = attribute;
        property->mNumModules = set.count;
        std::memcpy(property->mModules, set.ids, sizeof(set.ids));
        property->mResultType = readsAsInt(attribute) ? 1 : 0;
        keepAccessor(property);
        return property;
    }
    return createParamProperty(set, second, word2, attribute);
}

KTM_ObjectProperty* ParamKeyWords::createGlobal(int32_t numParts)
{
    const char* second = mParts[1];
    if (std::strcmp(second, "numModules") == 0 || std::strcmp(second, "numParameters") == 0) {
        if (numParts != 2)
            return nullptr;
        auto* property = new KT_GlobalProperty(
            mParaMan->getAudioMan(), std::strcmp(second, "numModules") == 0 ? 0 : 1);
        keepAccessor(property);
        return property;
    }
    if (std::strcmp(second, "Parameter@") != 0 || numParts > 3)
        return nullptr;
    int32_t attribute = kAttributeValue;
    if (numParts == 3) {
        attribute = KT_findPropertyAttribute(mParts[2]);
        if (attribute < 0)
            return nullptr;
    }
    auto* property = new KT_ParamProperty(mParaMan);
    property->mDirect = 1;
    property->mCount1 = mParaMan->getNumTableParameters();
    property->mStride1 = 1;
    property->mAttribute = attribute;
    property->mRecords[0] = 0;
    property->mResultType = readsAsInt(attribute) ? 1 : 0;
    keepAccessor(property);
    return property;
}

bool ParamKeyWords::findParamArray(
    int32_t moduleID, const char* word1, const char* word2, ParamArray& found)
{
    found = ParamArray {};
    const bool indexed1 = endsWithAt(word1);
    const bool indexed2 = word2 != nullptr && endsWithAt(word2);
    char base1[kPartSize];
    char base2[kPartSize] {};
    baseOf(word1, base1);
    if (word2 != nullptr)
        baseOf(word2, base2);
    if (indexed1 && word2 == nullptr)
        KT_STD::debugPrint("found Object Param Array: %s\n", word1);

    // The name of element (k1, k2), each counted from 1; an unindexed word carries no number.
    auto nameOf = [&](int32_t k1, int32_t k2, char* out, size_t size) {
        char first[kPartSize + 4];
        char second[kPartSize + 4];
        std::snprintf(first, sizeof(first), indexed1 ? "%s%d" : "%s", base1, int(k1));
        std::snprintf(second, sizeof(second), indexed2 ? "%s%d" : "%s", base2, int(k2));
        if (word2 != nullptr)
            std::snprintf(out, size, "%s %s", first, second);
        else
            std::snprintf(out, size, "%s", first);
    };

    nameOf(1, 1, found.firstName, sizeof(found.firstName));
    found.first = findNamed(moduleID, found.firstName);
    if (found.first < 0)
        return false;
    char name[sizeof(found.firstName)];
    if (indexed1) {
        for (int32_t k = 2; k <= kMaxArrayNumber; ++k) {
            nameOf(k, 1, name, sizeof(name));
            const int32_t index = findNamed(moduleID, name);
            if (index < 0)
                break;
            if (k == 2)
                found.stride1 = index - found.first;
            found.count1 = k;
        }
    }
    if (indexed2) {
        for (int32_t k = 2; k <= kMaxArrayNumber; ++k) {
            nameOf(1, k, name, sizeof(name));
            const int32_t index = findNamed(moduleID, name);
            if (index < 0)
                break;
            if (k == 2)
                found.stride2 = index - found.first;
            found.count2 = k;
        }
    }
    return true;
}

KTM_ObjectProperty* ParamKeyWords::createParamProperty(
    const ModuleSet& set, const char* word1, const char* word2, int32_t attribute)
{
    if (set.anyModule) {
        KT_STD::debugPrint("Cannot directly access parameters of Module[]/n");
        return nullptr;
    }
    if (word2 != nullptr)
        KT_STD::debugPrint("%s must be subparametized\n", word1);
    ParamArray found;
    if (!findParamArray(set.ids[0], word1, word2, found))
        return nullptr;

    auto* property = new KT_ParamProperty(mParaMan);
    property->mNumModules = set.count;
    property->mCount1 = found.count1;
    property->mStride1 = found.stride1;
    property->mCount2 = found.count2;
    property->mStride2 = found.stride2;
    property->mAttribute = attribute;
    property->mRecords[0] = found.first;
    for (int32_t m = 1; m < set.count; ++m)
        property->mRecords[m] = findNamed(set.ids[m], found.firstName);
    KT_STD::debugPrint("found %d x %s, striding %d [%d x %d], in %d * %s\n",
        int(found.count1 * found.count2), found.firstName, int(found.stride1), int(found.count1),
        int(found.count2), int(set.count), mParts[0]);

    const int32_t type = mParaMan->getInfos()[found.first].type & 0xff;
    property->mResultType
        = readsAsInt(attribute) || (attribute == kAttributeValue && (type == 0 || type == 5)) ? 1
                                                                                              : 0;
    keepAccessor(property);
    return property;
}

KT_AudioObjectMethod* ParamKeyWords::findObjectArray(const char* path)
{
    const int32_t n = splitObjectPath(path);
    if (n < 1 || mParaMan == nullptr)
        return nullptr;
    ModuleSet set;
    if (!findModuleSet(mParts[0], set, false))
        return nullptr;
    KT_AudioObject* first = moduleByID(set.ids[0]);
    if (first == nullptr)
        return nullptr;
    const char* parts[kMaxParts] {};
    for (int32_t k = 1; k < n; ++k)
        parts[k - 1] = mParts[k];
    KT_AudioObjectMethod* method = first->getScriptMethod(parts, n - 1);
    if (method == nullptr)
        return nullptr;
    method->mNumModules = 0;
    for (int32_t m = 0; m < set.count && m < kMethodModules; ++m) {
        KT_AudioObject* module = moduleByID(set.ids[m]);
        if (module == nullptr)
            continue;
        KT_STD::debugPrint("Adding to KT_AudioObjectMethod: '%s'\n", module->getName());
        method->mModules[method->mNumModules++] = module;
    }
    // A module may hand out the same object again: the list must hold it once.
    bool kept = false;
    for (KTM_ObjectAccessor* a = mAccessors; a != nullptr && !kept; a = a->mNextAccessor)
        kept = a == method;
    if (!kept)
        keepAccessor(method);
    return method;
}

int32_t ParamKeyWords::getReadPosition()
{
    return mParaMan != nullptr ? mParaMan->getReadPosition() : 0;
}

void ParamKeyWords::setReadPosition(int32_t position)
{
    if (mParaMan != nullptr)
        mParaMan->setReadPosition(position);
}
