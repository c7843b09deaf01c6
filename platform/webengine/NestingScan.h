// A quick scan of markup for how deep its elements nest, before the tree
// builder sees it: the tree builder checks the open elements at every tag,
// so its work grows with the square of the nesting, and hostile markup of a
// few megabytes could keep it busy for hours.
#pragma once

#include <string_view>

namespace WebCore {

// Whether the elements of markup stay within limit open elements, as a
// tokenizer-like scan counts them: start tags open (void elements and
// self-closed foreign ones excepted), end tags close up to the nearest open
// element of their name, and the tags that close their open namesakes (p,
// li, td, ...) do so. Raw-text elements, comments and attributes are
// skipped as the tokenizer skips them.
bool markupNestsWithin(std::string_view markup, size_t limit);

}  // namespace WebCore
