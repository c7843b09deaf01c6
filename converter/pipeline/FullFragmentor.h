// The cutter for ordinary input.
//
// States: outside the body (nodes go to the skeleton as they come), inside
// the body (start tags become pending pieces with an aid, text gathers into
// text pieces that are emitted as fragments once they reach the fragment
// size, end tags close pending elements into text or skeleton elements),
// and inside a keep-whole element (table, ruby: everything is text, never
// cut, no aid).
// Invariants: the skeleton bytes written so far plus the fragments emitted
// so far are the file's text up to the first pending piece; the assembled
// position is the position just after the last piece taken; while in the
// body the skeleton stack holds the body at its bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/pipeline/Fragmentor.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/ImageWeightMap.h"

class MediaCollection;
class TavoGenProvider;

class FullFragmentor : public Fragmentor {
 public:
  // info: asked whether the book is fixed-layout (null: it is not);
  // fragment_size 0 means 8192.
  FullFragmentor(Error& messages, TavoGenProvider* info, IndexCollection* indexes,
                 FragmentWriter& writer, LinkListener& links, uint32_t fragment_size,
                 MediaCollection* media, int32_t image_size_limit);
  ~FullFragmentor() override = default;

  [[nodiscard]] bool on_node(XmlParser& parser, const String& file_path) override;
  void begin_file(int32_t code_page) override;
  void end_file(XmlParser& parser) override;
  void set_max_fragment_size(uint32_t bytes) override;
  void reset() override;

  ImageWeightMap& weights() { return weights_; }
  // The text cut into pieces of at most size bytes, moved off entity
  // references and UTF-8 characters (the long-text rule).
  static std::vector<std::string> split_text(const std::string& text, uint32_t size);

  // br, hr, wbr, qlv:pagebreak or img (ASCII case ignored).
  static bool is_standalone_tag(const std::string& name);
  // The decimal value left-padded with "0" to 10 digits.
  static std::string digits10(int64_t value);

 protected:
  // The selector of a fragment placed now: into the top skeleton element
  // ("P-") or after its last child ("S-").
  std::string selector() const;
  [[nodiscard]] bool take_node(XmlParser& parser, uint32_t node, const String& file_path);
  [[nodiscard]] bool walk_nodes(XmlParser& parser, const String& file_path);
  void take_start_tag(XmlParser& parser, uint32_t node);
  void take_end_tag(XmlParser& parser, uint32_t node);
  void open_element(XmlParser& parser, uint32_t node, const std::string& name, int64_t weight);
  void close_element(const std::string& name, const std::string& markup);
  void take_text(const std::string& text);
  void add_start_piece(const std::string& text, const std::string& aid, const std::string& name,
                       int64_t weight);
  void add_end_piece(const std::string& text, const std::string& name);
  void add_text_piece(const std::string& text, int64_t weight);
  void join_from(uint32_t index);
  void check_size();
  void flush_pieces();
  // Places text, assembled at position, as the next fragment.
  void emit_fragment(int64_t position, std::string&& text);
  std::string piece_text(const FragmentNode& piece) const;
  // Forgets every pending piece and their text.
  void drop_pieces();
  std::string next_aid();
  bool set_aid(XmlParser& parser, uint32_t node, const std::string& aid);
  std::string markup_of(XmlParser& parser, uint32_t node);
  // Appends the node's markup made without the writer to out; false, out
  // unchanged, for a node that needs the writer.
  bool direct_markup(const XmlParser& parser, uint32_t node, std::string& out) const;
  void write_skeleton(const std::string& bytes);

  bool keep_whole_ = false;
  int64_t keep_depth_ = 0;
  std::string keep_name_;
  bool in_body_ = false;
  // The body's start tag closed itself ("<body/>").
  bool body_self_closed_ = false;
  // 64-bit: file numbers times 1000000 stay positive for any file count.
  int64_t aid_counter_ = 0;
  ImageWeightMap weights_;
  // Nodes that a listener added to a step are handed over one by one.
  HTMLStreamParser scratch_;
  // The pending pieces' bytes one after another, in piece order; empty when
  // no piece is pending. Deep nesting joins element after element into one
  // text: keeping it here makes that linear in time and memory.
  std::string pending_;
};
