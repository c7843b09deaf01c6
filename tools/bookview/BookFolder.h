// The resources of a file bookview shows: the engine asks its host for every
// sheet, image and font, and bookview answers "brevel:" requests from the
// file's own folder, nothing else.
#pragma once

#include <string>
#include <vector>

// The URL bookview gives the document of path; relative references resolve
// against it and stay inside the file's folder.
std::string f_book_folder_document_url(const std::string& path);

// Installs the engine's load hook that serves the folder of path.
void f_serve_book_folder(const std::string& path);

// Serves the folder root (a book's top folder) instead, for a file inside
// it; returns the URL of the file's document there ("brevel:/a/b.html",
// bytes outside the unreserved ones percent-encoded), or empty when the
// file does not lie inside root.
std::string f_serve_book_root(const std::string& root, const std::string& file);

// Reads a whole file (at most limit bytes); false when it cannot be read or
// is larger.
bool f_read_file(const std::string& path, std::string& bytes, size_t limit);

namespace WebCore {
class Document;
class FrameView;
class KURL;
template <typename T>
class RefPtr;
}  // namespace WebCore

// Reads FILE and serves its folder (or root, when root is not empty) through
// the engine's resource hook; url becomes FILE's address there. False after
// reporting why on standard error.
bool f_read_web_file(const char* command, const std::string& file, const std::string& root,
                     std::string& bytes, std::string& url);

// Reads and parses FILE into a new document served from its folder, or from
// root when root is not empty; null after reporting why on standard error.
WebCore::RefPtr<WebCore::Document> f_load_web_document(const char* command, const std::string& file,
                                                       const std::string& root);

// The file a "brevel:/PATH" URL names inside folder (which ends in "/"),
// or empty when it names none (another form, a parent segment, a NUL).
std::string f_book_folder_file(const std::string& folder, const WebCore::KURL& url);

// Paints the view's W x H box at its scroll position into a PNG at out;
// 1 after reporting why on standard error, else 0.
int f_write_view_png(const char* command, WebCore::FrameView& view, int width, int height,
                     const std::string& out);

// Prints the computed styles of every element for the property names, as
// web-style does; 2 for an unknown name.
int f_print_web_styles(WebCore::Document& document, const std::vector<char*>& props);
