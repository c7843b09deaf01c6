// A small streaming XML parser: takes UTF-8 bytes in chunks of any size and
// reports start tags with their attributes, end tags and character data to
// a content handler. Driven by the table-driven lexer over the XML
// automaton (_CXMLLLexerinit).
//
// What it reads: elements, attributes in double or single quotes, the
// references "&#N;", "&#xH;" and "&amp;" "&lt;" "&gt;" "&apos;" "&quot;"
// (names in any case), CDATA sections and comments. Processing
// instructions and declarations are skipped up to their first ">". There
// is no DTD: other entity names are errors. Character data is one event per
// run of text between two tags, white space kept as it stands.
//
// Lifecycle: idle after construction and after Close; Initialize starts a
// document, Write feeds it, Close (or Abort) ends it. The same parser can
// parse another document after a new Initialize. An error is kept until the
// next Initialize; after one, Write refuses further chunks.
//
// Failure: get_parse_error gives 0 or one of the EParseError codes.
// Thread safety: a parser and its handler are used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "Foundation/VexelLexer.h"
#include "Unicode/CodePages.h"

// A sink of bytes.
class IDataOutputStream {
 public:
  virtual ~IDataOutputStream() = default;
  // Prepares for a stream of about expected_size bytes; false on failure.
  [[nodiscard]] virtual bool Initialize(uint32_t expected_size) = 0;
  // Takes length bytes; the number of bytes accepted.
  virtual uint32_t Write(const unsigned char* bytes, uint32_t length) = 0;
  // Ends the stream; true on success.
  [[nodiscard]] virtual bool Close() = 0;
  // Gives up the stream with a failure code.
  virtual void Abort(int32_t code) = 0;
};

// The tokens of the start tag being reported: entry 0 is the element name,
// then attribute names and values alternate (1 and 2, 3 and 4, ...). A last
// attribute written without a value has no value entry. A view on the
// parser's storage, valid during the start_element call only.
class SAXAttributes {
 public:
  SAXAttributes(const CombStorage<StrDescriptor>& tokens, uint32_t count)
      : tokens_(tokens), count_(count) {}
  // Number of entries, the element name included.
  uint32_t get_length() const { return count_; }
  // Entry i (i below get_length()).
  const StrDescriptor& get(uint32_t i) const { return tokens_[i]; }
  // Attributes (names), a name without value included.
  uint32_t get_attribute_count() const { return count_ / 2; }
  const StrDescriptor& get_name(uint32_t k) const { return tokens_[1 + 2 * k]; }
  // The value of attribute k; empty when it was written without one.
  StrDescriptor get_value(uint32_t k) const;

 private:
  const CombStorage<StrDescriptor>& tokens_;
  uint32_t count_;
};

// Receives the events of a parse. Every operation returns true to go on and
// false to refuse (the parse then fails with error 9). Names and text are
// UTF-8.
class ISAXContentHandler {
 public:
  virtual ~ISAXContentHandler() = default;
  virtual bool start_document() = 0;
  // error: the parse failed.
  virtual bool end_document(bool error) = 0;
  virtual bool start_element(const StrDescriptor& name, const SAXAttributes& attributes) = 0;
  virtual bool end_element(const StrDescriptor& name) = 0;
  virtual bool characters(const StrDescriptor& text) = 0;
};

class SAXParser : public IDataOutputStream {
 public:
  enum EParseError : int32_t {
    kNoError = 0,
    kErrorMemory = 1,          // memory ran out
    kErrorUtf8 = 2,            // broken UTF-8 at a chunk boundary or left at Close
    kErrorBadTagText = 3,      // characters in a tag that form no token
    kErrorUnexpectedName = 4,  // a name where none is expected
    kErrorUnexpectedEquals = 5,
    kErrorUnexpectedQuote = 6,
    kErrorBadReference = 7,  // a bad character or entity reference
    kErrorUnfinished = 8,    // the document ends inside a construct
    kErrorRefused = 9,       // the handler refused an event, or Abort
  };

  // handler: not owned; must outlive the parse.
  explicit SAXParser(ISAXContentHandler& handler);

  // Resets everything and calls start_document. The size is not used. True
  // when no error is set.
  [[nodiscard]] bool Initialize(uint32_t expected_size) override;
  // Parses a chunk: length when it was taken, 0 when parsing failed, for an
  // empty chunk, after an earlier error or without Initialize.
  uint32_t Write(const unsigned char* bytes, uint32_t length) override;
  // Ends the document and calls end_document; true for a good document.
  [[nodiscard]] bool Close() override;
  // Sets error 9 (the code is not kept) and closes.
  void Abort(int32_t code) override;

  int32_t get_parse_error() const { return parse_error_; }

 private:
  enum EState : int32_t {
    kContent = 0,
    kSkipping = 1,  // up to the next ">"
    kTagName = 2,
    kAttribute = 3,
    kEquals = 4,
    kValue = 5,
    kCData = 6,
    kIdle = 7,
  };

  bool take_pending(const unsigned char*& bytes, uint32_t& length, StrDescriptor& head);
  bool lex(const StrDescriptor& buffer);
  bool finish_token(const StrDescriptor& buffer, uint32_t start, uint32_t end);
  bool run_action(uint16_t code);
  bool on_name();
  bool on_tag_end(bool empty);
  bool on_reference();
  bool on_cdata_end();
  bool deliver_characters();
  bool add_part(const StrDescriptor& buffer, uint32_t start, uint32_t end);
  // Joins parts [from, count) into one part at from.
  bool join_parts(uint32_t from);
  // Parts from `from` on are dropped; their slots keep a chunk buffer.
  void drop_parts(uint32_t from);
  // Drops every part and lets go of every chunk buffer.
  void release_parts();
  bool fail(int32_t code);
  void reset_token();

  ISAXContentHandler& handler_;
  // Bytes of a UTF-8 sequence cut by the end of the last chunk.
  unsigned char pending_[6] = {};
  uint32_t pending_count_ = 0;
  MbcsLeadByte lead_bytes_;
  VexelLexer lexer_;
  EState state_ = kIdle;
  bool end_tag_ = false;
  // Slices of the chunk buffers, parts_[0, count_). Invariant: tokens_ <=
  // mark_ <= count_; slots from count_ on are empty (they may still hold a
  // chunk buffer until the parse ends).
  // [0, tokens_) are the tokens of the tag being read; [tokens_, mark_) are
  // final parts (character data or the value being read); parts after the
  // mark belong to the lexeme not yet finished.
  CombStorage<StrDescriptor> parts_{4};
  uint32_t count_ = 0;
  uint32_t mark_ = 0;
  uint32_t tokens_ = 0;
  int32_t parse_error_ = kNoError;
};
