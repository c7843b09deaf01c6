// Page-image fixtures of bookview render: a stream of binary PPM images
// (P6, maxval 255), one per page, standing for what a viewer renders at
// the content size. Header comments describe the page:
//   # cover                 the book's cover, composed centred
//   # properties P1 P2 ...  the page's skeleton page properties; a file in
//                           which any page has them is a fixed-layout book
#pragma once

#include <string>
#include <vector>

namespace bookview {

struct FixturePageImage {
  int width = 0;
  int height = 0;
  bool cover = false;
  std::vector<std::string> properties;
  std::vector<unsigned char> rgb;  // width × height × 3, rows top to bottom
};

// False, with the reason, for a stream that is not such a sequence of PPM
// images (sizes checked against the bytes before anything is allocated).
bool readPageFixture(const std::vector<unsigned char>& bytes, std::vector<FixturePageImage>& pages,
                     std::string& error);

}  // namespace bookview
