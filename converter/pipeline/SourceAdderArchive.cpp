// The source packer's archive: media pseudonyms, archive names, rewritten
// copies and the zip file.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SystemUnix/FileSystem.h"
#include "TavoFormat/MediaTypes.h"
#include "converter/css/CssText.h"
#include "converter/pipeline/MediaText.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/startup/Platform.h"

using namespace media_internal;

namespace {

constexpr uint32_t kChunkSize = 1000;
constexpr int kDeflateLevel = 9;
// General-purpose flag bit 11: the entry name is UTF-8.
constexpr unsigned long kUtf8NameFlag = 1ul << 11;

std::string name_part(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_part(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Control characters below 0x20 count as not plain too, while an empty text counts as plain.
bool ascii(const std::string& text) {
  for (const unsigned char c : text)
    if (c >= 0x80 || c < 0x20) return false;
  return true;
}

// to, relative to the folder that holds from (both inside one tree).
std::string relative_to(const std::string& to, const std::string& from) {
  // From "html/b.html" to "image/a.png" gives "../image/a.png"; to "html/c.html" it gives
  // "c.html". A file at the root has no folder parts, so its result starts with the target's own
  // folder.
  std::vector<std::string> a, b;
  // Empty parts are dropped, so doubled or leading slashes do not count as folders.
  auto split = [](const std::string& p, std::vector<std::string>& out) {
    size_t at = 0;
    while (at <= p.size()) {
      size_t slash = p.find('/', at);
      if (slash == std::string::npos) slash = p.size();
      if (slash > at) out.push_back(p.substr(at, slash - at));
      at = slash + 1;
    }
  };
  split(folder_part(from), a);
  split(to, b);
  // The bound common + 1 keeps the target's last part, its file name, out of the shared folders,
  // so the result is not empty for a non-empty target.
  size_t common = 0;
  while (common < a.size() && common + 1 < b.size() && a[common] == b[common]) ++common;
  std::string out;
  for (size_t i = common; i < a.size(); ++i) out += "../";
  for (size_t i = common; i < b.size(); ++i) out += (i > common ? "/" : "") + b[i];
  return out;
}

std::string read_all(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  // Taken right after opening, so an empty file gives an empty string with ok true.
  ok = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_all(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushed before the state is read, so that a failure to write the buffered bytes, such as a
  // full disk, reaches the caller.
  return static_cast<bool>(out.flush());
}

}  // namespace

std::string SourceAdder::make_plain_name(const std::string& file_name,
                                         const std::string& fallback) {
  const size_t dot = file_name.rfind('.');
  // Only the part before the last dot is tested; the suffix is carried over as it is.
  const std::string base = dot == std::string::npos ? file_name : file_name.substr(0, dot);
  if (ascii(base)) return file_name;
  return fallback + (dot == std::string::npos ? std::string() : file_name.substr(dot));
}

// Has to run before assign_pseudonyms, which leaves the names given here alone. Only audio (35)
// and video (36) items count, and they are looked for in the misc list only.
void SourceAdder::rename_media() {
  for (const MediaInfo& media : media_) {
    if (media.kind != 35 && media.kind != 36) continue;
    const String mime = from_utf8(media.mime_type);
    const String suffix = from_utf8(suffix_of(media.path));
    String extension;
    if (media.kind == 36) {
      const EEmbeddedObjectType type =
          MediaFileUtils::get_video_enum_using_mime_or_extension(mime, suffix);
      if (MediaFileUtils::is_supported_video_type(type))
        extension = MediaFileUtils::get_video_extension(type);
    } else {
      const EEmbeddedObjectType type =
          MediaFileUtils::get_audio_enum_using_mime_or_extension(mime, suffix);
      if (MediaFileUtils::is_supported_audio_type(type))
        extension = MediaFileUtils::get_audio_extension(type);
    }
    const std::string ext = utf8(extension);
    for (FileInfo& file : lists_[kMisc]) {
      if (!equals_nocase(file.name, media.path)) continue;
      // Item numbers start at 0 and names at 1: item 0 with the extension "mp3" becomes
      // "media/1.mp3". Without a supported type the name has no extension.
      file.pseudonym = "media/" + std::to_string(media.item + 1) + (ext.empty() ? "" : "." + ext);
      // This flag also keeps write_copies from copying the file: references are rewritten to the
      // media name, but the file itself is left out of the tree.
      file.media_pseudonym = true;
      names_changed_ = true;
    }
  }
}

// Gives each file of one category its path in the archive. Names are unique within the category,
// compared without regard to case; the folder per category separates the lists from each other.
void SourceAdder::assign_pseudonyms(int32_t category, const char* folder) {
  std::vector<FileInfo>& list = lists_[category];
  const bool epub = input_kind_ == kKindEpub;
  const int32_t main_list = input_kind_ == kKindHtml ? kHtml : kXml;
  // The closing slash makes the prefix test stop at a folder boundary: "/t/w/" does not match
  // "/t/w2/a.html".
  const std::string work = work_folder_ + "/";
  for (size_t i = 0; i < list.size(); ++i) {
    FileInfo& file = list[i];
    if (file.media_pseudonym) continue;
    // A file already in the unpack folder keeps its relative path and leaves names_changed_ as it
    // was, which is what lets an untouched EPUB be packed as it came.
    if (epub && file.name.compare(0, work.size(), work) == 0) {
      file.pseudonym = file.name.substr(work.size());
      continue;
    }
    names_changed_ = true;
    // For other inputs the first file of the main list, the page or package document the
    // collection started from, stands at the archive's root.
    const bool at_root = i == 0 && (epub || category == main_list);
    const std::string place = at_root ? std::string() : std::string(folder) + "/";
    file.pseudonym = place + make_plain_name(name_part(file.name), "pseudonym");
    if (i == 0) continue;
    // Repeated until no earlier file has the name, since a new name can clash again: a third
    // "a.png" becomes "a-1.png", then "a-2.png".
    for (bool clash = true; clash;) {
      clash = false;
      for (size_t j = 0; j < i && !clash; ++j)
        clash = equals_nocase(list[j].pseudonym, file.pseudonym);
      if (!clash) break;
      const std::string name = name_part(file.pseudonym);
      const size_t dot = name.rfind('.');
      std::string base = dot == std::string::npos ? name : name.substr(0, dot);
      const std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot + 1);
      const size_t dash = base.rfind('-');
      const std::string last = dash == std::string::npos ? base : base.substr(dash + 1);
      // A number behind the last dash is counted up, otherwise "-1" is added. Fewer than 10 digits
      // keeps stoul and the increment in range; a longer run is treated as part of the name.
      if (dash != std::string::npos && !last.empty() && last.size() < 10 &&
          last.find_first_not_of("0123456789") == std::string::npos)
        base = base.substr(0, dash + 1) + std::to_string(std::stoul(last) + 1);
      else
        base += "-1";
      const std::string place_part = folder_part(file.pseudonym);
      file.pseudonym = (place_part.empty() ? "" : place_part + "/") + base + "." + suffix;
    }
  }
}

// Outside an EPUB the layout is new, so a file with references is rewritten in any case. In an
// EPUB it is rewritten only if a target moved: with work folder "/t", "OPS/a.html" for
// "/t/OPS/a.html" is no move, "media/1.mp3" is one. Needs the pseudonyms of all categories.
bool SourceAdder::needs_rewriting(const FileInfo& file) const {
  if (file.references.empty()) return false;
  if (input_kind_ != kKindEpub) return true;
  for (const FileRefInfo& ref : file.references) {
    const FileInfo& target = lists_[ref.category][static_cast<size_t>(ref.index)];
    if (!target.pseudonym.empty() && work_folder_ + "/" + target.pseudonym != target.name)
      return true;
  }
  return false;
}

// Copies the source bytes and swaps in new text at the recorded offsets. With "a.png" at position
// 10, bytes 0 to 9 are copied, the new path is added and copying goes on at 15.
bool SourceAdder::rewrite_file(const FileInfo& file, const std::string& target) {
  bool ok = false;
  const std::string source = read_all(file.name, ok);
  if (!ok) return false;
  std::vector<FileRefInfo> refs = file.references;
  // The scanners report references out of order, for example url() tokens before @import rules,
  // while the copy below only moves forward.
  std::stable_sort(refs.begin(), refs.end(), [](const FileRefInfo& a, const FileRefInfo& b) {
    return a.position < b.position;
  });
  std::string out;
  size_t offset = 0;
  for (const FileRefInfo& ref : refs) {
    const size_t at = static_cast<size_t>(ref.position);
    // A reference that starts inside the previous one, or behind the end, cannot be replaced
    // cleanly; the file is given up.
    if (at < offset || at > source.size()) return false;
    out.append(source, offset, at - offset);
    // Moved up to the reference before the empty test, so that a reference left as written is
    // copied by the next append.
    offset = at;
    const std::string text = new_reference(file, ref);
    if (text.empty()) continue;
    String converted = from_utf8(text);
    // The new path must be in the file's own encoding, as the bytes around it are. A path that
    // encoding cannot hold fails the file.
    if (file.code_page > 0 && file.code_page != String::ENC_UTF8 &&
        file.code_page != String::ENC_ASCII7 && !converted.convert(file.code_page))
      return false;
    if (ref.kind == 1) {
      String escaped;
      if (!f_css_escape(converted, escaped)) return false;
      converted = escaped;
    }
    converted.select_all();
    if (converted.get_buffer() != nullptr)
      out.append(reinterpret_cast<const char*>(converted.get_buffer()), converted.nb_bytes());
    // Skips the old text by its byte length as found in the source, not by the length of its
    // decoded form.
    offset += ref.url.size();
    if (offset > source.size()) return false;
  }
  out.append(source, offset, std::string::npos);
  return write_all(target, out);
}

std::string SourceAdder::new_reference(const FileInfo& file, const FileRefInfo& ref) const {
  // build_archive moves the lists to packed_ at its end, so references are resolved in whichever
  // of the two holds the files at the time.
  const std::vector<FileInfo>& list =
      lists_[ref.category].empty() ? packed_[ref.category] : lists_[ref.category];
  if (ref.index < 0 || static_cast<size_t>(ref.index) >= list.size()) return std::string();
  const FileInfo& to = list[static_cast<size_t>(ref.index)];
  if (to.pseudonym.empty()) return std::string();
  std::string text = relative_to(to.pseudonym, file.pseudonym);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Puts the files of one category in their places under the work folder. Those places depend on the
// pseudonyms, so assign_pseudonyms must have run for every category.
bool SourceAdder::write_copies(int32_t category) {
  for (const FileInfo& file : lists_[category]) {
    if (file.media_pseudonym) continue;
    const std::string place = work_folder_ + "/" + file.pseudonym;
    const std::string folder = folder_part(place);
    if (!f_is_directory(from_utf8(folder)) && !f_create_directory(from_utf8(folder))) return false;
    const std::string work = work_folder_ + "/";
    if (!needs_rewriting(file)) {
      // Such a file already stands where the zip will pick it up.
      if (file.name.compare(0, work.size(), work) == 0) continue;
      if (!f_copy_file(from_utf8(file.name), from_utf8(place))) return false;
      continue;
    }
    if (input_kind_ != kKindEpub) {
      if (!rewrite_file(file, place)) return false;
      continue;
    }
    // EPUB: the rewritten copy goes to a private scratch file first, since
    // its place may be the source itself.
    char scratch[1024];
    uint32_t size = sizeof scratch;
    if (!f_make_temporary_name(scratch, size, nullptr)) return false;
    // The outcome is held until the scratch file is deleted, so that it goes after a failure as
    // well.
    const bool written =
        rewrite_file(file, scratch) && f_copy_file(String(scratch), from_utf8(place));
    ::unlink(scratch);
    if (!written) return false;
  }
  return true;
}

// The steps depend on their order: media names, a work folder, the other names, the copies, then
// the zip. A failure in between marks the packer failed and leaves the lists unmoved.
bool SourceAdder::build_archive() {
  if (!enabled_) return true;
  if (failed_) return false;
  rename_media();
  if (work_folder_.empty()) {
    String folder;
    if (!f_make_temporary_tavo_name(folder, true)) {
      fail();
      return false;
    }
    work_folder_ = utf8(folder);
    made_work_folder_ = true;
  }
  // All categories are named before the first copy is written, because a page's references point
  // into other lists.
  for (int32_t k = 0; k < kCategoryCount; ++k) assign_pseudonyms(k, category_name(k));
  if (input_kind_ == kKindEpub && !names_changed_) {
    // Nothing was renamed, so the input file serves as the archive and no zip is written.
    archive_path_ = utf8(get_input_path());
  } else {
    for (int32_t k = 0; k < kCategoryCount; ++k) {
      if (!write_copies(k)) {
        fail();
        return false;
      }
    }
    if (input_kind_ == kKindEpub) {
      // zip_folder takes whatever is in the folder, so media left out of the archive have to be
      // removed from the unpack folder first.
      const std::string work = fold(work_folder_ + "/");
      for (const FileInfo& file : lists_[kMisc]) {
        if (!file.media_pseudonym || fold(file.name).compare(0, work.size(), work) != 0) continue;
        if (!f_remove_file(from_utf8(file.name))) {
          fail();
          return false;
        }
      }
    }
    // Beside the folder, not in it, so that the archive is no part of the tree it packs.
    archive_path_ = work_folder_ + ".zip";
    if (!zip_folder(from_utf8(work_folder_))) {
      fail();
      return false;
    }
  }
  for (int32_t k = 0; k < kCategoryCount; ++k) {
    packed_[k] = std::move(lists_[k]);
    // A moved-from vector has no guaranteed content; new_reference relies on these lists being
    // empty.
    lists_[k].clear();
    names_[k].clear();
  }
  return true;
}

// Writes to archive_path_, which the caller must have set. Empty folders get no entry.
bool SourceAdder::zip_folder(const String& folder) {
  std::string root = utf8(folder);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::vector<std::string> files;
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(root, error), end;
  if (error) return false;
  for (; it != end; it.increment(error)) {
    if (error) return false;
    // is_regular_file follows links, hence the second test: a link to a file is left out.
    if (it->is_regular_file(error) && !it->is_symlink(error)) files.push_back(it->path().string());
  }
  // Directory iteration has no fixed order; sorting gives the same entry order for the same tree.
  std::sort(files.begin(), files.end());
  zipFile zip = zipOpen64(archive_path_.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  std::vector<char> chunk(kChunkSize);
  for (const std::string& path : files) {
    // Entry names are relative: with root "/t/w", "/t/w/html/a.html" becomes "html/a.html".
    const std::string entry = path.substr(root.size() + 1);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      ok = false;
      break;
    }
    // Left zeroed, so entries do not carry the files' times.
    zip_fileinfo info{};
    const unsigned long flags = ascii(entry) ? 0 : kUtf8NameFlag;
    // Negative window bits ask for raw deflate data without a zlib header, as the zip format
    // stores it.
    if (zipOpenNewFileInZip4_64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, kDeflateLevel, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags, 0) != ZIP_OK) {
      ok = false;
      break;
    }
    // The last read comes up short and ends the loop, but gcount still gives its bytes: 2500 bytes
    // are written as 1000, 1000 and 500.
    while (ok && in) {
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      const std::streamsize got = in.gcount();
      if (got > 0 && zipWriteInFileInZip(zip, chunk.data(), static_cast<unsigned>(got)) != ZIP_OK)
        ok = false;
    }
    // The entry is closed after a failed write too, before the archive itself is closed.
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    if (!ok) break;
  }
  // Closed in every case, so that a failed archive can be removed.
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  if (!ok) f_discard_file(from_utf8(archive_path_));
  return ok;
}
