#pragma once
// Helpers of the preferences tests: a storage that records what the reader hands it, and the
// files of the support folder (below ZARN_HOME).
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileErrors.h"
#include "ObjectLibrary/KT_IPreferencesStorage.h"
#include "ObjectLibrary/KT_Preferences.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace PrefsTest {

struct Stored {
    std::string section;
    std::string key;
    std::string value;
    int32_t id;
    int32_t kind;
    bool save;
};

/** Records every call of the reader. */
class RecordingStorage : public KT_IPreferencesStorage {
public:
    void setPreference(const char* section, const char* key, const char* value, int32_t id,
        int32_t kind, bool save) override
    {
        stored.push_back({ section, key, value, id, kind, save });
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override
    {
        for (auto it = stored.rbegin(); it != stored.rend(); ++it)
            if (it->section == section && it->key == key && it->id == id)
                return it->value.c_str();
        return nullptr;
    }
    void setAuthor(const char* text) override
    {
        author = text;
        ++authorCalls;
    }

    std::vector<Stored> stored;
    std::string author;
    int authorCalls = 0;
};

inline const KT_PreferencesProduct& zarn()
{
    static const KT_PreferencesProduct product("k-vz", "Zarn");
    return product;
}

/** The maker's support folder, ending with '/'. */
inline std::string supportFolder()
{
    int error = 0;
    KT_Directory folder;
    KT_DirectoryManager::getFolder(
        error, folder, KT_DirectoryManager::kFolderSupport, 1, "k-vz", "Zarn");
    BOOST_REQUIRE_EQUAL(error, 0);
    return folder.getPathUtf8();
}

constexpr const char* kPrefsName = "com.k-vz.Zarn.Preferences.txt";
constexpr const char* kOldPrefsName = "com.k-vz.Zarn.UIprefs.txt";

inline std::string pathOf(const std::string& name)
{
    return supportFolder() + name;
}

inline void writeFile(const std::string& name, const std::string& bytes)
{
    std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readFile(const std::string& name)
{
    std::ifstream in(pathOf(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool exists(const std::string& name)
{
    return std::filesystem::exists(pathOf(name));
}

/** Removes both preferences files (and anything else under their names). */
inline void removePreferenceFiles()
{
    std::error_code ec;
    std::filesystem::remove_all(pathOf(kPrefsName), ec);
    std::filesystem::remove_all(pathOf(kOldPrefsName), ec);
}

/** Names of the support folder's entries. */
inline std::vector<std::string> supportEntries()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(supportFolder()))
        names.push_back(entry.path().filename().string());
    return names;
}

/** Starts and ends each test without preferences files and without an injected fault. */
struct CleanSupportFolder {
    CleanSupportFolder()
    {
        removePreferenceFiles();
        KT_Preferences::setWriteFaultForTesting(-1);
    }
    ~CleanSupportFolder()
    {
        KT_Preferences::setWriteFaultForTesting(-1);
        removePreferenceFiles();
    }
};

} // namespace PrefsTest
