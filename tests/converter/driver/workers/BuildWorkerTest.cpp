// The build worker and the workers' base.
#include <gtest/gtest.h>

#include <boost/thread/exceptions.hpp>
#include <boost/thread/thread.hpp>
#include <string>
#include <vector>

#include "ParsePhaseFakes.h"
#include "TavoGenStandIn.h"
#include "converter/driver/BuildWorker.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/SourceAdder.h"

using namespace phasetest;

namespace {

// Counts the texts that contain part. A text with several matches still counts once, so the result
// is a number of messages.
int count_with(const std::vector<std::string>& texts, const std::string& part) {
  int n = 0;
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace

TEST(BuildWorkerTest, EachVersionReportsOnItsPipeAndStoresTheGenerateResult) {
  const struct {
    bool version8;
    int32_t answer;
    const char* info;
    const char* call;
  } cases[] = {
      {false, 1, "Building TAVO file",
       "out.tavo v0 header sources c2 l1033 p65001 i64 map info threaded"},
      {true, 2, "Building enhanced TAVO file",
       "out.tavo8 v1 header c2 l1033 p65001 i64 v8 threaded"},
  };
  for (const auto& c : cases) {
    CapturingHandler handler;
    // The call log outlives a loop pass, so it is emptied here; otherwise the second case would
    // compare two calls with its single expected one.
    generate_log().calls.clear();
    generate_log().result = c.answer;
    TavoGen generator(c.version8 ? 1 : 0, nullptr, nullptr);
    const String output(c.version8 ? "out.tavo8" : "out.tavo", String::ENC_UTF8);
    SourceAdder sources(String("book.opf", String::ENC_UTF8));
    // Neither case answers -1, so a worker that never stores its result is noticed.
    int32_t result = -1;
    // The header collection is only passed along.
    auto* header = reinterpret_cast<HeaderCollection*>(&result);
    boost::thread thread(BuildWorker(&generator, &output, header, nullptr, nullptr,
                                     c.version8 ? nullptr : &sources, 2, 2, 1033, 65001, 64,
                                     !c.version8, !c.version8, &result, c.version8));
    // The worker holds pointers to locals of this pass, result among them, so the thread must end
    // before result is read and before they go out of scope.
    thread.join();
    EXPECT_EQ(result, c.answer);
    EXPECT_EQ(generate_log().calls, std::vector<std::string>{c.call});
    EXPECT_EQ(count_with(handler.texts(), c.info), 1) << c.info;
  }
}

TEST(BuildWorkerTest, VersionSevenMessagesComeBeforeVersionEightOnes) {
  // Both pipes open before either reports: version 8's information waits
  // for version 7's pipe to finish, as in the two-version build.
  CapturingHandler handler;
  generate_log().result = 0;
  TavoGen generator7(0, nullptr, nullptr);
  TavoGen generator8(1, nullptr, nullptr);
  const String output("out", String::ENC_UTF8);
  int32_t result7 = -1;
  int32_t result8 = -1;
  Error::open_pipe(999);  // holds both until the test lets go
  boost::thread_group group;
  // Version 8 is started first, so the expected order of messages cannot simply follow from the
  // order in which the threads start.
  group.create_thread(BuildWorker(&generator8, &output, nullptr, nullptr, nullptr, nullptr, 2, 2, 0,
                                  65001, 0, false, false, &result8, true));
  group.create_thread(BuildWorker(&generator7, &output, nullptr, nullptr, nullptr, nullptr, 2, 2, 0,
                                  65001, 0, false, false, &result7, false));
  group.join_all();
  // The held messages come out only once this pipe is closed, so the texts are read afterwards.
  Error::close_thread_pipe();
  const std::vector<std::string> texts = handler.texts();
  // Asserted rather than expected, because the next lines index both texts.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("Building TAVO file"), std::string::npos);
  EXPECT_NE(texts[1].find("Building enhanced TAVO file"), std::string::npos);
  EXPECT_EQ(result7, 0);
  EXPECT_EQ(result8, 0);
}

namespace {

// A worker whose lock fails.
class ThrowingWorker : public ThreadWorker {
 public:
  void run() override { throw boost::lock_error(); }
};

}  // namespace

TEST(BuildWorkerTest, AnExceptionEscapingRunIsReportedNotThrown) {
  CapturingHandler handler;
  ThrowingWorker worker;
  // Called on the test's own thread, where the macro would catch an escaping exception; out of a
  // boost thread it would terminate the program.
  EXPECT_NO_THROW(worker());
  EXPECT_EQ(worker.get_error(), Error::kErrContainerMemory);
  EXPECT_EQ(handler.texts().size(), 1u);
}
