// The book parser interface (EBookParser, a TagDescriber) and the
// server-page environment that in-memory books read from. The markup
// parser of version-7 book text is HTMLEBookParser (HTMLEBookParser.h).
//
// Entity kinds: 0 none or end of text (or out of memory), 1 text, 2 tag,
// 3 space, 4 nothing to report (ask again), 5 text that stands apart,
// 6 CDATA section.
//
// Ownership: a parser does not own its book; the book outlives it.
// Thread safety: none; one parser per thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookEnumerator.h"
#include "TavoFormat/LinkObj.h"
#include "TavoFormat/TagDescriber.h"

class EBookBase;
class QLVStream;

enum EEntityKind : int32_t {
  ENTITY_NONE = 0,
  ENTITY_TEXT = 1,
  ENTITY_TAG = 2,
  ENTITY_SPACE = 3,
  ENTITY_ASK_AGAIN = 4,
  ENTITY_TEXT_ALT = 5,
  ENTITY_CDATA = 6,
};

// The abstract book parser: the tag-describer view of the current tag
// (TagDescriber) followed by the parser operations.
class EBookParser : public TagDescriber {
 public:
  ~EBookParser() override;

  // Resets the state and places the parser at position.
  [[nodiscard]] virtual bool init(int32_t position, bool read_first) = 0;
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
  [[nodiscard]] virtual bool save_state(QLVStream& stream) = 0;
  [[nodiscard]] virtual bool load_state(QLVStream& stream) = 0;
};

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
