// Element and link records against tests/oracles/vlx_records.py: what we
// write decodes to the samples' descriptions, what the oracle writes from
// them is byte for byte what we write, and reads back equal.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "RecordSamples.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using namespace recordsamples;
using testsupport::quoted;

// Runs the Python oracle on files in one scratch folder: put() writes an input, run() starts the
// script with paths to such files, and get() reads what it produced. The folder is a member, so
// all files of one check share it.
struct Oracle {
  testsupport::ScratchFolder folder{"vlx-records"};

  // The interpreter and script paths are quoted, but the arguments go to the shell as they are.
  // Callers must quote their own paths, and may add a redirection.
  testsupport::CommandRun run(const std::string& arguments) const {
    return testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                    quoted(std::string(ORACLES_DIR) + "/vlx_records.py") + " " +
                                    arguments);
  }
  std::string put(const std::string& name, const std::string& bytes) const {
    const std::string path = folder.file(name);
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // oracle opens it. Binary mode keeps bytes equal to a line feed unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file that does not exist reads as an empty string; the status of the run tells the two
  // apart.
  std::string get(const std::string& name) const {
    std::ifstream in(folder.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

std::string asString(const ZTM::Foundation::ByteVector& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Runs the oracle on both sides for one kind of record ("elements" or
// "links"): the decoding of `written` must equal the description, and the
// oracle's bytes for the description must equal `written`. Returns the
// oracle's bytes.
std::string checkAgainstOracle(const char* kind, const std::string& written,
                               const char* description) {
  Oracle oracle;
  const std::string ours = oracle.put("ours.bin", written);
  const std::string described = oracle.put("described.jsonl", description);
  // The description passes through the oracle too, so the decoded records are compared with text
  // that the same script printed.
  const auto decoded = oracle.run(std::string("decode-") + kind + " " + quoted(ours));
  const auto canon = oracle.run("canon " + quoted(described));
  // EXPECT is needed here because gtest's ASSERT macros work only in functions that return void.
  EXPECT_EQ(decoded.status, 0);
  EXPECT_EQ(canon.status, 0);
  EXPECT_EQ(decoded.out, canon.out);
  const auto wrote = oracle.run(std::string("write-") + kind + " " + quoted(described) + " " +
                                quoted(oracle.folder.file("theirs.bin")));
  EXPECT_EQ(wrote.status, 0);
  const std::string theirs = oracle.get("theirs.bin");
  EXPECT_EQ(theirs, written) << "the oracle writes other bytes";
  return theirs;
}

}  // namespace

TEST(RecordsOracle, ElementRecordsOfEveryKind) {
  const Elements samples = sampleElements();
  const std::string theirs =
      checkAgainstOracle("elements", asString(writeElements(samples)), kSampleElementsJson);
  // The bytes read back are the oracle's, so the reader is tested on records it did not get from
  // our writer.
  ZTM::Foundation::ByteVector bytes(theirs.begin(), theirs.end());
  Elements back;
  ASSERT_TRUE(readElements(bytes, back));
  // The sizes must agree before the loop, which uses the index of a sample on both lists.
  ASSERT_EQ(back.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    EXPECT_TRUE(sameElement(*samples[i], *back[i])) << "element " << i;
}

TEST(RecordsOracle, LinkRecordsOfEveryKind) {
  const Links samples = sampleLinks();
  const std::string theirs =
      checkAgainstOracle("links", asString(writeLinks(samples)), kSampleLinksJson);
  ZTM::Foundation::ByteVector bytes(theirs.begin(), theirs.end());
  Links back;
  ASSERT_TRUE(readLinks(bytes, back));
  ASSERT_EQ(back.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    EXPECT_TRUE(sameLink(*samples[i], *back[i])) << "link " << i;
  // Index 7 is the store link of sampleLinks(). Its sample carries a catalogue id, yet the link
  // read back has an empty one; sameLink does not look at this field.
  const auto* store = static_cast<const VLX::Reader::INorvanLink*>(
      back[7]->getUnsafeItem(VLX::Reader::ILink::eLinkNorvan));
  ASSERT_NE(store, nullptr);
  EXPECT_STREQ(store->getCTID().getData(), "") << "the catalogue id is not part of the record";
}

TEST(RecordsOracle, TheOracleRefusesTruncatedRecords) {
  const std::string written = asString(writeLinks(sampleLinks()));
  Oracle oracle;
  // Only the last record loses a byte; those before it stay whole, so the oracle must notice the
  // short end itself.
  const std::string cut = oracle.put("cut.bin", written.substr(0, written.size() - 1));
  // The expected error text is discarded by the shell; the status of 1 is what counts.
  EXPECT_EQ(oracle.run("decode-links " + quoted(cut) + " 2>/dev/null").status, 1);
}
