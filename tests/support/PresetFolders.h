#pragma once
/**
 * The disk folder the directory manager gives a product's files of one kind and domain (the
 * maker "k-vz", the product as both product and sub-product), as a path without a trailing
 * slash. Tests that plant presets or read what an editor saved use it, so they look where the
 * library looks.
 *
 * Thread contract: none (test support).
 */
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_String.h"
#include "KT_Files/Presets/KT_PresetManager.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ZarnTest {

/** `product` is ASCII (test products are). */
inline std::filesystem::path productFolder(
    int32_t folderIndex, int32_t domain, const std::string& product)
{
    const std::u16string wide(product.begin(), product.end());
    std::string utf8 = KT_String(
        KT_DirectoryManager::makeFolderPath(folderIndex, domain, u"k-vz", wide, wide))
                           .toUtf8();
    while (utf8.size() > 1 && utf8.back() == '/')
        utf8.pop_back();
    return std::filesystem::path(utf8);
}

/** The product's local preset folder ("Local" in the browser). */
inline std::filesystem::path localPresetFolder(const std::string& product)
{
    return productFolder(
        KT_PresetManager::kFolderIndexPresets, KT_PresetManager::kDomainLocal, product);
}

} // namespace ZarnTest
