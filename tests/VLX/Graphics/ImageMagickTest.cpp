// Image recognition against ImageMagick's identify: the corpus books'
// images and samples that ImageMagick makes (BMP, GIF, PNG, JPEG, also
// progressive, with EXIF first and with the Huffman tables before the
// frame), through ImageBuffer and through bookview image.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "ZTM/Foundation/Buffer.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using FileBytes = std::string;

// Both tools are run by absolute path, so the existence check in SetUp looks at the same files
// that are run later.
const char* const kConvert = "/usr/bin/convert";
const char* const kIdentify = "/usr/bin/identify";

FileBytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces make a default iterator, which marks the end of the stream. A file that
  // cannot be opened gives an empty string, not an error.
  return FileBytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const FileBytes& bytes) {
  // The temporary stream is closed at the end of this statement, so a command started afterwards
  // sees the complete file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// "TYPE WIDTH HEIGHT" as ImageBuffer recognises the file; "-" when not.
std::string recognised(const std::string& path) {
  const FileBytes bytes = readFile(path);
  std::unique_ptr<VLX::GraphicsInternal::ImageBuffer> image(
      VLX::GraphicsInternal::ImageBuffer::createImageBuffer(
          new ZTM::Foundation::Buffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size()),
          nullptr));
  if (!image) return "-";
  // Indexed by getType(), so the order must follow the type numbers: 1 is BMP, 5 is PNG.
  static const char* const kNames[] = {"?", "BMP", "GIF", "JPEG", "SVG", "PNG"};
  return std::string(kNames[image->getType()]) + " " + std::to_string(image->getWidth()) + " " +
         std::to_string(image->getHeight());
}

// identify's "%m %w %h" of the first frame of each file, in one run; the
// BMP versions are all "BMP".
std::vector<std::string> identify(const std::vector<std::string>& paths) {
  // The doubled backslash leaves \n in the command for identify itself to expand into a line
  // break.
  std::string command = quoted(kIdentify) + " -format '%m %w %h\\n'";
  // The suffix [0] picks the first frame, so an animated GIF gives one line like any other file
  // and the lines stay in step with the paths.
  for (const std::string& p : paths) command += " " + quoted(p + "[0]");
  std::vector<std::string> lines = testsupport::split_lines(testsupport::run_command(command).out);
  // Cuts whatever follows "BMP" up to the first space: "BMP3 37 21" becomes "BMP 37 21".
  for (std::string& line : lines)
    if (line.rfind("BMP", 0) == 0) line = "BMP" + line.substr(line.find(' '));
  return lines;
}

// A JPEG's segments before the scan (marker and whole segment) and the rest
// from the scan on.
struct Jpeg {
  std::vector<std::pair<unsigned char, FileBytes>> segments;
  FileBytes rest;
  explicit Jpeg(const FileBytes& b) {
    // Skips the two bytes FF D8, which join() puts back.
    size_t pos = 2;
    // Needs four readable bytes, the marker and the length, and stops at the scan marker 0xDA,
    // after which the data is no longer a chain of segments.
    while (pos + 4 <= b.size() && static_cast<unsigned char>(b[pos + 1]) != 0xDA) {
      const size_t n =
          static_cast<unsigned char>(b[pos + 2]) << 8 | static_cast<unsigned char>(b[pos + 3]);
      // n includes its own two bytes but not the marker, so the whole segment is n + 2 long: FF E0
      // 00 10 takes 18 bytes.
      segments.emplace_back(static_cast<unsigned char>(b[pos + 1]), b.substr(pos, n + 2));
      pos += n + 2;
    }
    // Throws std::out_of_range if a damaged length has carried pos past the end, so this is meant
    // for complete files such as convert writes.
    rest = b.substr(pos);
  }
  // With the segments untouched this gives back the bytes the object was made from, so a test
  // changes just the segments it edits.
  FileBytes join() const {
    FileBytes out = "\xFF\xD8";
    for (const auto& s : segments) out += s.second;
    return out + rest;
  }
};

class ImageMagickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests below may take both tools for
    // granted.
    if (!std::filesystem::exists(kConvert) || !std::filesystem::exists(kIdentify))
      GTEST_SKIP() << "ImageMagick is not installed";
  }
  testsupport::ScratchFolder folder{"vlx-images"};

  // convert's sample in the format of the file's name (or of `coder`).
  std::string make(const std::string& name, const std::string& options,
                   const std::string& coder = "") {
    // A coder such as "BMP3:" goes in front of the path to force the format; without one the file
    // extension decides. Width 37 and height 21 differ, so swapped sizes would show.
    const std::string path = folder.file(name);
    EXPECT_EQ(testsupport::run_command(quoted(kConvert) + " -size 37x21 gradient:red-blue " +
                                       options + " " + quoted(coder + path))
                  .status,
              0)
        << name;
    return path;
  }
};

TEST_F(ImageMagickTest, SamplesAgreeWithIdentify) {
  // The files on which both sides must give the same line. The edited JPEGs are added further
  // down.
  std::vector<std::string> agree = {
      make("a.bmp", ""),          make("b.bmp", "", "BMP3:"), make("c.gif", ""),
      make("d.png", ""),          make("e.jpg", ""),          make("f.jpg", "-interlace JPEG"),
      make("g.png", "-depth 16"), make("h.gif", "-colors 4"),
  };
  const FileBytes plain = readFile(folder.file("e.jpg"));

  Jpeg exif(plain);
  // The next statement overwrites the first segment, so it must be the APP0 one and not a table
  // the picture needs.
  ASSERT_EQ(exif.segments.front().first, 0xE0);
  // The length 00 08 is 2 plus the 6 bytes of "Exif\0\0", 10 bytes with the marker. The explicit
  // 10 is needed because of the zero bytes, and the literal is split so that the E of Exif is not
  // read as another hex digit of \x08.
  exif.segments.front() = {0xE1, FileBytes("\xFF\xE1\x00\x08"
                                           "Exif\0\0",
                                           10)};
  writeFile(folder.file("exif.jpg"), exif.join());
  agree.push_back(folder.file("exif.jpg"));

  Jpeg tablesFirst(plain);
  // Two passes move the 0xC4 segments to the front and keep the order within both groups.
  std::vector<std::pair<unsigned char, FileBytes>> reordered;
  for (const auto& s : tablesFirst.segments)
    if (s.first == 0xC4) reordered.push_back(s);
  for (const auto& s : tablesFirst.segments)
    if (s.first != 0xC4) reordered.push_back(s);
  // Shows that there was a 0xC4 segment to move; without one the APP0 segment would still be in
  // front and the sample would test nothing new.
  ASSERT_NE(reordered.front().first, 0xE0);
  // After the partition below the order is APP0, the Huffman tables, then the rest with the frame.
  // The walk must pass 0xC4 without taking it for a frame header.
  tablesFirst.segments = reordered;
  // Keep the APPn segment first, as recognition needs it.
  std::stable_partition(tablesFirst.segments.begin(), tablesFirst.segments.end(),
                        [](const auto& s) { return s.first == 0xE0; });
  writeFile(folder.file("dht.jpg"), tablesFirst.join());
  agree.push_back(folder.file("dht.jpg"));

  const std::vector<std::string> expected = identify(agree);
  // Lines and paths are paired by index, so a missing or extra line would shift every later
  // comparison.
  ASSERT_EQ(expected.size(), agree.size());
  for (size_t i = 0; i < agree.size(); ++i)
    EXPECT_EQ(recognised(agree[i]), expected[i]) << agree[i];

  // ImageMagick reads these; the framework does not recognise them.
  Jpeg noApp(plain);
  // Removes the APP0 segment, which was checked above to be the first one of the same file.
  noApp.segments.erase(noApp.segments.begin());
  writeFile(folder.file("noapp.jpg"), noApp.join());
  // Shows that the file is still a valid JPEG of the same size, so the "-" expected next comes
  // from the missing APPn segment and not from damage.
  ASSERT_EQ(identify({folder.file("noapp.jpg")}), std::vector<std::string>{"JPEG 37 21"});
  EXPECT_EQ(recognised(folder.file("noapp.jpg")), "-");
  writeFile(folder.file("three"), "GIF");
  EXPECT_EQ(recognised(folder.file("three")), "-");

  const std::string bookview = std::string(TOOLS_BIN_DIR) + "/bookview/bookview";
  // The tool prints tab-separated fields. An unrecognised file still gets a line, with a dash in
  // each of the three fields.
  const struct {
    std::string file, out;
  } kTool[] = {
      {folder.file("f.jpg"), "image\tJPEG\t37\t21\n"},
      {folder.file("dht.jpg"), "image\tJPEG\t37\t21\n"},
      {folder.file("a.bmp"), "image\tBMP\t37\t21\n"},
      {folder.file("noapp.jpg"), "image\t-\t-\t-\n"},
      {folder.file("three"), "image\t-\t-\t-\n"},
  };
  for (const auto& t : kTool)
    EXPECT_EQ(testsupport::run_command(quoted(bookview) + " image " + quoted(t.file)).out, t.out)
        << t.file;
  // A file that cannot be read differs from one that is not recognised: it ends in exit status 1.
  // The error text is dropped to keep the test log quiet.
  EXPECT_EQ(testsupport::run_command(quoted(bookview) + " image " + quoted(folder.file("missing")) +
                                     " 2>/dev/null")
                .status,
            1);
}

TEST_F(ImageMagickTest, CorpusImagesAgreeWithIdentify) {
  // Images are stored under running numbers such as 007, without their extension, so the type has
  // to be found from the bytes alone.
  const std::string script =
      "import sys, zipfile, glob, os\n"
      "n = 0\n"
      "for book in sorted(glob.glob(sys.argv[1] + '/epub/*.epub')):\n"
      "    z = zipfile.ZipFile(book)\n"
      "    for name in z.namelist():\n"
      "        if name.lower().endswith(('.jpg', '.jpeg', '.png', '.gif', '.bmp')):\n"
      "            n += 1\n"
      "            open(os.path.join(sys.argv[2], '%03d' % n), 'wb').write(z.read(name))\n";
  writeFile(folder.file("extract.py"), script);
  const std::string images = folder.file("images");
  // The script opens its output files directly and does not create the folder.
  std::filesystem::create_directory(images);
  ASSERT_EQ(testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                     quoted(folder.file("extract.py")) + " " + quoted(CORPUS_DIR) +
                                     " " + quoted(images))
                .status,
            0);
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(images))
    paths.push_back(entry.path());
  // directory_iterator gives no fixed order; sorting makes the order of the comparisons
  // repeatable.
  std::sort(paths.begin(), paths.end());
  // Guards against passing on an empty or barely extracted corpus.
  ASSERT_GE(paths.size(), 20u);
  const std::vector<std::string> expected = identify(paths);
  ASSERT_EQ(expected.size(), paths.size());
  int jpegsWithoutApp = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    // Four bytes reach as far as the first segment's marker. Its high half tells the kind: 0xE0
    // and 0xE1 are APPn, while 0xDB, a table, makes the file count as unrecognised.
    const FileBytes head = readFile(paths[i]).substr(0, 4);
    // A JPEG must begin with an APPn segment to be recognised.
    const bool noApp = head.size() == 4 && head.compare(0, 3, "\xFF\xD8\xFF") == 0 &&
                       (static_cast<unsigned char>(head[3]) & 0xF0) != 0xE0;
    // Adds 1 for each true value.
    jpegsWithoutApp += noApp;
    EXPECT_EQ(recognised(paths[i]), noApp ? "-" : expected[i]) << paths[i];
  }
  // Fails if every image fell under the exception, since then no size would have been compared.
  EXPECT_LT(jpegsWithoutApp, static_cast<int>(paths.size()));
}

}  // namespace
