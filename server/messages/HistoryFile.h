// The request history file, appended to on every request.
#pragma once

#include <cstdio>

// Opens path for appending, created with mode 0600 when missing. A
// symbolic link at path, or anything but a regular file, is refused: the
// history lies in a folder that anyone may write to. Null on failure (the
// reason in errno); the caller closes the stream.
FILE* openHistoryFile(const char* path);
