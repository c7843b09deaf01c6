/*
 * Collects a book's files by following references from a first file, and keeps the packer's
 * settings, record header and clean-up. add_sources puts a file in the list of its category and on
 * pending_; scan_pending takes entries from there, has a scanner list their references and hands
 * each one to add_reference, which may put further files on pending_ until none is left. The mode,
 * the folders and source_folder have to be set before the first add_sources call, since they
 * decide whether anything is collected and which paths belong to the book.
 */
#include "converter/pipeline/SourceAdder.h"

#include <algorithm>
#include <filesystem>

#include "Foundation/Error.h"
#include "Foundation/PalmDatabase.h"
#include "SystemUnix/FileSystem.h"
#include "TavoFormat/MediaTypes.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/css/CssText.h"
#include "converter/pipeline/MediaText.h"
#include "converter/pipeline/SourceAdderHelper.h"
#include "converter/startup/Platform.h"

using namespace media_internal;

namespace {

constexpr int32_t kWarnOutsideBook = 14211;

std::string canonical(const std::string& path) {
  FilenameString f(from_utf8(path));
  f.canonize_path();
  f.select_all();
  return utf8(f);
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A file whose size cannot be read counts as empty.
bool non_empty_file(const std::string& path) {
  uint32_t size = 0;
  return f_get_file_size(from_utf8(path), size) && size > 0;
}

// As non_empty_file, from the file's status alone (nothing is opened).
bool non_empty_path(const std::string& path) {
  uint32_t size = 0;
  return f_is_nonempty_regular_file(from_utf8(path), size);
}

void warn_outside(const std::string& path) {
  Error report;
  report.set_warning(kWarnOutsideBook, static_cast<uint32_t>(Error::register_name(
                                           from_utf8(path), Error::PERSIST_SHORT)));
}

}  // namespace

SourceAdder::SourceAdder(const String& input_path) : input_path_(input_path) {
  input_path_.select_all();
}

// An archive the packer made disappears with it, so its bytes have to be in their record before
// this runs.
SourceAdder::~SourceAdder() {
  if (enabled_) remove_temporary_files();
}

void SourceAdder::set_mode(bool enabled, int32_t input_kind) {
  enabled_ = enabled;
  // Kept before the mapping below: for kind 3, get_input_kind still answers 3 while input_kind_ is
  // 2.
  given_kind_ = input_kind;
  if (!enabled) return;
  input_kind_ = input_kind == 3 || input_kind == 4 ? kKindPackage : input_kind;
  if (input_kind == kKindPacksNothing) fail();
}

void SourceAdder::set_work_folder(const String& folder) {
  // Trailing slashes go because other methods append "/" themselves; "/t/w//" would match no
  // collected path.
  work_folder_ = canonical(utf8(folder));
  while (work_folder_.size() > 1 && work_folder_.back() == '/') work_folder_.pop_back();
}

void SourceAdder::set_package_folder(const String& folder) {
  package_folder_ = canonical(utf8(folder));
  while (package_folder_.size() > 1 && package_folder_.back() == '/') package_folder_.pop_back();
}

int32_t SourceAdder::classify(const std::string& path) {
  const std::string suffix = fold(suffix_of(path));
  if (suffix == "html" || suffix == "htm" || suffix == "xhtml" || suffix == "xht") return kHtml;
  // Tested ahead of the xml suffixes, so an extension accepted as an image here does not reach the
  // xml list, even when it is named there.
  if (!suffix.empty() && MediaFileUtils::is_supported_image_extension(from_utf8(suffix)))
    return kImage;
  if (suffix == "js") return kScript;
  if (suffix == "css") return kCss;
  if (suffix == "opf" || suffix == "xml" || suffix == "ncx" || suffix == "svg") return kXml;
  return kMisc;
}

const char* SourceAdder::category_name(int32_t category) {
  static const char* const kNames[] = {"html", "image", "script", "css", "xml"};
  return category >= 0 && category < 5 ? kNames[category] : "misc";
}

// The first folder that applies wins: the input folder, then the unpack folder of an EPUB, then
// the folder holding the input file.
std::string SourceAdder::book_folder() const {
  if (!source_folder.is_empty()) return canonical(utf8(source_folder));
  if (input_kind_ == kKindEpub && !work_folder_.empty()) return work_folder_;
  return folder_of(canonical(utf8(input_path_)));
}

bool SourceAdder::inside_book(const std::string& path) const {
  if (inside_folder(path, book_folder())) return true;
  return !package_folder_.empty() && inside_folder(path, package_folder_);
}

bool SourceAdder::add_sources(const String& path) {
  if (!enabled_) return true;
  if (failed_) return false;
  // folder_zip_dir_ doubles as the mark that the folder was zipped, so later calls go straight to
  // collecting.
  if (!source_folder.is_empty() && folder_zip_dir_.empty()) {
    // The whole input folder, zipped in a private folder of the packer.
    String folder;
    if (!f_make_temporary_tavo_name(folder, true)) {
      fail();
      return false;
    }
    // Stored before the zip is tried, so that the clean-up finds the folder after a failure too.
    folder_zip_dir_ = utf8(folder);
    std::string input = utf8(source_folder);
    while (input.size() > 1 && input.back() == '/') input.pop_back();
    // The zip is named after the folder: "/a/book/" is cut to "/a/book" and gives "book.zip".
    // archive_path_ must be set before zip_folder, which writes there.
    const size_t slash = input.rfind('/');
    archive_path_ = folder_zip_dir_ + "/" +
                    (slash == std::string::npos ? input : input.substr(slash + 1)) + ".zip";
    if (!zip_folder(from_utf8(input))) {
      fail();
      return false;
    }
  }
  const std::string name = utf8(path);
  add_file(name, classify(name));
  scan_pending();
  return true;
}

int32_t SourceAdder::add_file(const std::string& path, int32_t category) {
  FileInfo info;
  info.name = canonical(path);
  std::vector<FileInfo>& list = lists_[category];
  const int32_t index = static_cast<int32_t>(list.size());
  // emplace leaves an existing entry alone, so a path added twice keeps pointing to its first
  // index.
  names_[category].emplace(fold(info.name), index);
  list.push_back(std::move(info));
  pending_.push_back({category, index});
  return index;
}

void SourceAdder::scan_pending() {
  while (!pending_.empty()) {
    // A copy, since the entry is popped before add_reference pushes new ones.
    const FileTypeandIndex entry = pending_.back();
    // Valid only until the add_reference calls below: they may grow this list and move its
    // elements. Nothing after them may use it.
    FileInfo& file = lists_[entry.category][static_cast<size_t>(entry.index)];
    std::vector<Url_position_pair> found;
    int32_t kind = -1;
    int32_t code_page = -1;
    const String name = from_utf8(file.name);
    if (entry.category == kHtml || entry.category == kXml) {
      XMLSourceAdderHelper scanner;
      // When the scan fails, code_page stays -1 and no reference is found, but the file stays in
      // its list and is still packed.
      if (scanner.collect_references(name, found, code_page)) file.code_page = code_page;
      if (scanner.index_markup) index_markup_ = true;
      kind = 0;
    } else if (entry.category == kCss) {
      CSSSourceAdderHelper scanner;
      if (scanner.collect_references(name, found, code_page)) file.code_page = code_page;
      kind = 1;
    }
    pending_.pop_back();
    for (const Url_position_pair& pair : found)
      add_reference(pair.url, entry.category, entry.index, kByExtension, pair.position, kind);
  }
}

void SourceAdder::add_reference(const std::string& url, int32_t category, int32_t index,
                                int32_t target, int32_t position, int32_t kind) {
  if (!enabled_ || failed_ || url.empty()) return;
  if (target == kByExtension) target = classify(url);
  // Positions are entered only for references that were accepted, so a refused one is looked at
  // again if it turns up twice.
  if (lists_[category][static_cast<size_t>(index)].positions.count(position) != 0) return;
  // Decoded: CSS escapes or character references, then percent escapes.
  String decoded;
  if (kind == 1) {
    if (!f_css_unescape(from_utf8(url), decoded)) return;  // a partial path names another file
  } else {
    f_html_entities_code(from_utf8(url), decoded, false);
  }
  decoded.select_all();
  f_url_string_code(decoded, decoded, false);
  decoded.select_all();
  std::string resolved = utf8(decoded);
  if (resolved.empty()) return;
  // A copy rather than a reference, because add_file may move the elements of this list.
  const std::string source_name = lists_[category][static_cast<size_t>(index)].name;
  if (resolved.front() == '/') {
    resolved = canonical(resolved);
  } else {
    // A colon anywhere in the decoded text drops the reference, which covers schemes such as
    // "mailto:" and "data:" as well as "http:".
    if (starts_with_nocase(resolved, "http:") || resolved.find(':') != std::string::npos) return;
    resolved = canonical(folder_of(source_name) + "/" + resolved);
  }
  // Refused before anything looks at it: a file outside the book is never opened.
  if (!inside_book(resolved)) {
    // The warning is given only when a non-empty regular file is there; a dangling outside path is
    // dropped silently.
    if (non_empty_path(resolved)) warn_outside(resolved);
    return;
  }
  if (!non_empty_file(resolved)) return;
  // The lookup stops cycles: two pages that link to each other are each added and scanned once.
  const auto known = names_[target].find(fold(resolved));
  const int32_t found = known != names_[target].end() ? known->second : add_file(resolved, target);
  FileRefInfo ref;
  // The undecoded text is kept, because its length in bytes is what rewrite_file skips in the
  // source.
  ref.url = url;
  ref.position = position;
  ref.category = target;
  ref.index = found;
  ref.kind = kind;
  // Fetched only now, after add_file: when target and category are the same list, an earlier
  // reference to the element could dangle.
  FileInfo& source = lists_[category][static_cast<size_t>(index)];
  source.positions.insert(position);
  source.references.push_back(ref);
}

void SourceAdder::add_media_info(const String& path, int32_t item, int32_t kind,
                                 const String& mime_type) {
  if (!enabled_ || failed_) return;
  media_.push_back({utf8(path), item, kind, utf8(mime_type)});
}

std::string SourceAdder::record_header() const {
  std::string bytes = "SRCS";
  // Most significant byte first: 16 becomes 00 00 00 10. Four letters and three words of four
  // bytes make the 16 bytes.
  auto word = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
  };
  word(16);
  word(input_kind_ == kKindEpub ? 48 : 47);
  word(1);
  return bytes;
}

bool SourceAdder::write_record_header(PalmRecord* record) {
  if (!enabled_ || failed_) return true;
  if (record == nullptr) {
    fail();
    return false;
  }
  const std::string bytes = record_header();
  return record->Write(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void SourceAdder::remove_temporary_files() {
  // The archive of an unchanged EPUB is the input file itself, so the paths are compared before
  // anything is deleted.
  const std::string input = utf8(input_path_);
  if (!archive_path_.empty() && !equals_nocase(archive_path_, input) &&
      std::filesystem::exists(archive_path_))
    f_discard_file(from_utf8(archive_path_));
  if (!folder_zip_dir_.empty()) f_discard_directory(from_utf8(folder_zip_dir_));
  // A work folder handed in through set_work_folder belongs to the caller and stays; only one made
  // by build_archive goes, with the zip beside it.
  if (made_work_folder_ && !work_folder_.empty()) {
    f_discard_directory(from_utf8(work_folder_));
    f_discard_file(from_utf8(work_folder_ + ".zip"));
  }
}
