// A preferences file, read from the support folder as an instance and an editor read theirs:
// the audio preferences take their items from it, the view storage its records. The first
// byte picks whether the product has the Control A and B sources and whether the bytes stand
// in the current file or in the older one that is read when the current one is missing. What
// the view storage holds, saved and read again, gives the same records.

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileObject.h"
#include "ObjectLibrary/KT_IPreferencesStorage.h"
#include "ObjectLibrary/KT_Preferences.h"
#include "ObjectLibrary/KT_PreferencesAudio.h"
#include "ObjectLibrary/KT_PreferencesEntry.h"
#include "ObjectLibrary/KT_PreferencesView.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace {

const KT_PreferencesProduct kRead("k-vz", "ZarnFuzzA");
const KT_PreferencesProduct kSaved("k-vz", "ZarnFuzzB");

/** Hands what the reader finds to a view storage, as the editor's view manager does. */
class ViewStorage : public KT_IPreferencesStorage {
public:
    explicit ViewStorage(KT_PreferencesView* view)
        : mView(view)
    {
    }
    void setPreference(const char* section, const char* key, const char* value, int32_t id,
        int32_t kind, bool) override
    {
        mView->setPreferenceValue(section, key, value, id, kind, nullptr, false, true);
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override
    {
        return mView->getPreferenceValue(section, key, id);
    }
    void setAuthor(const char* text) override { KT_PreferencesView::setAuthor(text); }

private:
    KT_PreferencesView* mView;
};

std::string supportFile(const KT_PreferencesProduct& product, const char* format)
{
    int error = 0;
    KT_Directory folder;
    KT_DirectoryManager::getFolder(
        error, folder, KT_DirectoryManager::kFolderSupport, 1, product.vendor, product.product);
    if (error != 0)
        return {};
    return folder.getPathUtf8() + "/" + KT_Preferences::makeFileName(format, product);
}

void removeFile(const std::string& name)
{
    std::error_code error;
    if (!name.empty())
        std::filesystem::remove(name, error);
}

using Record = std::tuple<std::string, std::string, std::string, int32_t>;

std::vector<Record> records(KT_PreferencesView& view)
{
    std::vector<Record> all;
    for (int32_t i = 0; i < view.countPreferences(); ++i) {
        const KT_PreferenceEntry* r = view.getPreferenceAt(i);
        all.emplace_back(r->getSection(), r->getKey(), r->getValue(), r->getId());
    }
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<Record> load(const char* name, const KT_PreferencesProduct& product)
{
    KT_PreferencesView* view = KT_PreferencesView::getInstance(name);
    if (view == nullptr)
        __builtin_trap();
    ViewStorage storage(view);
    KT_Preferences::loadPreferences(product, storage);
    std::vector<Record> all = records(*view);
    KT_PreferencesView::destroy(view);
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    ZarnFuzz::ByteReader in(data, size);
    const uint8_t flags = in.byte();
    const std::string current = supportFile(kRead, KT_Preferences::kFileNameFormat);
    const std::string older = supportFile(kRead, KT_Preferences::kOldFileNameFormat);
    if (current.empty() || older.empty())
        __builtin_trap();
    removeFile(current);
    removeFile(older);
    {
        const std::string bytes = in.rest();
        std::FILE* file = std::fopen(((flags & 2) != 0 ? older : current).c_str(), "wb");
        if (file == nullptr)
            __builtin_trap();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    KT_PreferencesAudio* audio = KT_PreferencesAudio::getInstance(kRead, (flags & 1) != 0);
    if (audio == nullptr)
        __builtin_trap();
    audio->loadPreferences();
    for (int32_t i = 0; i < audio->getNumItems(); ++i) {
        if (audio->getItem(i) == nullptr)
            __builtin_trap();
    }
    KT_PreferencesAudio::destroy(audio);

    KT_PreferencesView* view = KT_PreferencesView::getInstance("ZarnFuzzA");
    if (view == nullptr)
        __builtin_trap();
    ViewStorage storage(view);
    KT_Preferences::loadPreferences(kRead, storage);
    const std::vector<Record> read = records(*view);
    const bool saved = view->savePreferences(kSaved, KT_PreferencesView::getAuthor().c_str());
    KT_PreferencesView::destroy(view);
    if (!saved)
        return 0;
    if (load("ZarnFuzzB", kSaved) != read)
        __builtin_trap();
    return 0;
}
