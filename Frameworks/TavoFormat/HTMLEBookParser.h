// HTMLEBookParser: the markup parser of version-7 book text. It hands its
// reader one entity at a time (text, white space, a tag with attributes, a
// CDATA section) and repairs loose markup as it goes, with the tag flag and
// class tables of HTMLTagInfo.h: it closes elements that the markup leaves
// open (pending end tags) and drops tags that may not stand where they are.
//
// Entity kinds (get_next_entity): 0 end of the text or out of memory,
// 1 text (also a script element's content), 2 tag, 3 white space, 4
// nothing to report (ask again), 5 text that stands apart, 6 CDATA.
//
// States: the lexer starts each entity in its text state, in raw state
// inside a script element, or in tag-name state right after a script's
// text. A tag under way goes name -> attributes -> (name "=" value)* ->
// ">" or "/>"; malformed markup sends the lexer to skip up to ">" and the
// tag is dropped or, after an attribute name without "=", reported with the
// attributes read so far. Words and references followed by "&" or a
// combining mark are joined into one text (at most five pieces).
//
// Invariants: pending end tags are reported before anything else; a
// deferred tag (the one that caused them) follows them; the open-tag stack
// changes only when a tag is reported (with the maintain-stack option).
//
// Saved state (save_state / load_state), big-endian:
//   offset       size  meaning
//   0            4     flow position to read on from: the lexer's, or while
//                      a tag waits behind pending end tags the position
//                      before it (it is read again)
//   4            4     N, number of open-tag stack entries
//   8            4     Q, number of pending end tags not yet reported
//   12           N     open tag codes, bottom first, one byte each
//   12 + N       Q     pending end-tag codes, next first, one byte each
//   12 + N + Q   0-3   zero bytes up to a multiple of 4
//   then         4     only when Q > 0: the flow position of the pending
//                      end tags
// A loaded parser whose top open tag is script goes on in raw mode.
//
// Failure: out of memory while reading lexemes, or while the open-tag stack
// or the pending queue grows, ends the stream (kind 0); out of memory while
// building an attribute value drops that attribute. Malformed markup never
// fails.
//
// Ownership: the book is not owned and must outlive the parser. Texts and
// attribute values stay valid until the next entity is read.
// Thread safety: none; one parser per thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookParser.h"
#include "TavoFormat/HTMLEBookLexer.h"

class QLVStream;

class HTMLEBookParser : public EBookParser {
 public:
  // Longest text lexeme, in characters.
  static constexpr int32_t kTextLexemeLimit = 30;
  // Longest run of joined text pieces.
  static constexpr uint32_t kMaxJoins = 5;
  // Bytes of a saved state without stack, queue and pending position.
  static constexpr uint32_t kStateHeaderBytes = 12;

  // maintain_stack: check tags against the open-tag stack and keep it;
  // report_cdata: report CDATA sections (else they are skipped).
  HTMLEBookParser(bool maintain_stack, bool report_cdata);
  ~HTMLEBookParser() override;

  // The position of the next entity: while pending end tags remain, the
  // position saved with them; otherwise the lexer's. Always true.
  bool get_position(int32_t& position) override;
  uint32_t get_tag(bool& closing, bool& empty) override;
  uint32_t attributes_count() override;
  const STagAttribute* get_attribute(uint32_t index) override;

  // Empties the stacks, queue, text and attributes and positions the
  // lexer; at a position other than 0 the stack starts as html, body and,
  // with recover, the lexer resynchronises. False only when that finds no
  // text.
  [[nodiscard]] bool init(int32_t position, bool recover) override;
  void set_position(int32_t position) override;
  // Records the current position as the re-read limit and moves back to
  // position when it lies before it. Until the limit is reached again, tags
  // are reported without stack checks and (but video and audio) closed.
  void tweak_position(int32_t position) override;
  void attach(EBookBase* book, uint32_t flow) override;
  void refresh_scope() override;
  int32_t get_next_entity() override;
  int32_t get_cur_entity() override { return kind_; }
  const StrDescriptor& get_text() override { return text_; }
  const StrDescriptor& get_cdata_content_as_text() { return text_; }
  EBookBase* get_book() override { return lexer_.get_enumerator().get_book(); }
  uint32_t get_flow() override { return lexer_.get_enumerator().get_flow(); }
  // Appends the state record; false when the stream cannot grow.
  [[nodiscard]] bool save_state(QLVStream& stream) override;
  // Reads a state record: false when it is short, its counts exceed the
  // bytes left, or memory runs out.
  [[nodiscard]] bool load_state(QLVStream& stream) override;

  // Reads the XML declaration ("<?xml ...?>") as an xml tag; an xml tag
  // not opened by "<?" is then dropped.
  void try_to_get_xml_encoding(bool flag) { xml_declaration_ = flag; }
  // Books of file format version below 2: a table needs the inline
  // attribute.
  void set_legacy_version(bool legacy) {
    legacy_version = legacy;
    tables_need_inline_ = legacy;
  }
  void set_refuse_nested_tables(bool refuse) { refuse_nested_tables_ = refuse; }
  // Class of the n-th entry from the top of the open-tag stack; -1 when
  // there are not that many.
  int32_t get_stack_tag_group(uint32_t n) const;
  uint32_t get_stack_count() const { return stack_.count; }
  uint32_t get_stack_tag(uint32_t i) const { return stack_.data[i]; }

  // Set by set_legacy_version (read by the document layer's tests).
  bool legacy_version = false;

 private:
  // A growable byte list through f_alloc.
  struct ByteList {
    uint8_t* data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    ~ByteList();
    [[nodiscard]] bool push(uint8_t b);
    [[nodiscard]] bool reserve(uint32_t n);
  };
  enum EPhase : int32_t {
    PHASE_TEXT,        // no tag under way
    PHASE_NAME,        // after "<", "</" or "<?": the tag name comes
    PHASE_ATTRIBUTES,  // inside the tag, no attribute waiting
    PHASE_EQUALS,      // after a known attribute name
    PHASE_VALUE,       // after "="
    PHASE_SKIP_KEEP,   // skipping to ">", the tag is reported
    PHASE_SKIP_DROP,   // skipping to ">", the tag is dropped
  };
  enum ERawMode : int32_t { RAW_NONE, RAW_SCRIPT, RAW_AFTER_SCRIPT };
  enum ECheck : int32_t { CHECK_ACCEPT, CHECK_REFUSE, CHECK_DEFER, CHECK_MEMORY };

  // Reads lexemes until an entity: its kind (4: nothing to report).
  int32_t parse_one_entity();
  int32_t handle_word(bool entity);
  int32_t complete_tag(bool self_closed);
  void skip_tag(bool keep);
  void handle_tag_name();
  void handle_attribute_name();
  // The attribute being read takes the lexeme as its value; run: an
  // unquoted value, whose last "/" before ">" is the tag's "/>".
  void complete_attribute_value(bool interpret, bool strip_quotes, bool run);
  ECheck interpret_tag_stack(int32_t position);
  bool stack_holds(uint32_t code) const;
  bool has_attribute(uint32_t code) const;
  void empty_text_entities();
  void empty_tag_attributes();
  void reject_tag();
  bool handle_combining_chars();
  // The reported tag becomes the last tag and updates the stack.
  int32_t report_tag();

  HTMLEBookLexer lexer_;
  ByteList stack_;
  ByteList queue_;
  uint32_t queue_read_ = 0;
  int32_t queue_position_ = 0;
  // The tag being read (0 none) and its flags.
  uint32_t tag_ = 0;
  bool tag_end_ = false;
  bool tag_empty_ = false;
  bool tag_declaration_ = false;
  bool deferred_ = false;
  // The last value's "/" and the coming ">" close the tag as "/>".
  bool slash_pending_ = false;
  // The tag last reported.
  uint32_t last_tag_ = 0;
  bool last_end_ = false;
  bool last_empty_ = false;
  CombStorage<STagAttribute> attributes_;
  uint32_t attr_count_ = 0;
  StrDescriptor text_;
  int32_t kind_ = ENTITY_NONE;
  EPhase phase_ = PHASE_TEXT;
  ERawMode raw_mode_ = RAW_NONE;
  bool join_append_ = false;
  uint32_t join_count_ = 0;
  int32_t reread_limit_ = 0;
  bool maintain_stack_;
  bool report_cdata_;
  bool xml_declaration_ = false;
  bool refuse_nested_tables_ = true;
  bool tables_need_inline_ = false;
};
