// The resource containers: record sequence, header record, URI lists and
// the info string; images checked by ImageMagick and each container by
// the reader's container utilities.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "GeneratorTestSupport.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "TavoFormat/ResourceContainer.h"
#include "converter/generator/ResourceContainerBuilder.h"
#include "converter/pipeline/ImageUtils.h"
#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"
#include "support/RunCommand.h"
#include "support/SaveLog.h"
#include "support/TestPaths.h"

namespace {

using gentest::be16;
using gentest::be32;
using gentest::file_exists;
using gentest::record_bytes;
using gentest::ScratchDir;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";

// The text is taken up to its first zero byte, so a string with zeros inside would be cut short.
String utf8(const std::string& s) {
  return String(s.c_str(), String::ENC_UTF8);
}

std::string text_of(const String& s) {
  return std::string(reinterpret_cast<const char*>(s.to_bytes()), s.nb_bytes());
}

// An image file of w x h pixels (a photograph-like picture).
std::string image_file(const ScratchDir& dir, const std::string& name, uint32_t w, uint32_t h,
                       int32_t type) {
  std::vector<uint8_t> bytes;
  platform::Image image = imagetest::to_image(imagetest::photo(w, h));
  EXPECT_TRUE(image.Encode(bytes, type));
  imagetest::write_file(dir.file(name), bytes);
  return dir.file(name);
}

// The starting code 99 is none of the results these tests expect (0, 1 and 2), so it cannot be
// mistaken for one. The records stay empty unless the build gave 0.
struct Built {
  uint32_t code = 99;
  std::string path;
  std::string info;
  std::vector<std::string> records;
};

// Numbers start at 0, and a gap in them becomes a placeholder record. The URI list counts from 1,
// so number 3 appears there as "0004".
struct Resource {
  int32_t number;
  std::string path;
};

// Runs a whole build: resolutions, resources, title and parameters go in before build(), and the
// output is asked for after it. The records are copied out here because the work file is removed
// with the builder; once this returns, the path names a file that is gone.
Built build(const std::vector<std::pair<int, int>>& resolutions,
            const std::vector<Resource>& resources, uint32_t size_limit = 0,
            bool no_downscaling = false, const char* title = "Title") {
  Built b;
  ResourceContainerBuilder builder;
  for (const auto& r : resolutions) EXPECT_TRUE(builder.add_resolution(r.first, r.second));
  for (const Resource& r : resources)
    EXPECT_TRUE(builder.add_resource(r.number, utf8(r.path), utf8("")));
  builder.set_title(utf8(title));
  builder.set_parameters(nullptr, utf8("WXYZ"), 9, 0, 0, -1, no_downscaling, size_limit);
  b.code = builder.build();
  // The error equals the result except for a build without resources, which returns 2 and reports
  // 10.
  EXPECT_EQ(builder.get_error(), b.code == 2 ? 10u : b.code);
  String path, info;
  builder.get_output(path, info);
  b.path = text_of(path);
  b.info = text_of(info);
  // The first record that reads back empty ends the loop, so an empty record in the middle would
  // show up as a wrong record count in the tests.
  if (b.code == 0)
    for (uint16_t i = 0;; ++i) {
      std::string r = record_bytes(b.path, i);
      if (r.empty()) break;
      b.records.push_back(r);
    }
  return b;
}

std::string exth_text(const std::string& record, uint32_t type) {
  uint32_t length = 0;
  const uint8_t* data =
      HDExtraHeaderData::get_dataitem(type, reinterpret_cast<const uint8_t*>(record.data()),
                                      static_cast<uint32_t>(record.size()), length);
  return data ? std::string(reinterpret_cast<const char*>(data), length) : std::string("<none>");
}

TEST(ResourceContainerBuilderTest, TwoContainersWithAPlaceholder) {
  ScratchDir dir;
  const std::string a = image_file(dir, "a.jpg", 1600, 900, platform::kImageJpeg);
  const std::string b = image_file(dir, "b.png", 300, 200, platform::kImagePng);
  const std::string d = image_file(dir, "d.gif", 450, 950, platform::kImageGif);
  // Cleared after the sample images are written and just before the build, so the waits taken
  // below can only come from the build.
  testsupport::clear_save_log();
  const Built built = build({{600, 800}, {1200, 1600}}, {{0, a}, {1, b}, {3, d}});
  ASSERT_EQ(built.code, 0u);
  // A work file, copied into the book and removed: it never waits for the
  // disk.
  EXPECT_EQ(testsupport::take_disk_waits(), std::vector<std::string>{});
  // Each container takes seven records: the header, four slots for numbers 0 to 3, the URI list
  // and the boundary. Two of them fill records 0 to 13, and the end marker is the fifteenth.
  EXPECT_EQ(built.info, "600x800:0-6|1200x1600:7-13|");
  ASSERT_EQ(built.records.size(), 15u);
  EXPECT_EQ(built.records[14], std::string("\xE9\x8E\x0D\x0A", 4));
  struct Expected {
    uint32_t first;
    uint32_t width, height;
    uint32_t sizes[3][2];  // of resources 0, 1 and 3
  };
  // Images are shrunk to fit with their proportions kept and fractions dropped, and never
  // enlarged. In 600x800 the first is scaled by 600 / 1600 = 0.375, so 900 becomes 337.5 and then
  // 337; the third is scaled by 800 / 950, so 450 becomes 378. The 300x200 image fits both and
  // stays as it is.
  const Expected containers[] = {{0, 600, 800, {{600, 337}, {300, 200}, {378, 800}}},
                                 {7, 1200, 1600, {{1200, 675}, {300, 200}, {450, 950}}}};
  for (const Expected& c : containers) {
    SCOPED_TRACE(c.first);
    const std::string& header = built.records[c.first];
    EXPECT_EQ(header.substr(0, 4), "CONT");
    EXPECT_EQ(be32(header, 4), header.size());
    EXPECT_EQ(be16(header, 8), 1u);
    // This counts the container's records, not its three resources; the reader returns the same 7
    // as its resource_count below.
    EXPECT_EQ(be16(header, 10), 7u);
    EXPECT_EQ(be32(header, 12), 65001u);
    EXPECT_EQ(be32(header, 16), 0u);
    EXPECT_EQ(be32(header, 20), 1u);
    EXPECT_EQ(be32(header, 24), 4u);
    EXPECT_EQ(be32(header, 28), 3u);
    EXPECT_EQ(be32(header, 32), 5u);
    EXPECT_EQ(be32(header, 36), 1u);
    const uint32_t title = be32(header, 40);
    EXPECT_EQ(be32(header, 44), 5u);
    // Five title bytes and three zeros make 8; another 2048 bytes end the header record.
    EXPECT_EQ(header.substr(title, 8), std::string("Title\0\0\0", 8));
    EXPECT_EQ(header.size(), title + 8 + 2048);
    EXPECT_EQ(exth_text(header, 538), std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(exth_text(header, 542), "WXYZ");
    EXPECT_EQ(exth_text(header, 543), "HD_CONTAINER");
    EXPECT_EQ(exth_text(header, 539), "application/image");
    EXPECT_EQ(exth_text(header, 125), std::string("\0\0\0\3", 4));
    // The placeholder keeps the later slots in place: a resource is found at its number plus one,
    // so number 3 stays at the fourth record after the header.
    EXPECT_EQ(built.records[c.first + 3], std::string(4, '\xA0')) << "resource 2 is a placeholder";
    // The placeholder has no entry here, so the list is shorter than the row of slots. A bar ends
    // each entry, the last one included.
    EXPECT_EQ(built.records[c.first + 5],
              "brevel:embed:0001?mime=image/jpg|brevel:embed:0002?mime=image/png|"
              "brevel:embed:0004?mime=image/gif|");
    EXPECT_EQ(built.records[c.first + 6], "CONTBOUNDARY");
    // Each CRES image at its size, as ImageMagick reads it.
    const uint32_t cres[] = {1, 2, 4};
    // In the order of the images: JPEG is 0, PNG 2 and GIF 1.
    const uint32_t types[] = {0, 2, 1};
    for (uint32_t k = 0; k < 3; ++k) {
      const std::string& r = built.records[c.first + cres[k]];
      ASSERT_EQ(r.substr(0, 4), "CRES");
      EXPECT_EQ(be32(r, 4), types[k]);
      EXPECT_EQ(be32(r, 8), 12u);
      // Image bytes begin after the 12-byte head, and the record length is a multiple of four, so
      // zero to three bytes may follow the image's own data.
      EXPECT_EQ(r.size() % 4, 0u);
      const std::string file = dir.file("cres" + std::to_string(c.first + cres[k]));
      gentest::write_file(file, r.substr(12));
      // Without ImageMagick the sizes go unchecked here, while the record checks still run.
      if (imagetest::magick_available()) {
        EXPECT_EQ(imagetest::magick_identify(file, "%w %h"),
                  std::to_string(c.sizes[k][0]) + " " + std::to_string(c.sizes[k][1]));
      }
    }
    // The reader's container utilities read the container on its own.
    const std::string alone = dir.file("container" + std::to_string(c.first) + ".pdb");
    {
      // The database lives only in this block, so it is closed before the utilities below open the
      // file by name.
      std::unique_ptr<PalmDatabase> db =
          PalmDatabase::access_database(alone.c_str(), OPEN_NEW_FILE, f_four_char_code("CONT"),
                                        f_four_char_code("TEMP"), nullptr);
      // Only the container's own seven records are copied; the end marker belongs to the whole
      // output and stays out.
      for (uint32_t i = c.first; i < c.first + 7; ++i) {
        PalmRecord* r = db->NewRecord(0xFFFF, static_cast<uint32_t>(built.records[i].size()));
        EXPECT_TRUE(
            r->Write(0, built.records[i].data(), static_cast<uint32_t>(built.records[i].size())));
        db->ReleaseRecord(r, true);
      }
      ASSERT_TRUE(db->save());
    }
    TContainerHeaderRecord parsed;
    ASSERT_TRUE(ContainerUtils::populateHeaderFromContainer(utf8(alone), parsed));
    EXPECT_EQ(parsed.resource_count, 7u);
    EXPECT_EQ(parsed.title_length, 5u);
    CombStorage<const unsigned char*> uris;
    ASSERT_TRUE(ContainerUtils::populateResourceListFromContainer(utf8(alone), uris));
    ASSERT_EQ(uris.get_count(), 3u);
    // The utilities split the list at its bars, so the third entry comes back without the closing
    // one.
    EXPECT_STREQ(reinterpret_cast<const char*>(uris[2]), "brevel:embed:0004?mime=image/gif");
    // The list read above is handed back through the same utility class that filled it.
    ContainerUtils::freeResourceList(uris);
  }
}

TEST(ResourceContainerBuilderTest, ManyResourcesKeepTheirOrder) {
  // More images than are converted ahead at once, each of its own size,
  // with a number left out among them.
  ScratchDir dir;
  // Numbers run 0 to 3 and 5 to 8. The widths go from 200 to 270 in steps of 10, so a width alone
  // tells which image landed in a record.
  std::vector<Resource> resources;
  std::vector<uint32_t> widths;
  for (uint32_t k = 0; k < 8; ++k) {
    const uint32_t w = 200 + 10 * k;
    resources.push_back(
        {static_cast<int32_t>(k < 4 ? k : k + 1),
         image_file(dir, "i" + std::to_string(k) + ".jpg", w, 150, platform::kImageJpeg)});
    widths.push_back(w);
  }
  const Built built = build({{600, 800}}, resources);
  ASSERT_EQ(built.code, 0u);
  // Header, resources 0 to 3, placeholder 4, resources 5 to 8, the list,
  // the boundary and the end marker.
  ASSERT_EQ(built.records.size(), 13u);
  EXPECT_EQ(built.records[5], std::string(4, '\xA0'));
  for (uint32_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // The record is the resource's number plus one. From the fifth image on the number is already
    // one ahead of k, hence k + 2.
    const std::string& r = built.records[k < 4 ? k + 1 : k + 2];
    ASSERT_EQ(r.substr(0, 4), "CRES");
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(platform::f_read_image_size(reinterpret_cast<const uint8_t*>(r.data()) + 12,
                                            r.size() - 12, w, h));
    // All the images fit 600x800, so they keep their sizes; a width from another image would mean
    // that conversions finishing out of turn had changed the order.
    EXPECT_EQ(w, widths[k]);
    EXPECT_EQ(h, 150u);
  }
  // Record 10 is the URI list, after the header and nine slots. The left-out number 4 would be
  // named 0005 there.
  EXPECT_EQ(built.records[10].find("embed:0005"), std::string::npos) << "left out";
}

TEST(ResourceContainerBuilderTest, ConversionCases) {
  ScratchDir dir;
  const std::string wide = image_file(dir, "wide.jpg", 3000, 1000, platform::kImageJpeg);
  const std::string wide_png = image_file(dir, "wide.png", 1500, 500, platform::kImagePng);
  // The limit cases are built around the exact file size, so they test the edge whatever size the
  // encoder produces.
  const uint32_t wide_size = static_cast<uint32_t>(gentest::read_file(wide).size());
  // Scaled by 0.4, a height of 2 gives 0.8, which would drop to 0; the result must keep one pixel.
  const std::string thin = image_file(dir, "thin.png", 3000, 2, platform::kImagePng);
  // A second image larger than every limit below keeps each container
  // from being empty.
  std::vector<uint8_t> noise;
  ASSERT_TRUE(
      imagetest::to_image(imagetest::noise(1000, 1000)).Encode(noise, platform::kImageJpeg));
  ASSERT_GT(noise.size(), wide_size);
  imagetest::write_file(dir.file("noise.jpg"), noise);
  struct Case {
    const char* what;
    std::string path;
    // With a limit set, an image file of that size or smaller is replaced by a placeholder and
    // only a larger one is converted. A limit of 0 leaves nothing out.
    uint32_t limit;
    bool no_downscaling;
    bool placeholder;
    uint32_t width, height;
  };
  const Case cases[] = {
      {"scaled by 0.4", wide, 0, false, false, 1200, 400},
      {"scaled PNG", wide_png, 0, false, false, 1200, 400},
      {"no downscaling", wide, 0, true, false, 3000, 1000},
      {"exactly at the limit", wide, wide_size, false, true, 0, 0},
      {"one byte over the limit", wide, wide_size - 1, false, false, 1200, 400},
      {"a side never below one pixel", thin, 0, false, false, 1200, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built built =
        build({{1200, 1600}}, {{0, c.path}, {1, dir.file("noise.jpg")}}, c.limit, c.no_downscaling);
    ASSERT_EQ(built.code, 0u);
    // Header, two slots, list, boundary and end marker. The count is the same when the first slot
    // is a placeholder.
    ASSERT_EQ(built.records.size(), 6u);
    const std::string& r = built.records[1];
    if (c.placeholder) {
      EXPECT_EQ(r, std::string(4, '\xA0'));
      // With number 0 left out, only the noise image, number 1, is listed.
      EXPECT_EQ(built.records[3], "brevel:embed:0002?mime=image/jpg|");
      continue;
    }
    platform::Image image;
    ASSERT_TRUE(image.Decode(reinterpret_cast<const uint8_t*>(r.data()) + 12, r.size() - 12, 0));
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
  }
}

// The two versions build at once: while one converts its containers' images
// at their own qualities, the other's conversions still read the book's.
TEST(ResourceContainerBuilderTest, ContainerQualitiesStayWithTheContainers) {
  ScratchDir dir;
  const std::string wide = image_file(dir, "wide.jpg", 3000, 1000, platform::kImageJpeg);
  // Read before the second thread starts and before the build, so this is the undisturbed setting
  // the samples are compared with.
  const ImageQualities book = f_get_image_quality_limits();
  std::atomic<bool> done{false};
  std::atomic<uint32_t> other_seen{0};
  // Samples the limits from another thread for as long as the build runs, and counts each reading
  // that differs from the book's.
  std::thread reader([&] {
    while (!done.load()) {
      const ImageQualities now = f_get_image_quality_limits();
      if (now.lowest != book.lowest || now.starting != book.starting) ++other_seen;
    }
  });
  // The image is larger than both resolutions, so both containers have to scale and encode it
  // while the other thread is reading.
  const Built built = build({{1200, 1600}, {600, 800}}, {{0, wide}});
  done = true;
  // The thread must be joined before the ASSERT below: a return with it still joinable would end
  // the whole program. The join also makes the count final.
  reader.join();
  ASSERT_EQ(built.code, 0u);
  EXPECT_EQ(other_seen.load(), 0u);
}

// The images each container converts from the file's own bytes (those a
// conversion ahead may take on): sides within every resolution, edges
// included.
TEST(ResourceContainerBuilderTest, TakesUnscaledOnlyWhatFitsEveryResolution) {
  ResourceContainerBuilder builder;
  EXPECT_TRUE(builder.takes_unscaled(5000, 5000));  // no container, nothing scaled
  ASSERT_TRUE(builder.add_resolution(1200, 1600));
  ASSERT_TRUE(builder.add_resolution(600, 800));
  // The smallest resolution decides: 1200x1600 fits the first container but not the second, so it
  // is refused. Sides equal to the limit are taken, and one pixel more on either side is not.
  const struct {
    uint32_t width, height;
    bool taken;
  } cases[] = {{600, 800, true},  {1, 1, true},        {601, 800, false},
               {600, 801, false}, {1200, 1600, false}, {0, 0, true}};
  for (const auto& c : cases)
    EXPECT_EQ(builder.takes_unscaled(c.width, c.height), c.taken) << c.width << "x" << c.height;
  ResourceContainerBuilder empty_side;
  // A resolution with an empty side is accepted when added, but then not even a 1x1 image fits.
  // Building with one fails, as the next test shows.
  ASSERT_TRUE(empty_side.add_resolution(0, 800));
  EXPECT_FALSE(empty_side.takes_unscaled(1, 1));
}

TEST(ResourceContainerBuilderTest, FailuresAndTitles) {
  ScratchDir dir;
  const std::string small = image_file(dir, "small.jpg", 40, 30, platform::kImageJpeg);
  gentest::write_file(dir.file("broken.jpg"), std::string(5000, 'x'));
  // Only small images: the container fails and nothing reaches the book.
  EXPECT_EQ(build({{600, 800}}, {{0, small}}, 1 << 20).code, 1u);
  // An image that cannot be converted fails its container.
  EXPECT_EQ(build({{600, 800}}, {{0, small}, {1, dir.file("broken.jpg")}}).code, 1u);
  // No resources: 2, nothing written; no resolution size: 1.
  const Built none = build({{600, 800}}, {});
  // Having nothing to build is told apart from failing: 2 here, 1 for the cases around it.
  EXPECT_EQ(none.code, 2u);
  EXPECT_EQ(none.info, "");
  EXPECT_EQ(build({{0, 800}}, {{0, small}}).code, 1u);
  // Refused resources.
  ResourceContainerBuilder builder;
  EXPECT_FALSE(builder.add_resource(-1, utf8(small), utf8("")));
  EXPECT_FALSE(builder.add_resource(0, utf8(""), utf8("")));
  // A refused resource must leave no trace, so the builder still counts as empty.
  EXPECT_FALSE(builder.has_resources());
  // Titles of 6 and 7 bytes: 2 and 5 zero bytes behind them.
  for (const auto& t : {std::make_pair("Title6", 2u), std::make_pair("Title77", 5u)}) {
    const Built built = build({{600, 800}}, {{0, small}}, 0, false, t.first);
    ASSERT_EQ(built.code, 0u);
    const std::string& header = built.records[0];
    const uint32_t offset = be32(header, 40);
    const uint32_t length = static_cast<uint32_t>(std::strlen(t.first));
    EXPECT_EQ(header.substr(offset + length, t.second), std::string(t.second, '\0'));
    EXPECT_EQ(header.size(), offset + length + t.second + 2048);
  }
  // The work file goes with the builder.
  std::string path;
  {
    // The work file exists as soon as the builder does, without any build. The path is copied to
    // the outer string so it can be checked after the builder is gone.
    ResourceContainerBuilder b;
    String p, i;
    b.get_output(p, i);
    path = text_of(p);
    EXPECT_TRUE(file_exists(path));
  }
  EXPECT_FALSE(file_exists(path));
}

TEST(ResourceContainerBuilderTest, BookdumpCommandLine) {
  ScratchDir dir;
  const std::string a = image_file(dir, "a.jpg", 1600, 900, platform::kImageJpeg);
  const std::string out = dir.file("out.mhdm");
  const testsupport::CommandRun run =
      testsupport::run_command(testsupport::quoted(kBookdump) + " hdcontainer -res 600x800 " +
                               testsupport::quoted(out) + " - " + testsupport::quoted(a));
  EXPECT_EQ(run.status, 0);
  // The "-" argument leaves out number 0, so the image becomes number 1. Header, placeholder,
  // image, list and boundary make records 0 to 4.
  EXPECT_EQ(run.out, "info 600x800:0-4|\nresult 0\n");
  EXPECT_EQ(record_bytes(out, 1), std::string(4, '\xA0'));
  // No -res is given, and the output shows 600x800 in use. The limit is far above the image's
  // size, so the container stays empty: the info names its first record without a last one, and
  // the command exits with 1.
  const testsupport::CommandRun small =
      testsupport::run_command(testsupport::quoted(kBookdump) + " hdcontainer -limit 100000000 " +
                               testsupport::quoted(dir.file("x")) + " " + testsupport::quoted(a));
  EXPECT_EQ(small.status, 1);
  EXPECT_EQ(small.out, "info 600x800:0\nresult 1\n");
}

}  // namespace
