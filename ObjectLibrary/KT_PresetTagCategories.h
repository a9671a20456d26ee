#pragma once
/**
 * Names of the tag categories of the preset meta data, shared by the preset database and the
 * preset tagging.
 *
 * Thread contract: constant data, any thread.
 */

inline constexpr char kTagCategoryApplication[] = "Application";
inline constexpr char kTagCategoryCategories[] = "Categories";
inline constexpr char kTagCategoryCategoriesHidden[] = "CategoriesHidden";
inline constexpr char kTagCategoryCharacter[] = "Character";
inline constexpr char kTagCategoryFavourites[] = "Favourites";
inline constexpr char kTagCategoryFeatures[] = "Features";
inline constexpr char kTagCategoryUnknown[] = "[unknown]";
