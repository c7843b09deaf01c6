// Document identifications: the name of every document the reader can show
// (a book file, a generated page, a server-page document, an in-memory
// database, a system control page), as a URL text plus a kind and a number,
// and of a sub-object inside a document (SFullIdentification).
//
// Stored forms: for file kinds (1 to 3) the file URL, percent-encoded; for
// "oeb:" kinds only the parameter part (from "?"). Sub-object parts: "$12"
// (embedded object by number), "$eo=name", "#anchor", "##-pos1200".
//
// set_url refuses "http:" URLs and unknown "oeb:" names. A link resolved
// against a file document (SFullIdentification::set_url, compose) must name
// a path inside that document's folder: an absolute path, or one whose
// ".." steps climb out of the folder, is refused.
//
// Failure: operations answer false (or -1 positions); operations that
// allocate answer false when memory runs out. Nothing is reported.
//
// Thread safety: plain values; one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "Unicode/String.h"

// Names of the parameters of a URL; 0 stands for any other name.
enum EUrlParamName : uint32_t {
  URL_PARAM_OTHER = 0,
  URL_PARAM_NAME = 1,
  URL_PARAM_CAT = 2,
  URL_PARAM_TITLE = 3,
  URL_PARAM_ACTION = 4,
  URL_PARAM_SUBPATH = 5,
  URL_PARAM_PARAM = 6,
};

// User-interface sub-objects of the bookmarks page.
enum EStdUISubObject : uint32_t {
  STD_UI_NONE = 0,
  STD_UI_ALL_BOOKMARKS = 1,
  STD_UI_BOOKMARKS = 7,
  STD_UI_AUDIO_MARKS = 8,
  STD_UI_ANNOTATIONS = 9,
  STD_UI_HIGHLIGHTS = 10,
};

// Access kinds of is_absolute (0: no file access).
using EObjectAccess = uint32_t;

struct SOebKeyword {
  const char* name;
  uint32_t length;
  uint32_t id;
};

extern const SOebKeyword kgOebUrlKeywords[8];
extern const SOebKeyword kgUrlParamKeywords[6];

constexpr char kgOebProtocol[] = "oeb:";
constexpr uint32_t kgOebProtocolLength = 4;
constexpr char kgHTTPProtocol[] = "http:";
constexpr uint32_t kgHTTPProtocolLength = 5;
constexpr char kgCategoryParam[] = "?cat=";
constexpr uint32_t kgCategoryParamLength = 5;
constexpr char SEARCH_HISTORY_DBURL[] = "oeb:database?name=quillstave_history";
constexpr char WORDLIST_DBURL[] = "oeb:database?name=quillstave_wordlist";
constexpr char BOOKMCAT_ALL[] = "QLV_all_";
constexpr uint32_t BOOKMCAT_ALL_LEN = 8;
constexpr char BOOKMCAT_BOOKM[] = "QLV_bookmarks_";
constexpr uint32_t BOOKMCAT_BOOKM_LEN = 14;
constexpr char BOOKMCAT_AUDIOBOOKM[] = "QLV_audiomarks_";
constexpr uint32_t BOOKMCAT_AUDIOBOOKM_LEN = 15;
constexpr char BOOKMCAT_ANNOT[] = "QLV_annotations_";
constexpr uint32_t BOOKMCAT_ANNOT_LEN = 16;
constexpr char BOOKMCAT_HIGHL[] = "QLV_highlights_";
constexpr uint32_t BOOKMCAT_HIGHL_LEN = 15;

struct SEBookIdentification {
  // Kinds.
  static constexpr uint32_t KIND_GENERATED = 0;
  static constexpr uint32_t KIND_FILE = 1;
  static constexpr uint32_t KIND_SERVER_PAGE = 2;
  static constexpr uint32_t KIND_FILE_ALIAS = 3;
  static constexpr uint32_t KIND_REDIRECT = 4;
  static constexpr uint32_t KIND_DATABASE = 5;
  static constexpr uint32_t KIND_PLAIN_URL = 6;
  static constexpr uint32_t KIND_SYSTEM_CONTROL = 8;
  static constexpr uint32_t KIND_NOT_SET = 9;

  StrDescriptor url;
  uint32_t base_length = 0;  // server-page base URL bytes
  uint32_t kind = KIND_NOT_SET;
  uint32_t id = 0;
  uint32_t extra = 0;  // copied, not interpreted

  // -1, 0, 1: kind (3 counts as 1), then id for kind 0, then URL bytes.
  int compare(const SEBookIdentification& other) const;
  bool is_generated() const { return kind == KIND_GENERATED || kind == KIND_SERVER_PAGE; }
  bool is_system_control() const { return kind == KIND_SYSTEM_CONTROL; }
  bool is_file_kind() const { return kind >= KIND_FILE && kind <= KIND_FILE_ALIAS; }

  // Classifies and stores a URL; encoded: the URL is already
  // percent-encoded. False for an unknown "oeb:" name or an "http:" URL;
  // what was set before the refusal stays.
  [[nodiscard]] bool set_url(const StrDescriptor& url_text, bool encoded);
  // The URL text (without parameters: cut before "?" and decoded).
  bool get_url(StrDescriptor& out, bool with_parameters) const;
  [[nodiscard]] bool set_encoded_asp_url(const StrDescriptor& url_text, uint32_t base);
  bool get_asp_base_url(StrDescriptor& out) const;
  [[nodiscard]] bool set_filename(const String& name);
  // On failure out's error state gets code 3.
  void get_filename(String& out) const;
  // "?name=" + the safe form of name, kind 5; false when name holds no
  // ASCII letter or digit.
  [[nodiscard]] bool set_database_name(const StrDescriptor& name);
  bool is_absolute(EObjectAccess access) const;
  bool get_sub_ui_object(EStdUISubObject& sub) const;

  static bool has_anchor(const StrDescriptor& url_text);
  static bool get_anchor(const StrDescriptor& url_text, StrDescriptor& out);
  static bool has_index_anchor(const StrDescriptor& url_text);
  static int get_anchor_position(const StrDescriptor& anchor);
  static bool get_parameters(const StrDescriptor& url_text, StrDescriptor& out, bool with_mark);
  static bool get_parsed_parameters(const StrDescriptor& url_text, CombStorage<uint32_t>& names,
                                    CombStorage<StrDescriptor>& values);
  static bool has_embedded_object(const StrDescriptor& url_text);
  static bool get_embedded_object(const StrDescriptor& url_text, uint32_t& index,
                                  StrDescriptor& rest);
  static uint32_t identification_length(const StrDescriptor& url_text);
  static bool get_non_identifying(const StrDescriptor& url_text, StrDescriptor& out);
};

struct SFullIdentification : SEBookIdentification {
  StrDescriptor sub;  // sub-object part

  int compare(const SEBookIdentification& other, const StrDescriptor& other_sub) const;
  [[nodiscard]] bool set_anchor_position(uint32_t position);
  [[nodiscard]] bool set_embedded_object(const StrDescriptor& name);
  [[nodiscard]] bool set_embedded_object_index(uint32_t index);
  bool get_url(StrDescriptor& out) const;
  [[nodiscard]] bool set_url(const StrDescriptor& url_text, const SEBookIdentification& base);
  [[nodiscard]] bool set_url(const StrDescriptor& url_text, const SEBookIdentification* base);
  [[nodiscard]] bool compose(const SFullIdentification& other);
  [[nodiscard]] static bool absolute_url(const StrDescriptor& url_text,
                                         const SEBookIdentification* base, StrDescriptor& out);
};
