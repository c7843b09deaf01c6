// FormatLabel: compiles a label format (a short template that says how an
// index entry is shown in lists) into a list of elements;
// FormatLabelForIndex resolves the template's identifiers against the
// columns of an index and produces the text of an entry.
//
// Template language (bytes, read as single-byte characters):
//   identifier   a letter or "_", then letters, digits and "_": a column;
//                "orth" is the entry's own key
//   literal      every run that does not start an identifier; a letter is
//                literal only inside single quotes; two quotes in a row stand
//                for one quote, inside or outside quotes
//   separator    "|" right after an identifier starts the separator text of
//                that column, up to the next "|" (quotes as above): the column
//                shows all its values joined by it (the key only one);
//                without it a column shows its first value
// A space between an identifier and "|" is accepted with a warning: the bar
// is then literal text.
//
// Ownership: the label owns its text buffer; elements point into it.
// Thread safety: one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Outcome.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/KeyIndexHolder.h"

class DictionarySearch;
class EmbeddedIndex;
class Index;
class RecordSetFieldBase;

class FormatLabel {
 public:
  enum EElementKind : int32_t { ELEMENT_LITERAL = 1, ELEMENT_COLUMN = 2, ELEMENT_SEPARATOR = 3 };
  // compile results.
  static constexpr int kCompileOk = 0;
  static constexpr int kCompileError = 1;
  static constexpr int kCompileWarning = 2;  // a space before a separator bar

  struct SFormatElem {
    int32_t kind = 0;
    SColumnId column;               // zeroes for literal text
    const uint8_t* text = nullptr;  // literal or separator text, or the identifier
    uint32_t length = 0;
    int32_t partner = -1;  // switch partner (element number), -1 none
  };

  FormatLabel() = default;
  virtual ~FormatLabel();
  FormatLabel(const FormatLabel&) = delete;
  FormatLabel& operator=(const FormatLabel&) = delete;

  // Compiles a template; with build false only the syntax is examined
  // (nothing resolved, no element stored). switch_name names a column to
  // show in place of the first column (and the first in its place).
  // Returns kCompileOk, kCompileError or kCompileWarning.
  [[nodiscard]] int compile(const uint8_t* text, uint32_t length, uint32_t object_id,
                            const StrDescriptor& context, const uint8_t* switch_name,
                            uint32_t switch_length, bool build);
  // The syntax check of a template.
  [[nodiscard]] static int check_syntax(const StrDescriptor& text);

  // Drops the compiled template and makes room for a template of length
  // bytes; false when out of memory.
  [[nodiscard]] bool set_format(uint32_t length);
  // Frees the text buffer and forgets the elements.
  void empty();

  uint32_t element_count() const { return elements_.get_count(); }
  const SFormatElem& element(uint32_t i) const { return elements_[i]; }

  // Resolves an identifier to a column; fails when no column has that name.
  virtual Outcome get_id(uint32_t object_id, const StrDescriptor& context,
                         const uint8_t* identifier, uint32_t length, SColumnId& out) = 0;

  // Appends piece one byte at a time while length + used stays below
  // capacity (so a piece near the end is cut short or left out).
  static void m_format_strcat(const uint8_t* piece, uint32_t length, uint8_t* out, uint32_t& used,
                              uint32_t capacity);
  // 0 equal, 1 a greater, 2 a smaller (a shorter equal prefix is smaller).
  static int m_format_strcmp(const uint8_t* a, uint32_t a_length, const uint8_t* b,
                             uint32_t b_length);
  static bool m_format_isal(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  static bool m_format_isalnum(uint8_t c) { return m_format_isal(c) || (c >= '0' && c <= '9'); }

 protected:
  // Readers over the template being compiled; each appends the unescaped
  // text to the buffer and gives it. False on failure.
  [[nodiscard]] bool read_identifier(const uint8_t*& text, uint32_t& length);
  [[nodiscard]] bool read_string(bool separator, const uint8_t*& text, uint32_t& length);
  [[nodiscard]] bool read_separator(const uint8_t*& text, uint32_t& length);
  // Pairs the first column with the last column equal to the named one;
  // fails when the name does not resolve.
  Outcome switch_column(uint32_t object_id, const StrDescriptor& context, const uint8_t* name,
                        uint32_t length);
  void add_element(int32_t kind, const SColumnId& column, const uint8_t* text, uint32_t length);

  uint8_t* buffer_ = nullptr;  // f_alloc, capacity_ bytes
  uint32_t used_ = 0;
  uint32_t capacity_ = 0;
  CombStorage<SFormatElem> elements_;
  // The template being compiled.
  const uint8_t* template_ = nullptr;
  uint32_t template_length_ = 0;
  uint32_t position_ = 0;
};

class FormatLabelForIndex : public FormatLabel {
 public:
  // column_index: the naming table that describes the columns (borrowed);
  // embedded_column_index: the same as an embedded index (a reference is
  // taken), through which cross-link key tables are found; dictionary: the
  // dictionary search that resolves cross-link columns otherwise.
  FormatLabelForIndex(Index* column_index, EmbeddedIndex* embedded_column_index,
                      DictionarySearch* dictionary);
  ~FormatLabelForIndex() override;

  Outcome get_id(uint32_t object_id, const StrDescriptor& context, const uint8_t* identifier,
                 uint32_t length, SColumnId& out) override;
  // Appends the formatted entry of the field's entry; returns the bytes
  // appended.
  uint32_t apply_format(uint8_t* out, uint32_t& used, uint32_t capacity,
                        const RecordSetFieldBase& field);
  KeyIndexHolder& holder() { return holder_; }

 private:
  void append_column(const SFormatElem& column, const SFormatElem* separator, uint8_t* out,
                     uint32_t& used, uint32_t capacity, const RecordSetFieldBase& field);

  KeyIndexHolder holder_;
  EmbeddedIndex* embedded_ = nullptr;  // one reference held
  Index* column_index_ = nullptr;
  DictionarySearch* dictionary_ = nullptr;
};
