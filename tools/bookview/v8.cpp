// bookview v8toc, v8words and v8resource: what the version-8 binding reads
// from a version-8 book through its document: the tables of contents as
// the tree iterator walks them, the words as the word iterator steps, and
// resources as the resource selector chooses them. Output is tab-separated
// with \t, \n and \\ escaped and "-" for none. Linking this file also puts
// the version-8 builder into the document factory, so that `open` and the
// other document subcommands read version-8 books.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Foundation/Md5.h"
#include "RunWithUsage.h"
#include "Subcommands.h"
#include "ToolText.h"
#include "VLX/Graphics/IImageBuffer.h"
#include "VLX/Reader/INavigationControl.h"
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"

// Answers three questions about a version-8 book, with one function per subcommand, built on the
// same plan: check the arguments (2 when they are wrong), open the book through openV8 (1 when
// that fails), get an iterator or a buffer from the document, print and return 0. What the
// document hands out is held in a unique_ptr declared after the document's, so it is destroyed
// first. The iterators are cursors: an item is printed before the cursor moves on, and walk leaves
// its cursor at a known place that toc relies on.
const char* const kV8TocUsage =
    "v8toc BOOK [-from POS | -secondary N]   the table of contents depth-first as the tree "
    "iterator walks it (from the entry of POS on, or "
    "secondary table N from its root): node DEPTH INDEX COUNT POSITION CLASS TITLE";
const char* const kV8WordsUsage =
    "v8words BOOK [-from POS] [-back] [-max N]   the words from the first (the last with "
    "-back, the one at POS with -from) stepping forwards (backwards): word START END TEXT";
const char* const kV8ResourceUsage =
    "v8resource BOOK NAME [-nohd]   the resource as the document reads it (-nohd: from the "
    "book, not its containers): resource NAME LENGTH MD5, then image TYPE WIDTH HEIGHT when "
    "it reads as an image";

namespace {

using bookview::escaped;
using VLX::Reader::INavigationIterator;
using VLX::ReaderInternal::BrevelDocumentBuilderWebCore;
using VLX::ReaderInternal::BrevelDocumentWebCore;
using VLX::ReaderInternal::PositionUtils;

// The version-8 slot of the document factory, filled when bookview starts.
const bool installed = (BrevelDocumentBuilderWebCore::install(), true);

long long id(const VLX::Reader::Position& position) {
  return position.getData().getInt64();
}

// Accepts a decimal number with nothing after it. Empty text is refused by the *text test, since
// strtoll would give 0 for it, and errno catches values outside long long. value is overwritten
// even when the result is false.
bool number(const char* text, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return *text && *end == '\0' && errno == 0;
}

// The book's version-8 document; null after a message.
std::unique_ptr<BrevelDocumentWebCore> openV8(const char* subcommand, const char* path) {
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  BrevelDocumentBuilderWebCore builder;
  std::unique_ptr<VLX::Reader::IBrevelDocument> document(builder.createBrevelDocument(path, error));
  // The cast gives null both for a null document and for one of another class, so one test covers
  // both; in the second case the unique_ptr still frees the object.
  auto* v8 = dynamic_cast<BrevelDocumentWebCore*>(document.get());
  if (!v8) {
    std::fprintf(stderr, "bookview %s: %s: not a readable version-8 book (error %d)\n", subcommand,
                 path, static_cast<int>(error));
    return nullptr;
  }
  // v8 points at the same object, so the first owner lets go before the typed pointer takes over;
  // otherwise the document would be freed twice.
  document.release();
  return std::unique_ptr<BrevelDocumentWebCore>(v8);
}

// The current entry and its following siblings, each followed by its
// subtree.
void walk(INavigationIterator& it) {
  for (;;) {
    VLX::Reader::INavigationControlNode& node = it.getItem();
    std::printf("node\t%d\t%u\t%u\t%lld\t%s\t%s\n", node.getDepthLevel(), it.getCurrentIndex(),
                it.getSiblingsCount(), id(node.getPositionId()), escaped(node.getClass()).c_str(),
                escaped(node.getTitle()).c_str());
    // The child walk ends on the last child, so moveToParent is needed to stand on this entry
    // again before its next sibling is looked for. In the same way this call returns with the
    // cursor on the last entry of its own level.
    if (it.moveToFirstChild()) {
      walk(it);
      it.moveToParent();
    }
    if (!it.moveToNextSibling()) return;
  }
}

int toc(int argc, char** argv) {
  if (argc != 2 && argc != 4) return 2;
  long long value = 0;
  const bool from = argc == 4 && !std::strcmp(argv[2], "-from");
  const bool secondary = argc == 4 && !std::strcmp(argv[2], "-secondary");
  if (argc == 4 && ((!from && !secondary) || !number(argv[3], value))) return 2;
  std::unique_ptr<BrevelDocumentWebCore> document = openV8("v8toc", argv[1]);
  if (!document) return 1;
  std::unique_ptr<VLX::Reader::INavigationControl> control(document->createNavigationControl());
  if (!control) {
    std::fprintf(stderr, "bookview v8toc: %s: no table of contents\n", argv[1]);
    return 1;
  }
  std::unique_ptr<INavigationIterator> it(
      from        ? control->createTocIteratorFromPositionId(PositionUtils::createPosition(value))
      : secondary ? control->createSecondaryTableIterator(static_cast<unsigned>(value))
                  : control->createTocIterator());
  if (!it) {
    std::fprintf(stderr, "bookview v8toc: %s: no iterator\n", argv[1]);
    return 1;
  }
  // Take Part 1 (Ch 1, Ch 2) and Part 2 (Ch 3) with -from at Ch 2: this call prints Ch 2, then the
  // loop below climbs to Part 1, steps to Part 2 and prints Part 2 and Ch 3. Without -from the
  // loop is skipped.
  walk(*it);
  // From a position the walk goes on through the rest of the table: the
  // following siblings of each ancestor, with their subtrees.
  while (from && it->moveToParent())
    if (it->moveToNextSibling()) walk(*it);
  return 0;
}

int words(int argc, char** argv) {
  if (argc < 2) return 2;
  // -1 means not given, here and for max. The option checks refuse negative numbers, so it cannot
  // clash with a value from the command line.
  long long from = -1;
  long long max = -1;
  bool back = false;
  // An option whose number is missing, malformed or negative matches no branch and ends in the
  // usage error. The ++i in the branches steps over the number just read.
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-back"))
      back = true;
    else if (!std::strcmp(argv[i], "-from") && i + 1 < argc && number(argv[i + 1], from) &&
             from >= 0)
      ++i;
    else if (!std::strcmp(argv[i], "-max") && i + 1 < argc && number(argv[i + 1], max) && max >= 0)
      ++i;
    else
      return 2;
  }
  std::unique_ptr<BrevelDocumentWebCore> document = openV8("v8words", argv[1]);
  if (!document) return 1;
  std::unique_ptr<VLX::Reader::IWordIterator> it(
      document->createWordIterator(VLX::Reader::kInvalidPositionId));
  if (!it) {
    std::fprintf(stderr, "bookview v8words: %s: no word iterator\n", argv[1]);
    return 1;
  }
  // -from decides the starting word even when -back is given too; -back then still sets the
  // direction of the steps.
  if (from >= 0)
    it->gotoPositionId(PositionUtils::createPosition(from));
  else if (back)
    it->last();
  else
    it->first();
  // Stops when the iterator has no word left or after max words; -max 0 prints nothing and still
  // succeeds.
  for (long long n = 0; !it->isNull() && (max < 0 || n < max); ++n) {
    const VLX::Reader::IWord& word = it->getItem();
    std::printf("word\t%lld\t%lld\t%s\n", id(word.getId()), id(word.getEndId()),
                escaped(word.getText()).c_str());
    if (back)
      it->previous();
    else
      it->next();
  }
  return 0;
}

int resource(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && !std::strcmp(argv[3], "-nohd"))) return 2;
  std::unique_ptr<BrevelDocumentWebCore> document = openV8("v8resource", argv[1]);
  if (!document) return 1;
  // Has to be set before createResource, or the read below would still follow the selector's
  // default preference.
  if (argc == 4) document->getResourceSelector().setPreferContainer(false);
  std::unique_ptr<ZTM::Foundation::IBuffer> bytes(document->createResource(argv[2]));
  if (!bytes) {
    std::fprintf(stderr, "bookview v8resource: %s: no resource %s\n", argv[1], argv[2]);
    return 1;
  }
  uint8_t digest[Md5::kDigestSize];
  // One longer than the digest text and zeroed, so the string is terminated after the kHexSize
  // digits.
  char hex[Md5::kHexSize + 1] = {};
  Md5::digest(bytes->getData(), bytes->getLength(), digest);
  Md5::to_hex(digest, false, hex);
  std::printf("resource\t%s\t%lu\t%s\n", escaped(argv[2]).c_str(), bytes->getLength(), hex);
  // A second request by name, apart from the bytes hashed above. Null just leaves the image line
  // out, and the subcommand still succeeds.
  std::unique_ptr<VLX::Graphics::IImageBuffer> image(document->createImage(argv[2]));
  if (image)
    std::printf("image\t%d\t%d\t%d\n", image->getType(), image->getWidth(), image->getHeight());
  return 0;
}

}  // namespace

int bookview_v8toc(int argc, char** argv) {
  return bookview::runWithUsage(toc, kV8TocUsage, argc, argv);
}
int bookview_v8words(int argc, char** argv) {
  return bookview::runWithUsage(words, kV8WordsUsage, argc, argv);
}
int bookview_v8resource(int argc, char** argv) {
  return bookview::runWithUsage(resource, kV8ResourceUsage, argc, argv);
}
