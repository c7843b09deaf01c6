// IndexFormat: the display text of the entries of one index. An entry whose
// tag 5 holds a pool reference names a label template (FormatLabel.h); the
// template is compiled once per pool reference and applied to the entry's
// columns. Entries without a template show their key with its homograph
// mark (pseudo-column 139).
//
// Ownership: the indexes are borrowed (the embedded forms take a reference)
// and must outlive the format. Thread safety: one thread at a time; the
// format moves the index's current data record.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Outcome.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/FormatLabel.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/RecordSetFieldBase.h"

class DictionarySearch;
class EmbeddedIndex;
class IndexEntryControl;

class IndexFormat {
 public:
  // Output capacity of one display text.
  static constexpr uint32_t kOutputSize = 256;

  // index: the table shown; column_index: the naming table that describes
  // its columns; dictionary: resolves cross-link columns (may be null).
  IndexFormat(const Index* index, const Index* column_index, DictionarySearch* dictionary);
  IndexFormat(EmbeddedIndex* index, EmbeddedIndex* column_index);
  ~IndexFormat();
  IndexFormat(const IndexFormat&) = delete;
  IndexFormat& operator=(const IndexFormat&) = delete;

  // Selects the entry and compiles its template when it is not the cached
  // one; fails when the entry cannot be selected, the template cannot be
  // read, or it does not compile. An entry without a template succeeds.
  Outcome compile(const IndexState& state, const StrDescriptor& switch_column);
  // The display text of the entry: the applied template, the key with its
  // homograph mark when the entry has none (empty when the key cannot be
  // read), or "error:incorrect identifier" when compiling fails.
  void get_formatted_entry_text(StrDescriptor& out, const IndexState& state,
                                const StrDescriptor& switch_column);
  // The key of the entry without its indentation (pseudo-column 138).
  void get_entry_text(StrDescriptor& out, const IndexState& state);
  // Forgets the entry, the output and the compiled template.
  void empty();

 private:
  uint8_t output_[kOutputSize] = {};
  uint32_t used_ = 0;
  RecordSetFieldBase field_;
  std::unique_ptr<IndexEntryControl> control_;
  FormatLabelForIndex label_;
  StrDescriptor name_;
  uint32_t template_ref_ = 0xFFFFFFFFu;
  int compile_result_ = FormatLabel::kCompileOk;
  bool has_template_ = false;
};
