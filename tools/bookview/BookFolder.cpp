/*
 * Answers the engine's "brevel:" requests from one folder, kept in the global g_folder. One of the
 * two serving functions sets that folder and installs serveFolder as the load hook. Each request
 * then has its URL decoded to a path in the folder, the file is read whole, and its bytes or a
 * failure go to the handle's client. A later serving call redirects later requests, since they
 * read g_folder when they run.
 */
#include "BookFolder.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/webengine/ResourceHandle.h"

namespace {

std::string g_folder;

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Decodes before it checks, so an escaped parent segment is caught too: "brevel:/a/%2E%2E/b"
// becomes "a/../b" and gives an empty result, while "brevel:/a%20b.html?x" gives folder plus "a
// b.html".
std::string f_book_folder_file(const std::string& folder, const WebCore::KURL& url) {
  const std::string& text = url.string();
  if (text.size() < 8 || text.compare(0, 8, "brevel:/") != 0) return std::string();
  // Without a query or fragment end is npos, and substr clips the oversized count to the end of
  // the text.
  const size_t end = text.find_first_of("?#", 8);
  const std::string_view raw = std::string_view(text).substr(8, end - 8);
  std::string path;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A percent sign not followed by two hex digits stays as a plain character.
    if (raw[i] == '%' && i + 2 < raw.size() + 0 && hexValue(raw[i + 1]) >= 0 &&
        hexValue(raw[i + 2]) >= 0) {
      path += static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
      i += 2;
    } else {
      path += raw[i];
    }
  }
  // A NUL would cut the name short at c_str(), so the file opened would not be the path checked
  // here.
  if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos) return std::string();
  for (size_t i = 0; i <= path.size();) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    if (path.compare(i, slash - i, "..") == 0 && slash - i == 2) return std::string();
    i = slash + 1;
  }
  return folder + path;
}

namespace {

std::string fileFor(const WebCore::KURL& url) {
  return f_book_folder_file(g_folder, url);
}

bool serveFolder(WebCore::ResourceHandle* handle) {
  const WebCore::KURL& url = handle->firstRequest().url();
  WebCore::ResourceHandleClient* client = handle->client();
  if (!url.protocolIs("brevel") || !client) return false;
  std::string bytes;
  const std::string file = fileFor(url);
  // The 64 MiB limit also keeps the size within the int that didReceiveData is given below.
  if (file.empty() || !f_read_file(file, bytes, 64u << 20)) {
    client->didFail(handle, WebCore::ResourceError("bookview", 1, url.string(),
                                                   "Resource not available in the folder"));
    return false;
  }
  client->didReceiveResponse(handle, WebCore::ResourceResponse());
  client->didReceiveData(handle, bytes.data(), static_cast<int>(bytes.size()), 0);
  client->didFinishLoading(handle, 0);
  return true;
}

}  // namespace

std::string f_book_folder_document_url(const std::string& path) {
  return "brevel:/" + baseName(path);
}

void f_serve_book_folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  g_folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(serveFolder);
}

bool f_read_file(const std::string& path, std::string& bytes, size_t limit) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes.clear();
  char block[65536];
  size_t got;
  bool ok = true;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    // Checked before appending, so bytes never grows past limit; a file of exactly limit bytes
    // still passes.
    if (bytes.size() + got > limit) {
      ok = false;
      break;
    }
    bytes.append(block, got);
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(file)) ok = false;
  std::fclose(file);
  return ok;
}

std::string f_serve_book_root(const std::string& root, const std::string& file) {
  char* realRoot = realpath(root.c_str(), nullptr);
  char* realFile = realpath(file.c_str(), nullptr);
  std::string relative;
  if (realRoot && realFile) {
    // The added slash makes the prefix end at a segment: root "/b/one" does not match
    // "/b/one2/x.html".
    const std::string r = std::string(realRoot) + "/";
    const std::string f = realFile;
    if (f.compare(0, r.size(), r) == 0) relative = f.substr(r.size());
    g_folder = r;
  }
  free(realRoot);
  free(realFile);
  if (relative.empty()) return std::string();
  WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(serveFolder);
  std::string url = "brevel:/";
  static const char hex[] = "0123456789ABCDEF";
  // Unsigned, so that bytes from 0x80 up give valid indexes into hex; a space (0x20) becomes
  // "%20".
  for (unsigned char c : relative) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}
