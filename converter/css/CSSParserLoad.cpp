// Style-sheet loading: files with their @charset, the parse cache, <style>
// texts, rule output, and the process-wide stack of sheets being parsed.
//
// Every file load and every <style> text parse holds gCssCacheLock (a
// recursive mutex) for its whole run: imports loaded from inside a parse
// take it again on the same thread. It guards the sheet stack and every
// parse cache but a private one (an engine's own), whose sheets are
// copied out without it.
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "Foundation/OpenFlags.h"
#include "Foundation/XmlParser.h"
#include "SystemUnix/RawFile.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CssNode.h"
#include "converter/css/CssOutputStreams.h"
#include "converter/css/CssReferences.h"
#include "converter/css/CssSheetStack.h"
#include "converter/css/CssStrings.h"
#include "converter/css/DebugDump.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/startup/ModuleObjects.h"

using css_internal::char_at;
using css_internal::utf8;
using css_internal::without_cdata_marks;

namespace {

constexpr Error::EErrorCode kErrFileAccess = 3005;
constexpr Error::EErrorCode kErrUnreadable = 3011;
constexpr Error::EErrorCode kErrEncodingConversion = 21015;
constexpr Error::EInfoCode kInfoSheetNotFound = 10005;
// Bytes of a file read without a byte-order mark are labelled this way.
constexpr String::EEncoding kRawBytes = String::ENC_ASCII7;

// guarded by gCssCacheLock; never freed (engines may parse while the
// process winds down).
std::vector<std::string>& sheet_stack() {
  static auto* stack = new std::vector<std::string>();
  return *stack;
}

bool is_regular_file(const String& path) {
  const std::string p = utf8(path);
  struct stat info;
  return !p.empty() && ::stat(p.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void dump_style_text(const String& text, const String& path, bool version8) {
  if (DebugDump* dump = f_get_debug_dump()) dump->write(text, path, version8 ? 1 : 0);
}

}  // namespace

namespace css_sheet_stack {

bool contains(const String& path) {
  const std::string p = utf8(path);
  for (const std::string& entry : sheet_stack())
    if (entry == p) return true;
  return false;
}

void push(const String& path) {
  sheet_stack().push_back(utf8(path));
}

void pop(const String& path) {
  std::vector<std::string>& stack = sheet_stack();
  if (!stack.empty() && stack.back() == utf8(path)) stack.pop_back();
}

String outermost() {
  const std::vector<std::string>& stack = sheet_stack();
  return css_internal::from_utf8(stack.empty() ? std::string() : stack.front());
}

bool is_empty() {
  return sheet_stack().empty();
}

size_t depth() {
  return sheet_stack().size();
}

}  // namespace css_sheet_stack

int32_t CSSParser::read_charset(const String& text) {
  static const char kKeyword[] = "@charset";
  uint32_t p = 0;
  uint32_t length;
  for (const char* k = kKeyword; *k != 0; ++k) {
    const uint32_t c = char_at(text, p, length);
    if (length == 0 || c > 0x7F ||
        css_internal::ascii_lower(static_cast<char>(c)) != css_internal::ascii_lower(*k))
      return -1;
    p += length;
  }
  for (;;) {
    const uint32_t c = char_at(text, p, length);
    if (length == 0) return -1;
    if (!css_internal::is_blank(c)) break;
    p += length;
  }
  if (char_at(text, p, length) != '"') return -1;
  p += length;
  const uint32_t name_start = p;
  for (;;) {
    const uint32_t c = char_at(text, p, length);
    if (length == 0) return -1;
    if (c == '"') break;
    p += length;
  }
  String name;
  name.copy(text.get_buffer() + name_start, p - name_start, text.get_type(), text.get_encoding());
  name.select_all();
  String labelled;
  if (XmlParser::decode_encoding(labelled, name) != 0) return -1;
  return labelled.get_encoding();
}

bool CSSParser::load_file(const String& path, int32_t default_encoding, int32_t target_encoding) {
  std::lock_guard<std::recursive_mutex> lock(gCssCacheLock);
  if (!is_regular_file(path)) {
    report_info(kInfoSheetNotFound, path);
    return false;
  }
  if (css_sheet_stack::contains(path)) return false;
  String text;
  if (!text.load(css_internal::from_utf8(utf8(path)))) {
    set_error(kErrUnreadable);
    return false;
  }
  text.select_all();
  // A byte-order mark has settled the encoding; otherwise @charset or the
  // default does. The @charset rule stays in the text.
  if (text.get_encoding() == kRawBytes || text.get_encoding() == String::ENC_NONE) {
    const int32_t charset = read_charset(text);
    text.set_encoding(charset >= 0 ? charset : default_encoding);
  }
  if (target_encoding != -1 && text.get_encoding() != target_encoding) {
    if (text.is_empty())
      text.set_encoding(target_encoding);
    else if (!text.convert(target_encoding))
      set_error(kErrEncodingConversion);
    text.select_all();
  }
  css_sheet_stack::push(path);
  parse_rules(text, nullptr, path, default_encoding);
  css_sheet_stack::pop(path);
  text.select_all();
  const bool version8 = is_version8();
  // False for a blank sheet; a sheet that cannot be written is reported on the build.
  if (version8) (void)context_->add_stream(text, path, target_encoding);
  if (transformer_bound_ && !text.is_all_blanks()) {
    RawFile out;
    if (out.Open(utf8(path).c_str(), OPEN_WRITE_NEW_FILE, 0)) {
      out.Write(text.get_buffer(), text.nb_bytes());
      out.Close();
    }
  }
  dump_style_text(text, path, version8);
  return true;
}

bool CSSParser::parse_file(const String& path, String* media, int32_t default_encoding,
                           int32_t target_encoding) {
  // A private cache is read without the lock: a sheet found there costs the
  // other builds' threads no wait.
  std::unique_lock<std::recursive_mutex> lock(gCssCacheLock, std::defer_lock);
  if (!cache_private_ || cache_ == nullptr) lock.lock();
  // A file that could not be read, or a rule that could not be made or
  // copied whole, while an allocation was refused: the sheet is not whole,
  // and the memory error says so.
  const RefusedAllocationWatch watch;
  const auto record_loss = [&] {
    if (watch.any_refused() && get_error() != CSSRule::kErrMemory) set_error(CSSRule::kErrMemory);
  };
  if (media != nullptr) {
    String converted;
    if (!check_media_list(*media, converted)) return false;
    if (!converted.is_empty()) *media = converted;
  }
  CssNode key;
  key.path = path;
  key.path.select_all();
  if (cache_ != nullptr) {
    const uint32_t node = cache_->find(key);
    if (node != BinTree<CssNode>::kNoNode && cache_->get_record(node).whole) {
      const CssNode& entry = cache_->get_record(node);
      for (uint32_t i = 0; i < entry.rules.get_count(); ++i) {
        const uint32_t count = rules_.nb_elem();
        CSSRule& copy = rules_[count];
        copy = entry.rules[i];
        copy.set_owner(this);
        // A rule the store cannot hold, or a copy that is not whole (it
        // keeps no part), is a rule of the sheet missing.
        if (rules_.nb_elem() != count + 1 || !copy.is_ok()) set_error(CSSRule::kErrMemory);
      }
      for (const auto& [name, number] : entry.classes) classes_->emplace(name, number);
      record_loss();
      return true;
    }
  }
  if (!lock.owns_lock()) lock.lock();
  Storage_d<CSSRule> loaded;
  std::map<String, int> names;
  Storage_d<CSSRule>* saved_rules = active_rules_;
  std::map<String, int>* saved_classes = active_classes_;
  active_rules_ = &loaded;
  active_classes_ = &names;
  const bool ok = load_file(path, default_encoding, target_encoding);
  active_rules_ = saved_rules;
  active_classes_ = saved_classes;
  if (cache_ != nullptr && ok && !watch.any_refused()) {
    key.classes = names;
    // Only a whole sheet is cached (read and copied without a refused
    // allocation): a rule missing there would be missing from every later
    // document that links the sheet, without a word.
    bool whole = true;
    for (uint32_t i = 0; i < loaded.nb_elem() && whole; ++i) {
      const uint32_t at = key.rules.push(loaded[i]);
      whole = at != CombTable::kNoIndex && key.rules[at].is_ok();
      if (whole) key.rules[at].set_owner(nullptr);
    }
    if (whole) cache_->insert(key);
  }
  for (uint32_t i = 0; i < loaded.nb_elem(); ++i) {
    const uint32_t count = rules_.nb_elem();
    rules_[count] = std::move(loaded[i]);
    if (rules_.nb_elem() != count + 1) set_error(CSSRule::kErrMemory);
  }
  for (const auto& [name, number] : names) classes_->emplace(name, number);
  record_loss();
  return ok;
}

bool CSSParser::parse_style_text(String& text, String* media) {
  std::lock_guard<std::recursive_mutex> lock(gCssCacheLock);
  if (media != nullptr) {
    String converted;
    if (!check_media_list(*media, converted)) return false;
    if (!converted.is_empty()) *media = converted;
  }
  // The text of a style element of an XML document may lie in a CDATA
  // section, whose marks are no CSS: read as such, they would open a block
  // that takes in every rule.
  String copy = without_cdata_marks(text);
  copy.select_all();
  parse_rules(copy, nullptr, base_path_, copy.get_encoding());
  text = copy;
  text.select_all();
  dump_style_text(text, base_path_, is_version8());
  return true;
}

bool CSSParser::write_rules(const String& path) {
  RawFile file;
  if (!file.Open(utf8(path).c_str(), OPEN_WRITE_NEW_FILE, 0)) {
    set_error(kErrFileAccess);
    return false;
  }
  FileOutputStream out(file);
  bool written = out.Initialize(0);
  const Storage_d<CSSRule>& store = *active_rules_;
  for (uint32_t i = 0; i < store.nb_elem() && written; ++i) written = store[i].write(out, mode_);
  file.Close();
  if (!written) set_error(kErrFileAccess);
  return written;
}

void CSSParser::update_book_folder(const String& file_path) {
  String folder = book_folder_;
  if (folder.is_empty() && context_ != nullptr) {
    if (MediaCollection* media = context_->get_media_collection()) {
      std::lock_guard<std::recursive_mutex> lock(gMediaCollectionLock);
      folder = media->book_folder;
    }
  }
  if (folder.is_empty()) {
    if (!base_path_.is_empty()) {
      folder = css_internal::folder_of(base_path_);
    } else {
      const String outer = css_sheet_stack::outermost();
      folder = css_internal::folder_of(outer.is_empty() ? file_path : outer);
    }
  }
  references_->set_book_folder(folder);
}
