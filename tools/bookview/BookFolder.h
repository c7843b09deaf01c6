// The resources of a file bookview shows: the engine asks its host for every
// sheet, image and font, and bookview answers "brevel:" requests from the
// file's own folder, nothing else.
#pragma once

#include <string>

// The URL bookview gives the document of path; relative references resolve
// against it and stay inside the file's folder.
std::string f_book_folder_document_url(const std::string& path);

// Installs the engine's load hook that serves the folder of path.
void f_serve_book_folder(const std::string& path);

// Reads a whole file (at most limit bytes); false when it cannot be read or
// is larger.
bool f_read_file(const std::string& path, std::string& bytes, size_t limit);
