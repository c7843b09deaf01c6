// The HTML cleaner: reads one source document with the stream parser, one
// top-level node at a time, sorts its tags into a head part and a body part
// and writes the document anew (declarations, <html>, head, body, </html>).
//
// Balanced reading checks every tag against the tag classes and structure
// rules (HtmlTagTable.h) as the next tag arrives: unknown or misplaced tags
// are dropped, elements left open get generated end tags, and each repair
// is a warning. Plain reading keeps the tags as read. On request the writer
// inserts soft hyphens into the body's text.
//
// Order of use: construct over the text, parse_balanced or parse_plain
// once, write once (when the reading gave true).
//
// Thread safety: one cleaner per document and thread; the tables are
// constant.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/HtmlTag.h"

class TavoHyphenator;

class HtmlCleaner : public Error {
 public:
  static constexpr EErrorCode kErrNoBody = 19001;
  static constexpr EErrorCode kErrCleanFailed = 33002;
  static constexpr EWarningCode kWarnFailedToClean = 29002;
  static constexpr EWarningCode kWarnClosedUnclosed = 29003;
  static constexpr EWarningCode kWarnForcefullyClosed = 29004;
  static constexpr EWarningCode kWarnRepeated = 29005;
  static constexpr EWarningCode kWarnRejected = 29006;
  static constexpr EWarningCode kWarnUnknown = 29007;
  static constexpr EWarningCode kWarnImproperUsage = 29008;
  static constexpr EWarningCode kWarnImproperNesting = 29009;
  static constexpr EWarningCode kWarnUnauthorizedScope = 29010;

  // The input stays the caller's and must outlive the cleaner.
  explicit HtmlCleaner(String& input);
  ~HtmlCleaner() override;
  HtmlCleaner(const HtmlCleaner&) = delete;
  HtmlCleaner& operator=(const HtmlCleaner&) = delete;

  // Reads the input with repair; false with error 19001 when it has no
  // <body> start tag.
  [[nodiscard]] bool parse_balanced();
  // Reads the input keeping the tags as read; false with 19001 as above.
  [[nodiscard]] bool parse_plain();
  // Appends the cleaned document to out, hyphenating the body's text for
  // the language when asked. 0, or 33002 (with warning 29002, nothing
  // written) when the cleaner holds an error.
  [[nodiscard]] int32_t write(String& out, uint16_t language, bool hyphenate);

  // The id of a tag or attribute name, 0 when it is none (exposed for tests).
  static uint32_t lookup_tag_id(const String& name);

 private:
  using TagList = CombStorage<HtmlTag>;

  // ---- Reading (HtmlCleaner.cpp)
  void scan_declarations();
  bool start_reading();
  uint32_t top_node() const;
  // as_end makes the end tag of an element the parser read whole.
  void make_tag(HtmlTag& record, uint32_t node, bool as_end);
  uint32_t append_record(TagList& list, uint32_t node, bool as_end);
  // An element read whole (its content and end tag with it).
  bool read_whole(uint32_t node) const;
  // Appends the raw content of such an element to the last record's text.
  void append_content(TagList& list, uint32_t node);
  void append_text(TagList& list, uint32_t node);
  void append_node(uint32_t node, TagList& list);
  // The node becomes the html start tag.
  void take_html_start(uint32_t node);
  // The body start tag (the current node) as the first record of the body.
  uint32_t append_body_start();
  bool is_start_named(uint32_t node, const char* name) const;
  bool is_end_named(uint32_t node, const char* name) const;

  // ---- Writing (HtmlCleaner.cpp)
  bool write_tag(const HtmlTag& record, String& out) const;
  // The tag as write_tag writes it, whatever its flags.
  void write_tag_text(const HtmlTag& record, String& out) const;
  void write_list(const TagList& list, String& out, TavoHyphenator* hyphenator);
  void append_literal(String& out, const char* text) const;

  // ---- Tag rules (HtmlCleanerRules.cpp)
  uint32_t check_head_tag(uint32_t index);
  uint32_t check_body_tag(uint32_t index);
  void track_paragraph(uint32_t index);
  void link_tag(TagList& list, uint32_t index);
  void finish_head(bool end_seen);
  void finish_body(bool end_seen);
  bool check_repeated_head(uint32_t index);
  bool check_repeated_body(uint32_t index);
  void check_empty_tag(TagList& list, uint32_t index);
  uint32_t close_open_paragraph(uint32_t index);
  // After the checks of a self-closed element turned into a start tag:
  // links it and appends its end tag (which takes its text); the index of
  // the end tag, or index when the start tag was rejected.
  uint32_t expand_tag(uint32_t index);
  // The search for a matching open element; decided false when the
  // containment rule is to follow. restart is set when the record is to be
  // checked again.
  uint32_t search(TagList& list, uint32_t index, bool body, bool& decided, bool& restart);
  uint32_t containment(TagList& list, uint32_t index, bool body);
  // Appends a generated end tag for the open element at element.
  uint32_t append_end_tag(TagList& list, uint32_t element);
  // Takes the record at the end of the list off and returns it.
  HtmlTag take_last(TagList& list);
  uint32_t put_last(TagList& list, HtmlTag&& record);
  void close_all(TagList& list, bool end_seen, uint32_t silent_id, int32_t silent_index);
  void warn(EWarningCode code, const HtmlTag& record);

  // Current open element: index of the innermost open element; -1 none.
  int32_t current_open_ = -1;
  uint32_t head_tag_count_ = 0;
  int32_t head_end_ = -1;
  int32_t body_end_ = -1;
  int32_t saved_open_ = -1;
  int32_t open_paragraph_ = -1;
  HtmlTag html_start_;
  HtmlTag html_end_;
  String doctype_;
  String xml_declaration_;
  uint32_t document_name_ = kNoValue;
  int32_t code_page_ = String::ENC_NONE;
  TagList body_;
  TagList head_;
  CombStorage<uint32_t> unhyphenated_;
  HTMLStreamParser parser_;
  String* input_;
  uint32_t input_size_ = 0;
};
