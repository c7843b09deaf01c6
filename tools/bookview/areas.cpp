// bookview areas: the active areas of a page read from a file of page
// records (each as DocumentPage::serialize writes it, one after another),
// as the active-area manager builds them, optionally only those near a
// point.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "RunWithUsage.h"
#include "Subcommands.h"
#include "VLX/ReaderExtensions/ActiveAreaManager.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionField.h"

// Rebuilds one page from a file of back-to-back page records and prints the active areas a manager
// finds on it. Records are read in order from the first, because each read moves a shared byte
// offset to where the next record starts; only the page asked for is kept. The manager works on
// that page by reference, so the page has to outlive it. The full list and the list near a point
// go through the same print routine, which turns each area into one tab-separated line.
const char* const kAreasUsage =
    "areas FILE N [X Y R]   the active areas of page N (from 1) of a file of page records, in "
    "the manager's order, or those within R pixels of (X, Y): area TYPE START END RECTS PAYLOAD "
    "(RECTS x,y,w,h;... or -; PAYLOAD the target position, text or id, or -)";

namespace {

using VLX::Reader::Position;
using VLX::ReaderExtensions::ActiveAreaLink;
using VLX::ReaderExtensions::ActiveAreaMultimedia;
using VLX::ReaderExtensions::ActiveAreaNorvanLink;
using VLX::ReaderExtensions::IActiveArea;

// A page rebuilt from its record: the record's positions and lists.
class RecordPage : public VLX::ReaderInternal::DocumentPage {
 public:
  // The two positions at the head of the record are read through a copy of the offset, so
  // serialize still begins at the record's first byte. Moving offset itself here would make
  // serialize start past them.
  bool read(std::vector<unsigned char>& bytes, unsigned int& offset) {
    unsigned int peek = offset;
    if (!VLX::ReaderInternal::serializePosition(first_, bytes, peek, false) ||
        !VLX::ReaderInternal::serializePosition(last_, bytes, peek, false))
      return false;
    return serialize(bytes, offset, false);
  }
  // Nothing in this subcommand paints, so both render overrides just report failure.
  bool render(VLX::Graphics::IBitmap&, VLX::Graphics::EColorByteOrder, double, double,
              double) const override {
    return false;
  }
  bool render(VLX::Graphics::NativeGraphicsContext, int, int, int, int, double, double,
              double) const override {
    return false;
  }
  Position getFirstPositionId() const override { return first_; }
  Position getLastPositionId() const override { return last_; }
  bool checkContentClipped() const override { return false; }
  VLX::Reader::IPageSnapshotInfo* createPageSnapshotInfo() const override { return nullptr; }

 private:
  Position first_;
  Position last_;
};

long long id(const Position& p) {
  return p.getData().getInt64();
}

// Null and empty both become "-", so the column is never blank. Tabs and newlines turn into
// spaces, since either would break the one-line, tab-separated record: "a", tab, "b" prints as "a
// b".
std::string text(const char* value) {
  if (!value || !*value) return "-";
  std::string out;
  for (const char* c = value; *c; ++c) out += *c == '\t' ? ' ' : *c == '\n' ? ' ' : *c;
  return out;
}

// The area classes derive virtually from IActiveArea: the payload is
// reached by the class the type stands for.
std::string payload(const IActiveArea& area) {
  // A static_cast cannot go down from a virtual base, so the classes are tried one by one with
  // dynamic_cast. The template argument is part of the class: a link holding a Position and one
  // holding a long long are unrelated types, and each needs its own test.
  if (const auto* a = dynamic_cast<const ActiveAreaLink<Position>*>(&area))
    return std::to_string(id(a->getPayload()));
  if (const auto* a = dynamic_cast<const ActiveAreaLink<const char*>*>(&area))
    return text(a->getPayload());
  if (const auto* a = dynamic_cast<const ActiveAreaLink<long long>*>(&area))
    return std::to_string(a->getPayload());
  if (const auto* a = dynamic_cast<const ActiveAreaNorvanLink*>(&area)) return text(a->getCTID());
  if (const auto* a = dynamic_cast<const ActiveAreaMultimedia<const char*>*>(&area))
    return text(a->getPayload());
  // Reached by an area of none of the classes tried above.
  return "-";
}

void print(const IActiveArea& area) {
  std::string rects;
  const auto* list = area.getActiveRectangles();
  // The list pointer is tested in the loop condition, so an area without a rectangle list prints
  // "-" like one with an empty list.
  for (unsigned long i = 0; list && i < list->getCount(); ++i) {
    const ZTM::Foundation::Rectangle& r = list->getItem(i);
    // The separator goes before every rectangle but the first: two of them give "1,2,3,4;5,6,7,8".
    if (!rects.empty()) rects += ';';
    rects += std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
             std::to_string(r.height);
  }
  // The string payload returns lives until the whole printf call ends, so its c_str stays valid
  // here.
  std::printf("area\t%d\t%lld\t%lld\t%s\t%s\n", area.getType(), id(area.getAnchorStart()),
              id(area.getAnchorEnd()), rects.empty() ? "-" : rects.c_str(), payload(area).c_str());
}

int fail(const char* file, const std::string& what) {
  std::fprintf(stderr, "bookview areas: %s: %s\n", file, what.c_str());
  return 1;
}

// The whole argument has to be a number: "12x" stops at the x and is refused, and an empty text is
// refused by the first test. A leading sign is accepted. The value is written even when the result
// is false.
bool number(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return *text && !*end;
}

int areas(int argc, char** argv) {
  // argv[0] is not an argument of the user, so FILE and N make 3 and the optional X Y R make 6.
  if (argc != 3 && argc != 6) return 2;
  long page = 0, x = 0, y = 0, radius = 0;
  if (!number(argv[2], page) || page < 1) return 2;
  // X and Y may be negative. R may not, as it is converted to an unsigned long below.
  if (argc == 6 &&
      (!number(argv[3], x) || !number(argv[4], y) || !number(argv[5], radius) || radius < 0))
    return 2;
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail(argv[1], "cannot be read");
  // The extra parentheses keep this a variable; without them the line would declare a function.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  // Pages before the asked one are read and dropped.
  unsigned int offset = 0;
  // Declared ahead of the manager, so it is destroyed after it.
  std::unique_ptr<RecordPage> current;
  for (long n = 1; n <= page; ++n) {
    // Asking for page 4 of a file with three records gets here with n at 4 and reports 3 pages.
    if (offset >= bytes.size()) return fail(argv[1], "has " + std::to_string(n - 1) + " pages");
    current = std::make_unique<RecordPage>();
    if (!current->read(bytes, offset))
      return fail(argv[1], "page record " + std::to_string(n) + " cannot be read");
  }
  // The page number is at least 1, so the loop has run and current is set.
  VLX::ReaderExtensions::ActiveAreaManager manager(*current);
  if (argc == 3) {
    const auto* all = manager.getActiveAreas();
    for (unsigned long i = 0; i < all->getCount(); ++i) print(all->getItem(i));
    return 0;
  }
  // This list is owned here and freed on return, unlike the one from getActiveAreas. A null list
  // prints nothing and still counts as success.
  std::unique_ptr<ZTM::Foundation::IArray<IActiveArea>> found(manager.createActiveAreasAt(
      static_cast<int>(x), static_cast<int>(y), static_cast<unsigned long>(radius)));
  for (unsigned long i = 0; found && i < found->getCount(); ++i) print(found->getItem(i));
  return 0;
}

}  // namespace

int bookview_areas(int argc, char** argv) {
  return bookview::runWithUsage(areas, kAreasUsage, argc, argv);
}
