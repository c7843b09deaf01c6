// The book parser interface (EBookParser, a TagDescriber), the markup
// parser of version-7 book text (HTMLEBookParser), link objects and the
// server-page environment that in-memory books read from.
//
// HTMLEBookParser here is the minimal one the book classes need until the
// full book markup parser lands: it splits a flow into text, space and tag
// entities, knows the tag and attribute names the book classes look for
// (ETagNameCode; other names give kUnknownCode) and reads attribute values
// as text or decimal numbers. It keeps no scope and saves no state.
//
// Entity kinds: 0 none or end of text, 1 text, 2 tag, 3 space.
//
// Ownership: a parser does not own its book; the book outlives it.
// Thread safety: none; one parser per thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookEnumerator.h"
#include "TavoFormat/TagDescriber.h"

class EBookBase;
class QLVStream;

enum EEntityKind : int32_t {
  ENTITY_NONE = 0,
  ENTITY_TEXT = 1,
  ENTITY_TAG = 2,
  ENTITY_SPACE = 3,
  ENTITY_TEXT_ALT = 5,
};

// Reference-counted link target. Kinds: 1 link text, 3 text position,
// 4 link text of the second link attribute.
class LinkObj {
 public:
  LinkObj() = default;
  ~LinkObj();
  LinkObj(const LinkObj&) = delete;
  LinkObj& operator=(const LinkObj&) = delete;

  // One use less; deletes the object at 0.
  void release();

  int32_t use_count = 1;
  int32_t kind = 0;
  int32_t position = -1;     // kind 3
  StrDescriptor texts[3];    // texts[0]: the target text
  uint8_t* bytes = nullptr;  // f_alloc'd byte buffer, freed by the destructor
};

// The abstract book parser: the tag-describer view of the current tag
// (TagDescriber) followed by the parser operations.
class EBookParser : public TagDescriber {
 public:
  ~EBookParser() override;

  // Resets the state and places the parser at position.
  virtual bool init(int32_t position, bool read_first) = 0;
  virtual void set_position(int32_t position) = 0;
  virtual void tweak_position(int32_t position);
  virtual void attach(EBookBase* book, uint32_t flow) = 0;
  virtual void refresh_scope() = 0;
  virtual int32_t get_next_entity() = 0;
  virtual int32_t get_cur_entity() = 0;
  virtual const StrDescriptor& get_text() = 0;
  // When the current entity is a start tag (not closing, not empty),
  // reads up to and including its matching end tag; 0 when the flow ends
  // first, else 1.
  virtual int32_t junk_tag_content();
  virtual EBookBase* get_book() = 0;
  virtual uint32_t get_flow() = 0;
  virtual bool save_state(QLVStream& stream) = 0;
  virtual bool load_state(QLVStream& stream) = 0;
};

class HTMLEBookParser : public EBookParser {
 public:
  HTMLEBookParser(bool first, bool second);
  ~HTMLEBookParser() override;

  bool get_position(int32_t& position) override;
  uint32_t get_tag(bool& closing, bool& empty) override;
  uint32_t attributes_count() override { return attributes_.get_count(); }
  const STagAttribute* get_attribute(uint32_t index) override;
  bool init(int32_t position, bool read_first) override;
  void set_position(int32_t position) override;
  void attach(EBookBase* book, uint32_t flow) override;
  void refresh_scope() override;
  int32_t get_next_entity() override;
  int32_t get_cur_entity() override { return kind_; }
  const StrDescriptor& get_text() override { return text_; }
  EBookBase* get_book() override { return enumerator_.get_book(); }
  uint32_t get_flow() override { return enumerator_.get_flow(); }
  bool save_state(QLVStream& stream) override;
  bool load_state(QLVStream& stream) override;

  // True after construction; set by the document layer for old books.
  bool legacy_version = true;

 private:
  // Reads bytes from next_ on; -1 at the end of the flow.
  int32_t peek();
  void advance();
  void read_tag();
  bool skip_markup_declaration();
  void parse_tag_text(const StrDescriptor& tag);

  EBookEnumerator enumerator_;
  const EBookEnumerator::SBuffer* buffer_ = nullptr;
  uint32_t offset_ = 0;  // byte offset in buffer_ of next_
  int32_t next_ = 0;     // flow position of the next byte
  int32_t entity_ = 0;   // position of the current entity
  int32_t kind_ = ENTITY_NONE;
  uint32_t tag_ = kUnknownCode;
  bool closing_ = false;
  bool empty_ = false;
  StrDescriptor text_;
  CombStorage<STagAttribute> attributes_;
};

// The link object of the describer's current tag (FILEPOS: kind 3 at that
// position; else HREF: kind 1 with that text), or none.
void f_compute_new_link_object(TagDescriber& parser, LinkObj*& link);

// A server page being run; produces the text of an in-memory book.
class IQLVAspEnvironment {
 public:
  virtual ~IQLVAspEnvironment();
  // Runs further; complete is set when the page has finished. True when
  // the page has finished.
  virtual bool continue_asp(bool& complete) = 0;
  // True when the page names a frameset anchor (its name in name).
  virtual bool uses_frameset(StrDescriptor& name) = 0;
  // The response texts produced so far (owned by the environment).
  virtual CombStorage<StrDescriptor>& get_response_text() = 0;
};
