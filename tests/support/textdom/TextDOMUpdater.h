// A DOM updater over a plain text copy of the document, for tools and
// tests that check what a fragment loader writes: each insertion is placed
// in the text where the viewer's engine would place its nodes, each range
// removal takes the piece's bytes (and the pieces inside them) out again,
// and every call is recorded as a line ("insert ID TYPE XPATH LENGTH",
// "remove ID").
//
// Placement, as the engine's updater does it: "/" replaces the whole text;
// a target is the first element whose start tag carries the attribute the
// XPath "//*[@NAME='VALUE']" names; pieces at one target are ordered by
// their position: before the first with a position not below the new one,
// else after the last, else at the start of the element's content (inside)
// or right after the element (beside). An element ends at its end tag, or
// where an end tag closes an element around it, or at the end of the text.
//
// Optionally every call is also passed to an inner updater (owned), whose
// ranges the returned ranges wrap, so that one loader fills both.
// Ownership: ranges point into the TextDocument, which must outlive them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VLX/ReaderInternal/IDOMUpdater.h"

namespace textdom {

struct Piece {
  int64_t id = 0;
  size_t offset = 0;
  size_t length = 0;
  bool alive = false;
  std::string target;  // type and XPath
};

struct TextDocument {
  std::string text;
  std::string log;  // one line per call
  std::vector<Piece> pieces;
  // target -> position -> piece index
  std::map<std::string, std::map<int64_t, size_t>> entries;

  // Takes the piece's bytes out; false when it is no longer there.
  bool remove(size_t index);
};

class TextDOMUpdater : public VLX::ReaderInternal::IDOMUpdater {
 public:
  explicit TextDOMUpdater(TextDocument& document, VLX::ReaderInternal::IDOMUpdater* inner = nullptr)
      : document_(document), inner_(inner) {}
  VLX::ReaderInternal::IDOMRange* insertHTMLContent(const char* html, unsigned long length,
                                                    const char* xpath, EInsertionType type,
                                                    int64_t position) override;

 private:
  TextDocument& document_;
  std::unique_ptr<VLX::ReaderInternal::IDOMUpdater> inner_;
};

// Where the element whose start tag carries NAME='VALUE' begins its
// content and ends, in text; false when there is no such element (or it
// can hold no content and inside is asked).
bool locateElement(const std::string& text, const std::string& xpath, size_t& contentStart,
                   size_t& end, bool& empty);

}  // namespace textdom
