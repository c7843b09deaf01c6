// The source packer of one conversion: it collects the publisher's source
// files (the package document or HTML file and everything it references),
// gives each a safe name inside an archive (its pseudonym, in a folder per
// category), rewrites the references between them so that they keep
// working under the new names, zips the result (deflate, level 9) and
// supplies the 16-byte header of the "SRCS" record that carries it.
//
// Fed by the source-packing thread (add_sources), the media collection
// (add_media_info, under the collection's lock) and, once the workers are
// joined, the generator of one version (build_archive, then
// write_record_header). Failed is sticky: every later step does nothing
// and no record is written; the book itself is still produced.
//
// A reference that resolves outside the book's folder (the input folder,
// the EPUB's unpack folder, or the folder of the input file) and outside
// the folder an importer made the package in is neither followed nor
// packed (warning 14211). Temporary files and folders are
// made privately; the clean-up removes only what the packer made.
//
// Ownership: made and destroyed by the command line around the build; the
// options record points to it without owning it.
// Thread safety: see above; no lock of its own.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Unicode/String.h"

class PalmRecord;

class SourceAdder {
 public:
  // Input kinds as the command line classifies them (0 EPUB to 5 other).
  static constexpr int32_t kKindEpub = 0;
  static constexpr int32_t kKindHtml = 1;
  static constexpr int32_t kKindPackage = 2;
  static constexpr int32_t kKindPacksNothing = 5;
  // Categories: the archive folder each kind of file goes to.
  enum ECategory : int32_t {
    kHtml = 0,
    kImage = 1,
    kScript = 2,
    kCss = 3,
    kXml = 4,
    kMisc = 5,
    kCategoryCount = 6,
    kByExtension = -1,
  };

  // One reference of a file: the text as found, its byte offset, the
  // target file and where it stands (0 markup, 1 style sheet).
  struct FileRefInfo {
    std::string url;
    int32_t position = 0;
    int32_t category = 0;
    int32_t index = 0;
    int32_t kind = 0;
  };
  // One collected file: its canonical path, its path in the archive, the
  // code page its scanner found (-1 unscanned) and its references.
  struct FileInfo {
    std::string name;
    std::string pseudonym;
    int32_t code_page = -1;
    std::vector<FileRefInfo> references;
    // The references' positions, so that a position is recorded once.
    std::unordered_set<int32_t> positions;
    bool media_pseudonym = false;
  };
  // A media item the media collection registered.
  struct MediaInfo {
    std::string path;
    int32_t item = 0;
    int32_t kind = 0;
    std::string mime_type;
  };
  struct FileTypeandIndex {
    int32_t category = 0;
    int32_t index = 0;
  };

  // An empty packer for the given input path (made absolute); packing off.
  explicit SourceAdder(const String& input_path);
  ~SourceAdder();
  SourceAdder(const SourceAdder&) = delete;
  SourceAdder& operator=(const SourceAdder&) = delete;

  // Switches packing on or off for the input kind (0 to 5); kinds 3 and 4
  // pack as 2, kind 5 packs nothing (the packer is failed).
  void set_mode(bool enabled, int32_t input_kind);
  // Whether sources are to be packed.
  bool is_packing() const { return enabled_ && !failed_; }
  // The kind as the command line gave it.
  int32_t get_input_kind() const { return given_kind_; }
  const String& get_input_path() const { return input_path_; }
  // The folder the archive's tree is assembled in: the EPUB's unpack
  // folder (set by the EPUB build); a private temporary folder otherwise.
  void set_work_folder(const String& folder);
  // The folder an importer made the package in (FB2 and XMDF sources):
  // the files there belong to the book too.
  void set_package_folder(const String& folder);

  // True when a scanned source holds dictionary index markup.
  bool has_index_markup() const { return index_markup_; }

  // Collects the file and everything it references; true at once when
  // packing is off, false when the packer failed.
  [[nodiscard]] bool add_sources(const String& path);
  // Tells the packer a media item the media collection registered.
  void add_media_info(const String& path, int32_t item, int32_t kind, const String& mime_type);
  // Builds the sources archive; true at once when packing is off, false
  // when the packer failed.
  [[nodiscard]] bool build_archive();
  // Writes the 16 bytes of the "SRCS" record header at offset 0 of record
  // (the caller copies the archive behind them). True, writing nothing,
  // when packing is off or failed; false, marking the packer failed, for
  // a null record.
  [[nodiscard]] bool write_record_header(PalmRecord* record);
  // The 16 header bytes.
  std::string record_header() const;
  // Packs every file under folder into the archive path.
  [[nodiscard]] bool zip_folder(const String& folder);
  // The archive (empty until built).
  const std::string& archive_path() const { return archive_path_; }
  bool failed() const { return failed_; }

  // The category of a path by its extension, and a category's folder name.
  static int32_t classify(const std::string& path);
  static const char* category_name(int32_t category);
  // "pseudonym" + the suffix unless the name without its suffix is plain
  // ASCII.
  static std::string make_plain_name(const std::string& file_name, const std::string& fallback);

  // What was collected, for tools and tests; after build_archive, what was
  // packed (with pseudonyms).
  const std::vector<FileInfo>& files(int32_t category) const { return lists_[category]; }
  const std::vector<FileInfo>& packed(int32_t category) const { return packed_[category]; }
  // The text that replaces ref in file (before code-page conversion and
  // CSS escaping); empty when the reference stays as written.
  std::string new_reference(const FileInfo& file, const FileRefInfo& ref) const;

  // When not empty, the sources are packed from this folder (the input
  // itself when it is a folder).
  String source_folder;

 private:
  int32_t add_file(const std::string& path, int32_t category);
  void scan_pending();
  void add_reference(const std::string& url, int32_t category, int32_t index, int32_t target,
                     int32_t position, int32_t kind);
  void rename_media();
  void assign_pseudonyms(int32_t category, const char* folder);
  [[nodiscard]] bool write_copies(int32_t category);
  [[nodiscard]] bool rewrite_file(const FileInfo& file, const std::string& target);
  bool needs_rewriting(const FileInfo& file) const;
  void remove_temporary_files();
  std::string book_folder() const;
  bool inside_book(const std::string& path) const;
  void fail() { failed_ = true; }

  std::vector<MediaInfo> media_;
  String input_path_;
  std::string archive_path_;
  bool enabled_ = false;
  int32_t input_kind_ = kKindPacksNothing;
  int32_t given_kind_ = kKindPacksNothing;
  std::string work_folder_;
  std::string package_folder_;
  bool made_work_folder_ = false;
  bool index_markup_ = false;
  std::vector<FileTypeandIndex> pending_;
  std::vector<FileInfo> lists_[kCategoryCount];
  // Each list's names (ASCII lower case) -> the first file of that name.
  std::unordered_map<std::string, int32_t> names_[kCategoryCount];
  std::vector<FileInfo> packed_[kCategoryCount];
  bool names_changed_ = false;
  bool failed_ = false;
  // The private folder of the input folder's zip.
  std::string folder_zip_dir_;
};
