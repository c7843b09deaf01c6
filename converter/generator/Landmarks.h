// EPUB 3 landmarks as guide items.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

struct NavItem;
template <typename T>
class TreeStore;

// Turns landmark `landmark` (a node of the landmarks tree read from the
// navigation document at nav_path) into guide data for
// TavoGen::add_guide_item: its title, its href made absolute against
// nav_path (base_directory: the book's folder) and its type ("bodymatter"
// becomes "text"), in code_page. False when the number names no landmark.
// (The landmark is named by its number in the tree.)
[[nodiscard]] bool f_landmark_to_guide_item(uint32_t landmark, TreeStore<NavItem>& landmarks,
                                            const String& nav_path, const String& base_directory,
                                            int32_t code_page, String& title, String& href,
                                            String& type);
