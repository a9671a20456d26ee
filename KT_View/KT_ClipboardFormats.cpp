// Process-wide registry of clipboard format names and the drag-and-drop format table.

#include "KT_View/KT_ClipboardFormats.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstring>
#include <mutex>

namespace {

constexpr size_t kMaxNameLength = 255;

struct FormatRegistry {
    std::mutex lock;
    char names[kClipboardFormatCapacity][kMaxNameLength + 1] {};
    int32_t count = 0;
};

// Reached from static initialisers of this and other units: built on first use.
FormatRegistry& registry()
{
    static FormatRegistry instance;
    return instance;
}

bool sameNameIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char ca = *a;
        char cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = char(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = char(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

constexpr int32_t kKindCount = static_cast<int32_t>(KT_DragDropType::Num);

// In the order of `KT_DragDropType`.
const char* const kDragDropFormatNames[kKindCount]
    = { "KVZ_CLIPBOARD_UNKNOWN", "KVZ_CLIPBOARD_PresetFile", "KVZ_CLIPBOARD_PresetFolder",
          "KVZ_CLIPBOARD_MidiFile", "KVZ_CLIPBOARD_Text" };

struct DragDropFormats {
    uint16_t ids[kKindCount] {};
    DragDropFormats()
    {
        for (int32_t i = 0; i < kKindCount; ++i)
            ids[i] = KT_registerClipboardFormat(kDragDropFormatNames[i]);
    }
};

// Built on first use, so that static initialisers of other units may already ask for a format.
const DragDropFormats& dragDropFormats()
{
    static const DragDropFormats formats;
    return formats;
}

// Registered at load, before any instance exists.
const DragDropFormats& gBuiltAtLoad = dragDropFormats();

} // namespace

uint16_t KT_registerClipboardFormat(const char* name)
{
    if (name == nullptr || name[0] == 0 || std::strlen(name) > kMaxNameLength)
        return 0;
    FormatRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (int32_t i = 0; i < r.count; ++i) {
        if (sameNameIgnoringCase(r.names[i], name))
            return uint16_t(kClipboardFormatFirstId + i);
    }
    if (r.count >= kClipboardFormatCapacity)
        return 0;
    std::strcpy(r.names[r.count], name);
    return uint16_t(kClipboardFormatFirstId + r.count++);
}

const char* KT_getClipboardFormatName(uint16_t format)
{
    if (format < kClipboardFormatFirstId)
        return nullptr;
    const int32_t index = format - kClipboardFormatFirstId;
    FormatRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // A registered name is never changed or removed, so its address stays valid.
    return index < r.count ? r.names[index] : nullptr;
}

uint16_t getDragDropClipboardFormat(KT_DragDropType type)
{
    KT_ASSERT_AT(type >= KT_DragDropType::Unknown, "KT_View/KT_ClipboardFormats", __LINE__,
        "type >= KT_DragDropType::Unknown");
    KT_ASSERT_AT(type < KT_DragDropType::Num, "KT_View/KT_ClipboardFormats", __LINE__,
        "type < KT_DragDropType::Num");
    return dragDropFormats().ids[static_cast<int32_t>(type)];
}

KT_DragDropType KT_getDragDropTypeOfClipboardFormat(uint16_t format)
{
    if (format == 0)
        return KT_DragDropType::Num;
    const DragDropFormats& formats = dragDropFormats();
    for (int32_t i = 0; i < kKindCount; ++i) {
        if (formats.ids[i] == format)
            return static_cast<KT_DragDropType>(i);
    }
    return KT_DragDropType::Num;
}
