// One file per data URI, shared by every writer of a conversion through the
// media collection's data-URI tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "V7MessageLog.h"
#include "converter/pipeline/DataUriFile.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/startup/Platform.h"

namespace {

namespace fs = std::filesystem;
using v7check::MessageLog;
using v7check::u8;
using v7check::utf8;

// "ABC" and "ABCD" in base64.
constexpr char kPngAbc[] = "data:image/png;base64,QUJD";
// This URI begins with the whole of kPngAbc, so a lookup that matched by prefix would wrongly give
// both the same file.
constexpr char kPngAbcd[] = "data:image/png;base64,QUJDRA==";

// The temporary base folder points at a fresh folder while it lives.
class TempBase {
 public:
  // Declare this before the media collection in a test. Locals are destroyed in reverse order, so
  // the collection can then delete its files while the folder still exists.
  TempBase() {
    char name[] = "/tmp/v7datauri-XXXXXX";
    // mkdtemp fills in the X characters inside the local buffer and returns that buffer, so the
    // path is copied into folder_ before the buffer goes out of scope.
    folder_ = mkdtemp(name);
    EXPECT_TRUE(f_set_temporary_base(folder_.c_str()));
  }
  ~TempBase() {
    EXPECT_FALSE(f_set_temporary_base(""));  // forgets the base
    // The overload that takes an error code does not throw on a file system error, which matters
    // inside a destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // Directory order is unspecified, so callers use the number of entries and not their positions.
  // Subfolders are not entered.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder_)) out.push_back(entry.path());
    return out;
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

std::unique_ptr<MediaCollection> make_collection() {
  return std::make_unique<MediaCollection>(nullptr, true, nullptr, true, false, false);
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so comparing with known content also proves that the file exists.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DataUriFile, EqualUrisShareOneFileAndOthersGetTheirOwn) {
  MessageLog log;
  TempBase base;
  std::string first_path;
  {
    // The inner block ends the collection while the base folder still stands. The check after the
    // block therefore sees the collection's own clean-up and not the removal done by TempBase.
    auto media = make_collection();
    Error report;
    String first, again, other;
    ASSERT_TRUE(f_data_uri_file(media.get(), report, u8(kPngAbc), u8("a.html"), first));
    // The page name differs from the first call but the URI is the same, so the file must be found
    // by the URI alone.
    ASSERT_TRUE(f_data_uri_file(media.get(), report, u8(kPngAbc), u8("b.html"), again));
    ASSERT_TRUE(f_data_uri_file(media.get(), report, u8(kPngAbcd), u8("a.html"), other));
    first_path = utf8(first);
    EXPECT_EQ(utf8(again), first_path);
    EXPECT_NE(utf8(other), first_path);
    EXPECT_EQ(fs::path(first_path).parent_path(), fs::path(base.folder()));
    EXPECT_EQ(fs::path(first_path).extension(), ".png");
    EXPECT_EQ(read_file(first_path), "ABC");
    EXPECT_EQ(read_file(utf8(other)), "ABCD");
    struct stat info {};
    ASSERT_EQ(stat(first_path.c_str(), &info), 0);
    // The mask keeps the permission bits: the owner may read and write, and nobody else has
    // access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Exactly the two data files: no reservation name is left beside them.
    EXPECT_EQ(base.files().size(), 2u);
  }
  // The collection removes its temporary files.
  EXPECT_FALSE(fs::exists(first_path));
  // Neither making, sharing nor removing the files may report a message.
  EXPECT_TRUE(log.lines().empty());
}

struct BadUri {
  const char* name;
  const char* uri;
};

class DataUriFileRefuses : public ::testing::TestWithParam<BadUri> {};

// A refused URI must leave no trace on disk and must give exactly one warning, which names the
// page that holds the URI.
TEST_P(DataUriFileRefuses, WithWarning14224AndNoFile) {
  MessageLog log;
  TempBase base;
  auto media = make_collection();
  Error report;
  // The output starts with an old value to show that a refusal clears it. Otherwise a caller that
  // ignored the result could go on with a path from an earlier call.
  String path = u8("stale");
  EXPECT_FALSE(f_data_uri_file(media.get(), report, u8(GetParam().uri), u8("page.html"), path));
  EXPECT_TRUE(path.is_empty());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning 14224 \"page.html\""});
  EXPECT_TRUE(base.files().empty());
}

// The subtype cases cover path characters, a dot, a plus sign and a name of nine letters. The
// subtype supplies the file extension, as .png does for image/png, so it must not be able to shape
// the path. The last two lack the base64 marker and the data.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataUriFileRefuses,
    ::testing::Values(BadUri{"climbing_type", "data:image/../../x;base64,QUJD"},
                      BadUri{"dotted_subtype", "data:image/p.ng;base64,QUJD"},
                      BadUri{"long_subtype", "data:image/abcdefghi;base64,QUJD"},
                      BadUri{"plus_in_subtype", "data:image/svg+xml;base64,QUJD"},
                      BadUri{"not_base64", "data:image/png,QUJD"},
                      BadUri{"no_data", "data:image/png;base64,"}),
    [](const ::testing::TestParamInfo<BadUri>& info) { return std::string(info.param.name); });

TEST(DataUriFile, NeedsACollection) {
  TempBase base;
  Error report;
  String path;
  EXPECT_FALSE(f_data_uri_file(nullptr, report, u8(kPngAbc), u8("a.html"), path));
  EXPECT_TRUE(base.files().empty());
}

// The prefix matches in upper case too. An image type is not enough: the base64 marker is
// required, and a text with a second data: after the first URI is refused.
TEST(DataUriFile, ImageDataUriTest) {
  struct Case {
    const char* text;
    bool image;
  } cases[] = {{"data:image/png;base64,QUJD", true},
               {"DATA:IMAGE/PNG;base64,QUJD", true},
               {"data:text/plain;base64,QUJD", false},
               {"data:image/png;base64,QUJD data:", false},
               {"x.png", false},
               {"data:image/png;image/png", false}};
  for (const Case& c : cases) EXPECT_EQ(f_is_image_data_uri(c.text), c.image) << c.text;
}

// Parse threads meeting one data URI at once make one file between them
// (run under ThreadSanitizer by the tsan preset).
TEST(DataUriFile, ThreadsSharingACollectionMakeOneFile) {
  TempBase base;
  auto media = make_collection();
  constexpr int kThreads = 4;
  // The vector has its full size before the threads start, and a thread writes to its own element
  // alone, so the paths need no lock.
  std::vector<std::string> paths(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // The error object belongs to one thread; the collection is the shared part under test, with
      // 4 times 20 calls for the same URI.
      Error report;
      for (int round = 0; round < 20; ++round) {
        String path;
        if (f_data_uri_file(media.get(), report, u8(kPngAbc), u8("a.html"), path))
          paths[t] = utf8(path);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // A thread that never succeeded leaves an empty path and differs here. If all of them failed the
  // paths would be equal, but the file count below would then be 0 and not 1.
  for (const std::string& path : paths) EXPECT_EQ(path, paths[0]);
  EXPECT_EQ(base.files().size(), 1u);
}

}  // namespace
