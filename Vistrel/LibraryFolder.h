// The folder of a library file, as the viewer points the Unicode data
// directory at it.
#pragma once

#include <string>

// The text before the last "/" of path ("/opt/app/lib/libVistrel.so" gives
// "/opt/app/lib"); "/" for a file in the root folder and "." for a path
// without any "/".
std::string libraryFolderOf(const char* path);
