// Where each UTF-16 unit of a parsed text came from in its markup.
//
// The tree builder knows the source bytes a text node was built from and the
// text it became; this pairs them up: character references, CR LF pairs and
// UTF-8 sequences take several bytes for one character, and markup the tree
// builder ignored in between (a stray end tag, a NUL) belongs to the unit
// before it.
#pragma once

#include <string_view>
#include <vector>

namespace WebCore {

struct SourceSpan {
  int offset = 0;  // from the start of the source bytes
  int length = 0;
};

// Fills spans with one span per unit of text, ascending and without gaps
// between the first and the last. Returns false, with spans empty, when the
// text does not come from source in any way the tokenizer reads it.
bool alignTextSource(std::string_view source, std::u16string_view text,
                     std::vector<SourceSpan>& spans);

}  // namespace WebCore
