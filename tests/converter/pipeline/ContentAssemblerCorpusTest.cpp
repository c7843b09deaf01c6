// The version-8 assembler over real books: the sample book and the corpus
// EPUBs (../shared/corpus/epub; a missing corpus fails the test), their
// spine documents in spine order, each handed over as a prepared text the
// way the parse thread does. The text stream, its links patched, must be
// the one bookdump v8cut -links writes for the same files, and the files must be announced once
// each, in that order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PipelineTestSupport.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/ContentAssembler.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using pipeline_test::MessageLog;
using testsupport::quoted;

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string stream_bytes(TavoGen& build) {
  RawFile& stream = build.get_text_stream();
  const int32_t end = stream.Seek(0, RAWFILE_SEEK_END);
  std::string bytes(end > 0 ? static_cast<size_t>(end) : 0, '\0');
  stream.Seek(0, RAWFILE_SEEK_SET);
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Seek(0, RAWFILE_SEEK_END);
  return bytes;
}

class ContentAssemblerCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/assembler-corpus-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The book through the version-8 assembler and through bookdump v8cut.
  void compare(const std::vector<std::string>& files) {
    std::string names;
    for (const std::string& f : files) names += " " + quoted(f);
    const std::string out = dir_ + "/v8cut.out";
    testsupport::run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
                             " v8cut -links " + quoted(out) + names + " > /dev/null");
    const std::string expected = read_bytes(out);

    std::string stream;
    std::vector<std::string> announced;
    {
      MessageLog log;
      LinkResolver links;
      TavoGen build(1, &links, nullptr);
      ASSERT_TRUE(build.reset());
      // The media collection as the tool makes it.
      MediaCollection media(nullptr, true, nullptr, true, false, false);
      const std::string first = files.front();
      media.book_folder = String(first.substr(0, first.rfind('/')).c_str(), String::ENC_UTF8);
      ContentAssembler assembler(build, &media, &links, true, false, 1, 0, true, 0);
      for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(assembler.file_index(), static_cast<int32_t>(i));
        const std::string bytes = read_bytes(files[i]);
        String text;
        text.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), String::ENC_UTF8);
        text.select_all();
        assembler.set_file_info(text);
        // A file with markup errors still writes what it can: the comparison
        // below judges the output.
        (void)assembler.parse_file(String(files[i].c_str(), String::ENC_UTF8), -1, true, false,
                                   false, false, 0);
      }
      assembler.finish_links();
      // Both sides patch the links they collected into the text.
      links.write_link_uris(build.get_text_stream());
      links.write_media_id_links(build.get_text_stream());
      stream = stream_bytes(build);
      for (const std::string& l : log.lines)
        if (l.rfind("info 1003 ", 0) == 0) announced.push_back(l.substr(10));
      EXPECT_EQ(build.file_count, static_cast<int32_t>(files.size()));
    }
    f_remove_image_temp_dir();
    size_t at = 0;
    while (at < stream.size() && at < expected.size() && stream[at] == expected[at]) ++at;
    EXPECT_TRUE(stream == expected)
        << names << "\nfirst difference at " << at << " of " << stream.size() << " / "
        << expected.size() << ":\n"
        << stream.substr(at < 40 ? 0 : at - 40, 120) << "\n---- bookdump v8cut:\n"
        << expected.substr(at < 40 ? 0 : at - 40, 120);
    std::vector<std::string> want;
    for (const std::string& f : files) want.push_back(f.substr(f.rfind('/') + 1));
    EXPECT_EQ(announced, want);
  }

  std::string dir_;
};

TEST_F(ContentAssemblerCorpus, SampleBook) {
  const std::string book = std::string(TEST_DATA_DIR) + "/../../samples/lantern-keeper";
  compare({book + "/chapter1.xhtml", book + "/chapter2.xhtml", book + "/chapter3.xhtml"});
}

TEST_F(ContentAssemblerCorpus, CorpusBooksInSpineOrder) {
  std::vector<std::vector<std::string>> books;
  std::string why;
  ASSERT_TRUE(testsupport::unpack_book_spines(testsupport::book_corpus_dir(), dir_, books, why))
      << why;
  size_t compared = 0;
  for (const std::vector<std::string>& files : books) {
    if (files.empty()) continue;
    compare(files);
    ++compared;
  }
  EXPECT_GE(compared, 5u);
}

}  // namespace
