// Turns the content files of one container version into that version's
// text stream inside its build (TavoGen).
//
// A build makes one assembler per version. The version-7 assembler feeds
// every file to its version-7 builder (HtmlParser); the version-8
// assembler feeds HTML-like files to its ContentPipeline, which cuts them
// into skeletons and fragments, and uses its HtmlParser only to read files
// from disk. Each file is handled by its kind (f_get_source_kind): copied
// unchanged (1), run as a server page (2), or parsed (0). An image that
// stands in the spine on its own gets a small generated page around it.
//
// Calling order: construct; write_head (version 7); then per file
// set_file_info when the text was loaded ahead, and one parse operation;
// after the last version-8 file, finish_links. A prepared text serves the
// next parse operation only: every parse operation clears it, so a file
// without set_file_info is read from disk, never parsed as the previous
// file's text.
//
// Failure: bool results. The assembler's own messages (1003, 3005, 21015,
// memory errors) are raised on its Error state; the builder's and the
// pipeline's on theirs. A file counts as parsed when the builder's Error
// holds no error or a markup error 3000 to 3014. Bytes written before a
// failure stay in the text stream; the caller decides whether the build
// goes on.
// Ownership: the build, the media collection and the link resolver are the
// caller's and must outlive the assembler; the assembler owns its builder,
// its pipeline and the prepared text.
// Thread safety: one parse thread per assembler. The two assemblers of a
// build run at once and share the media collection and the link resolver,
// which guard themselves.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Error.h"
#include "Unicode/String.h"

class CSSParser;
class ContentPipeline;
class HtmlParser;
class LinkResolver;
class MediaCollection;
class ProgressTask;
class RawFile;
class TavoGen;

class ContentAssembler : public Error {
 public:
  static constexpr EErrorCode kErrConversion = 21015;  // " Text encoding conversion failed."
  static constexpr EErrorCode kErrFileMissing = 3005;  // the image of an image page
  static constexpr EInfoCode kInfoParsingFile = 1003;
  // The markup parser's error codes: a file that ends with one still counts.
  static constexpr EErrorCode kFirstMarkupError = 3000;
  static constexpr EErrorCode kLastMarkupError = 3014;
  // Appended after a file when a page break is asked for.
  static constexpr char kPageBreak[] = "<qlv:pagebreak/>";

  // version8: the version-8 assembler. load_flag_a goes to
  // HtmlParser::load_source (and to the pipeline, which ignores it);
  // fragmentation_mode 1 cuts ordinary input, any other value input pre-cut
  // with qlv:fragment elements; max_fragment_size 0 is the cutter's default;
  // load_flag_b goes to HtmlParser::load_source; image_size_limit to the
  // pipeline. The package build passes (false, false) for version 7 and
  // (true, its option) for version 8, the single-file builds
  // (false, false, 1, 0, false, 128).
  ContentAssembler(TavoGen& generator, MediaCollection* media, LinkResolver* links, bool version8,
                   bool load_flag_a, int32_t fragmentation_mode, uint32_t max_fragment_size,
                   bool load_flag_b, int32_t image_size_limit);
  ~ContentAssembler() override;
  ContentAssembler(const ContentAssembler&) = delete;
  ContentAssembler& operator=(const ContentAssembler&) = delete;

  // Version 8: the number the next file gets in the pipeline (its file
  // count); version 7: -1.
  int32_t file_index() const;

  // Stores the text the next parse_file uses instead of reading the file:
  // all of its bytes with their code page, and its selection, cursor and
  // character length. An empty text means "read the file". A copy that
  // cannot be made leaves no prepared text and a memory error on the
  // assembler.
  void set_file_info(const String& text);
  bool has_prepared_text() const { return !prepared_.is_empty(); }

  // write_guide on the build's text stream, then "<body>" when with_body.
  // True.
  bool write_head(bool with_body);
  // "<html><head><guide>", the build's guide text parsed and written by the
  // builder, "</guide></head>".
  void write_guide(RawFile& stream);

  // One content file. builder_option_1 and builder_option_2 go to
  // HtmlParser::parse_to_stream; unused is not read; parser_option is
  // stored in the builder before anything else; page_break appends
  // "<qlv:pagebreak/>" (while the builder's page-break flag is set) even
  // when the file failed, but not when it could not be read. code_page -1:
  // detected.
  [[nodiscard]] bool parse_file(const String& path, int32_t code_page, bool builder_option_1,
                                bool builder_option_2, bool unused, bool page_break,
                                int32_t parser_option);
  // A version-8 file through the pipeline into the build's text stream,
  // with the prepared style parser when one is ready.
  [[nodiscard]] bool parse_version8(const String& path, const String& text);
  // Version 7: a text held in memory (converted to code_page unless -1;
  // error 21015 when it cannot be), announced without a message.
  [[nodiscard]] bool parse_text_file(const String& path, const String& text, bool page_break,
                                     int32_t code_page);
  // The generated page around one image; error 3005 and nothing written or
  // announced when no regular file is at image_path. The page is made in
  // code page 1252 and converted to code_page unless it is -1 (1252: with
  // "&#N;" for what that code page lacks; others: error 21015 when they
  // cannot hold it). progress, when given, is marked running at the start
  // and complete at the end.
  [[nodiscard]] bool add_image_page(const String& image_path, int32_t code_page, bool page_break,
                                    ProgressTask* progress);
  // The first file of a version-7 text: read, the guide head written when
  // with_guide, then the body start tag (f_write_body_content, 19001 when
  // the text has no body).
  [[nodiscard]] bool parse_head_file(const String& path, int32_t code_page, bool with_guide);
  // Info 1003 with the path's file name (none for an empty path), the
  // build's file count + 1, and the build's record of the next source file.
  void announce_file(const String& path);

  // Whether a file whose builder ended with this error code counts as
  // parsed: no error, or a markup error 3000 to 3014.
  static bool counts_as_parsed(EErrorCode code) {
    return code == 0 || (code >= kFirstMarkupError && code <= kLastMarkupError);
  }

  // Version 8, after the last file: anchors the cutter still holds go to
  // the end of the book's last fragment, so that links to them resolve.
  // Nothing in version 7; calling it twice does no harm.
  void finish_links();

  // ---- State for the parse threads, tools and tests ----
  HtmlParser& html_parser() { return *html_parser_; }
  ContentPipeline& pipeline() { return *pipeline_; }
  TavoGen& generator() { return *generator_; }
  bool is_version8() const { return version8_; }

 private:
  // The style parser a version-8 file is cut with: the builder's prepared
  // one when it is ready, else none.
  CSSParser* ready_style_parser() const;
  // The file's text from the prepared text (taken, with its kind from the
  // path) or from disk; false when neither gives one.
  [[nodiscard]] bool take_text(const String& path, int32_t code_page, String& text);
  // Appends "<qlv:pagebreak/>" to the build's text stream.
  void write_page_break();
  // True when no allocation was refused on this thread since the count
  // was refused_before; else a memory error on the assembler.
  [[nodiscard]] bool memory_kept(long refused_before);
  // True when the builder ended with no error or a markup error.
  bool builder_succeeded() const { return counts_as_parsed(html_parser_error()); }
  int32_t html_parser_error() const;
  // Appends text's bytes to the build's text stream; false when short.
  [[nodiscard]] bool append_bytes(const String& text);

  // Fields in the documented order.
  std::unique_ptr<HtmlParser> html_parser_;
  TavoGen* generator_;
  String prepared_;
  bool version8_;
  bool load_flag_a_;
  bool load_flag_b_;
  int32_t fragmentation_mode_;
  uint32_t max_fragment_size_;
  std::unique_ptr<ContentPipeline> pipeline_;
};
