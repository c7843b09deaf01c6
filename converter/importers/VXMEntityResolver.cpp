/*
 * Answers a request for a document in three steps: an embedded text whose name matches the last
 * path component, then a regular file inside the work folder, then an empty input. The embedded
 * lookup belongs to the subclass's findText, for which findInTable is a ready helper. A file path
 * is decoded and its links resolved before it is compared with the folder, so the comparison sees
 * the place the path really leads to. Streams made for embedded inputs stay in the resolver's
 * arrays until its destructor, so the resolver must outlive the sources it hands out.
 */
#include "converter/importers/VXMEntityResolver.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <istream>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/XMLString.hpp>

#include "converter/importers/ImportText.h"
#include "messages/XercesMessageLayer.h"

namespace {

// Gives the empty input a valid address; it is passed with length 0, so the byte itself is not
// read.
const XMLByte kNoBytes[1] = {0};

bool has_scheme(const std::string& id, std::string& scheme) {
  const std::size_t colon = id.find(':');
  if (colon == std::string::npos || colon < 2) return false;  // "C:" is no scheme
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = id[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
          c == '-' || c == '.'))
      return false;
  }
  scheme = id.substr(0, colon);
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes decoded; false for a zero byte or a broken escape.
bool percent_decode(const std::string& in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Both digits must be present: "%4" fails here, while "%41" gives 4 * 16 + 1 = 65, the letter
    // A.
    if (i + 2 >= in.size()) return false;
    const int hi = hex_value(in[i + 1]);
    const int lo = hex_value(in[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// realpath allocates the result with malloc when given no buffer, hence free. A path that does not
// exist gives an empty string, which file_inside takes as a refusal.
std::string real_path(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string out(resolved);
  free(resolved);
  return out;
}

}  // namespace

VXMEntityResolver::~VXMEntityResolver() {
  // Each stream goes before the buffer it reads from. The entries of sources_ are not deleted,
  // because the callers own them.
  for (uint32_t i = 0; i < kept_streams_; ++i) {
    delete streams_[i];
    delete buffers_[i];
  }
  kept_streams_ = 0;
  kept_sources_ = 0;
}

std::string VXMEntityResolver::last_component(const std::string& system_id) {
  const std::size_t slash = system_id.find_last_of("/\\");
  return slash == std::string::npos ? system_id : system_id.substr(slash + 1);
}

std::string VXMEntityResolver::file_inside(const std::string& folder,
                                           const std::string& system_id) {
  if (folder.empty() || system_id.empty()) return std::string();
  std::string path;
  std::string scheme;
  if (has_scheme(system_id, scheme)) {
    if (!import_text::equals_nocase(scheme, "file")) return std::string();
    // Cuts "file:", five characters in either letter case.
    std::string rest = system_id.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
      // Only the local host: "file:///path" or "file://localhost/path".
      const std::size_t slash = rest.find('/', 2);
      if (slash == std::string::npos) return std::string();
      const std::string host = rest.substr(2, slash - 2);
      if (!host.empty() && !import_text::equals_nocase(host, "localhost")) return std::string();
      // The slash is kept, so "//localhost/a/b" becomes the absolute path "/a/b".
      rest = rest.substr(slash);
    }
    if (!percent_decode(rest, path)) return std::string();
  } else {
    path = system_id;
  }
  // A plain path has not been through percent_decode, so zero bytes are looked for here as well;
  // one would cut the path short at c_str().
  if (path.find('\0') != std::string::npos) return std::string();
  if (path[0] != '/') path = folder + "/" + path;
  const std::string base = real_path(folder);
  const std::string target = real_path(path);
  if (base.empty() || target.empty()) return std::string();
  // The prefix alone is not enough: with base "/srv/work", the target "/srv/work2/a" matches it
  // but has "2" where "/" must follow.
  if (target.size() <= base.size() + 1 || target.compare(0, base.size(), base) != 0 ||
      (base != "/" && target[base.size()] != '/'))
    return std::string();
  struct stat st;
  if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  return target;
}

const char* VXMEntityResolver::findInTable(const VXMEmbeddedText* table, std::size_t count,
                                           const std::string& name, std::size_t& length) {
  length = 0;
  if (table == nullptr) return nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].name != nullptr && import_text::equals_nocase(table[i].name, name)) {
      // An entry with a null text returns null and length 0, just like an unknown name.
      length = table[i].text == nullptr ? 0 : std::strlen(table[i].text);
      return table[i].text;
    }
  }
  return nullptr;
}

xercesc::InputSource* VXMEntityResolver::resolveEntity(const XMLCh* const /*public_id*/,
                                                       const XMLCh* const system_id) {
  const std::string id = xml_text_to_utf8(system_id);
  std::size_t length = 0;
  const char* text = findText(last_component(id), length);
  if (text != nullptr) {
    if (kept_streams_ < kMaxKept && kept_sources_ < kMaxKept) {
      auto* buffer = new VXMMemoryStreamBuf(text, length);
      auto* stream = new std::istream(buffer);
      auto* source = new xalanc::XSLTInputSource(stream);
      if (system_id != nullptr) source->setSystemId(system_id);
      buffers_[kept_streams_] = buffer;
      streams_[kept_streams_++] = stream;
      sources_[kept_sources_++] = source;
      return source;
    }
    // Past the cap the text is read in place, with no stream to keep.
    return new xercesc::MemBufInputSource(reinterpret_cast<const XMLByte*>(text), length,
                                          system_id == nullptr ? u"" : system_id, false);
  }
  const std::string file = file_inside(work_directory_, id);
  if (!file.empty()) {
    XMLCh* wide = xercesc::XMLString::transcode(file.c_str());
    xercesc::InputSource* source = nullptr;
    try {
      source = new xercesc::LocalFileInputSource(wide);
    } catch (...) {
      source = nullptr;
    }
    xercesc::XMLString::release(&wide);
    // If the source could not be built, control falls through to the empty input; null would make
    // the parser open the identifier by itself.
    if (source != nullptr) return source;
  }
  return new xercesc::MemBufInputSource(kNoBytes, 0, system_id == nullptr ? u"" : system_id, false);
}
