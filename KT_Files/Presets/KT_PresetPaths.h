#pragma once
/**
 * Tree paths of the preset library as the database stores and matches them.
 *
 * A preset's folder is stored as its tree path with a trailing '\' ("\Local\", "\Local\Sub\"),
 * so that a folder's pattern "\Local\Pad\*" does not also match a sibling "\Local\Pads". Every
 * folder match is a GLOB with the pattern bound as a value, never pasted into the SQL text: a
 * quote or a bracket is an allowed character of a folder name.
 *
 * Thread contract: plain functions, any thread.
 */
#include "KT_Files/KT_Path.h"

#include <string>

namespace KT_Presets {

/** The text with the GLOB wildcards made literal: "[" becomes "[[]" and "]" becomes "[]]". */
std::string escapeGlobPattern(const std::string& text);

/** The stored form of a folder's tree path: UTF-8 with one trailing '\' ("\" for the root). */
std::string folderKey(const path& treePath);

/** The tree path of a stored folder key (the trailing '\' removed, the root kept). */
path treePathFromKey(const std::string& key);

/** The GLOB pattern of a folder and everything below it: the escaped key followed by "*". */
std::string folderPattern(const path& treePath);

} // namespace KT_Presets
