// What the server notes of each page's markup while serving it: the element
// ids (which page-specific stylesheet rules a page needs) and the picture
// addresses of its img elements (what the image pre-decoder queues). Both
// lists keep the order of appearance without consecutive repeats.
#pragma once

#include <string>
#include <vector>

struct FixedPageData {
  std::vector<std::string> ids;
  std::vector<std::string> images;
};

// Ids: white space, id="...", case ignored. Pictures: an img element whose
// src is "brevel:" "embed" or "flow" ":" and four word characters, up to
// the closing quote (the rest of the address, such as "?mime=", dropped).
FixedPageData fixedPageData_extract(const char* markup);
