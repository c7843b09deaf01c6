// The version-8 viewer's pure pieces: the centring margins of fixed-layout
// pages and the table slides read back from page snapshot bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "VLX/ReaderInternal/DocumentViewerWebCore.h"

namespace {

using VLX::ReaderInternal::computeCentringMargins;
using VLX::ReaderInternal::DocumentViewerWebCore;

// Feeds small tables of inputs to two computations that need no open viewer. Page sizes go
// straight to computeCentringMargins, while snapshot and putU32 build byte buffers that
// readSnapshotTables must parse or refuse. A refused buffer gives an empty list, whereas a record
// whose length is not a whole number of entries still gives the whole ones. Table counts are
// checked over all the buffers first, then one good buffer is read again for its field values.
TEST(ViewerCentringMargins, CentresThePageScaledToFit) {
  struct Case {
    int width, height, originalWidth, originalHeight, horizontal, vertical;
  };
  // In the first row 800 x 1200 shrinks to about 533 x 800 inside 600 x 800, which leaves some
  // 33.3 pixels a side, rounded up to 34.
  const Case cases[] = {
      {600, 800, 800, 1200, 34, 0},  // height is the limit: scale 0.6667
      {600, 800, 0, 0, 34, 0},       // no original size: 800 x 1200
      {600, 800, 600, 400, 0, 200},  // width is the limit
      {601, 801, 600, 800, 1, 0},    // half a pixel left over: the ceiling side
  };
  for (const Case& c : cases) {
    const auto margins =
        computeCentringMargins(c.width, c.height, c.originalWidth, c.originalHeight);
    EXPECT_EQ(margins.horizontal, c.horizontal) << c.width << "x" << c.height;
    EXPECT_EQ(margins.vertical, c.vertical) << c.width << "x" << c.height;
  }
}

void putU32(std::vector<unsigned char>& out, uint32_t value) {
  // Lowest byte first whatever the host's byte order, so 16 becomes 10 00 00 00 in hexadecimal.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Magic, version, record count, then one table record of the entries.
std::vector<unsigned char> snapshot(uint32_t version, uint32_t records,
                                    const std::vector<std::pair<uint32_t, int32_t>>& entries,
                                    uint32_t declaredLength) {
  std::vector<unsigned char> out = {'V', 'e', 'n', 'Q'};
  putU32(out, version);
  putU32(out, records);
  putU32(out, 1);
  // Written as given and not derived from entries, so a case can declare a length that disagrees
  // with the bytes that follow; two entries really take 16.
  putU32(out, declaredLength);
  for (const auto& [position, shift] : entries) {
    putU32(out, position);
    // A negative shift is stored in two's complement: -30 goes out as 0xFFFFFFE2 and has to come
    // back signed.
    putU32(out, static_cast<uint32_t>(shift));
  }
  return out;
}

TEST(ViewerSnapshotTables, ReadsWholeRecordsInsideTheBuffer) {
  const std::vector<std::pair<uint32_t, int32_t>> two = {{120, -30}, {900, 45}};
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    size_t tables;
  };
  std::vector<unsigned char> badMagic = snapshot(1, 1, two, 16);
  badMagic[0] = 'X';
  std::vector<unsigned char> truncated = snapshot(1, 1, two, 16);
  // Leaves 13 of the 16 entry bytes behind a length that still says 16.
  truncated.resize(truncated.size() - 3);
  const Case cases[] = {
      {"two entries", snapshot(1, 1, two, 16), 2},
      {"newer version", snapshot(2, 1, two, 16), 0},
      {"no records", snapshot(1, 0, two, 16), 0},
      {"wrong magic", badMagic, 0},
      {"record runs past the end", snapshot(1, 1, two, 17), 0},
      {"buffer cut inside the record", truncated, 0},
      {"length not a multiple of 8", snapshot(1, 1, two, 12), 1},
      {"header only", std::vector<unsigned char>(badMagic.begin(), badMagic.begin() + 11), 0},
  };
  for (const Case& c : cases) {
    const std::vector<TableInfo> tables =
        DocumentViewerWebCore::readSnapshotTables(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(tables.size(), c.tables) << c.name;
  }
  const auto bytes = snapshot(1, 1, two, 16);
  const std::vector<TableInfo> tables =
      DocumentViewerWebCore::readSnapshotTables(bytes.data(), bytes.size());
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].tablePosition, 120);
  EXPECT_EQ(tables[0].shift, -30);
  EXPECT_EQ(tables[1].tablePosition, 900);
  EXPECT_EQ(tables[1].shift, 45);
  // The entries carry no limits, so both are expected to be zero.
  EXPECT_EQ(tables[1].minShift, 0);
  EXPECT_EQ(tables[1].maxShift, 0);
}

}  // namespace
