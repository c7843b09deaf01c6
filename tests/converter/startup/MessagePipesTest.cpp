// Per-thread message pipes: held-back warnings and infos come out grouped
// by pipe, lowest pipe first; errors are written at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Memory.h"
#include "HandlerTestSupport.h"
#include "Unicode/String.h"
#include "converter/startup/MessagePipes.h"
#include "converter/startup/TomeforgeErrorHandler.h"
#include "support/TestPaths.h"

using namespace handler_test;

namespace {

// One line per warning 14001 naming the given text.
std::string w14001(const std::string& name) {
  return "Warning(tavogen):W14001: Hyperlink not resolved:  " + name + "\r\n";
}

class MessagePipesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(f_get_error_handler(), nullptr);
    handler_ = std::make_unique<CapturingHandler>();
  }
  void TearDown() override {
    a_.stop();
    b_.stop();
    handler_.reset();
    EXPECT_EQ(f_get_error_handler(), nullptr);
  }

  // Raises warning 14001 naming text from the calling thread.
  void warn(const char* text) { Error().set_warning(14001, handler_->name(text)); }

  std::unique_ptr<CapturingHandler> handler_;
  WorkerThread a_;
  WorkerThread b_;
};

TEST_F(MessagePipesTest, LowerPipeIsShownAndHigherOneWaitsForIt) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([] { Error::open_pipe(11); });
  EXPECT_EQ(handler_->get_shown_pipe(), 10u);
  b_.run([&] { warn("b"); });
  EXPECT_TRUE(handler_->written.empty());
  a_.run([&] { warn("a"); });
  EXPECT_EQ(handler_->texts(), std::vector<std::string>{w14001("a")});
  b_.run([] { Error::close_pipe(11); });
  EXPECT_EQ(handler_->written.size(), 1u);
  a_.run([] { Error::close_pipe(10); });
  EXPECT_EQ(handler_->texts(), (std::vector<std::string>{w14001("a"), w14001("b")}));
  EXPECT_EQ(handler_->get_shown_pipe(), ErrorHandler::kNoPipe);
}

TEST_F(MessagePipesTest, OpeningALowerPipeMakesItShown) {
  b_.run([] { Error::open_pipe(11); });
  EXPECT_EQ(handler_->get_shown_pipe(), 11u);
  a_.run([] { Error::open_pipe(10); });
  EXPECT_EQ(handler_->get_shown_pipe(), 10u);
  b_.run([&] { warn("b"); });
  EXPECT_TRUE(handler_->written.empty());
  a_.run([] { Error::close_pipe(10); });
  // Pipe 11 is still open: it is shown now and writes through.
  EXPECT_EQ(handler_->texts(), std::vector<std::string>{w14001("b")});
  EXPECT_EQ(handler_->get_shown_pipe(), 11u);
  b_.run([&] { warn("b2"); });
  EXPECT_EQ(handler_->last(), w14001("b2"));
}

TEST_F(MessagePipesTest, ClosedButWaitingPipeWritesNewMessagesAtOnce) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([&] {
    Error::open_pipe(11);
    warn("held");
    Error::close_pipe(11);  // closed, still waiting for 10
    warn("late");
  });
  EXPECT_EQ(handler_->texts(), std::vector<std::string>{w14001("late")});
  a_.run([] { Error::close_pipe(10); });
  EXPECT_EQ(handler_->texts(), (std::vector<std::string>{w14001("late"), w14001("held")}));
}

TEST_F(MessagePipesTest, UnboundThreadsWriteAtOnce) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([&] { warn("never bound"); });
  EXPECT_EQ(handler_->last(), w14001("never bound"));
  b_.run([&] {
    Error::open_pipe(11);
    Error::close_thread_pipe();
    warn("unbound again");
  });
  EXPECT_EQ(handler_->last(), w14001("unbound again"));
}

TEST_F(MessagePipesTest, ErrorsSkipThePipes) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([&] {
    Error::open_pipe(11);
    warn("held");
    Error().set_error(30002);
    Error().set_info(1041, 3);
  });
  ASSERT_EQ(handler_->written.size(), 1u);
  EXPECT_EQ(handler_->last(), "Error(tomeforge):E30002: Source file not specified\r\n");
  a_.run([] { Error::close_pipe(10); });
  const std::vector<std::string> texts = handler_->texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], w14001("held"));
  EXPECT_EQ(texts[2], "Info(tavogen):I1041: The file format version is V3\r\n");
}

// A held message shows the texts its names had when it was raised, however
// the slots are reused while it waits; the slots hold their new texts again
// afterwards.
TEST_F(MessagePipesTest, HeldMessageKeepsItsNamesWhileTheSlotsAreReused) {
  a_.run([] { Error::open_pipe(10); });
  const uint32_t id = handler_->name("before", Error::PERSIST_SHORT);
  b_.run([&] {
    Error::open_pipe(11);
    Error().set_warning(14001, id);
    Error().set_warning(3001, 12, 399, id);  // a line number and a free slot
  });
  handler_->register_name_internal("after", Error::PERSIST_SHORT, Error::PERSIST_SHORT, id);
  a_.run([] { Error::close_pipe(10); });
  ASSERT_EQ(handler_->texts().size(), 2u);
  EXPECT_EQ(handler_->texts()[0], w14001("before"));
  EXPECT_NE(handler_->texts()[1].find("\r\nbefore       line: 0000012\r\n"), std::string::npos)
      << handler_->texts()[1];
  EXPECT_STREQ(handler_->get_name(id), "after");
  EXPECT_EQ(handler_->get_name(399), nullptr);
}

// With the name table full, names registered while messages wait recycle
// the slots those messages name; every held message still shows its own.
TEST_F(MessagePipesTest, HeldMessagesSurviveAFullNameTable) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([&] {
    Error::open_pipe(11);
    for (int i = 0; i < 1000; ++i) warn(("name " + std::to_string(i)).c_str());
  });
  a_.run([] { Error::close_pipe(10); });
  const std::vector<std::string> texts = handler_->texts();
  ASSERT_EQ(texts.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(texts[i], w14001("name " + std::to_string(i)));
}

// Without memory for a message's names (its pipe has room for the message)
// it is written at once, not lost; what the pipe held stays held.
TEST_F(MessagePipesTest, HeldMessageWithoutMemoryForItsNamesIsWrittenAtOnce) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([&] {
    Error::open_pipe(11);
    warn("held");
    const uint32_t id = handler_->name("now");
    AllocationFailureScope fail(0);
    Error().set_warning(14001, id);
  });
  EXPECT_EQ(handler_->texts(), std::vector<std::string>{w14001("now")});
  a_.run([] { Error::close_pipe(10); });
  EXPECT_EQ(handler_->last(), w14001("held"));
}

TEST_F(MessagePipesTest, EndOfDataWarningNeverReachesAPipe) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([] {
    Error::open_pipe(11);
    Error error;
    error.set_warning(Error::kWarnEndOfData);
    EXPECT_EQ(error.get_warning(), 1001);
  });
  a_.run([] { Error::close_pipe(10); });
  b_.run([] { Error::close_pipe(11); });
  EXPECT_TRUE(handler_->written.empty());
}

TEST_F(MessagePipesTest, HeldInfosKeepTheirValues) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([] {
    Error::open_pipe(11);
    Error().set_info(1039, 5, 7);
  });
  EXPECT_TRUE(handler_->written.empty());
  a_.run([] { Error::close_pipe(10); });
  EXPECT_EQ(handler_->last(),
            "Info(tavogen):I1039: Final stats - text compressed to (in % of original size):  "
            "5.07%\r\n");
}

TEST_F(MessagePipesTest, ClosingAnUnknownPipeDoesNothing) {
  a_.run([] { Error::open_pipe(10); });
  handler_->close_pipe(99);
  EXPECT_EQ(handler_->get_shown_pipe(), 10u);
  EXPECT_EQ(handler_->find_pipe(99), -1);
  EXPECT_EQ(handler_->find_pipe(10), 0);
}

// The binding dies with its thread: the pipe is closed as if the thread
// had closed it, so what waited behind it comes out.
TEST_F(MessagePipesTest, ThreadEndClosesItsPipe) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([&] {
    Error::open_pipe(11);
    warn("from b");
  });
  EXPECT_TRUE(handler_->written.empty());
  a_.stop();  // never closed pipe 10 itself
  EXPECT_EQ(handler_->texts(), std::vector<std::string>{w14001("from b")});
  EXPECT_EQ(handler_->get_shown_pipe(), 11u);
  b_.stop();
  EXPECT_EQ(handler_->get_shown_pipe(), ErrorHandler::kNoPipe);
}

// A pipe that is never closed (its thread went on to another pipe) holds
// the pipes above it back until the run ends; then everything is written,
// lowest pipe first.
TEST_F(MessagePipesTest, RunEndWritesEveryHeldMessageInPipeOrder) {
  a_.run([&] {
    Error::open_pipe(10);
    warn("10 first");
    Error::open_pipe(13);  // pipe 10 stays open for good
    warn("13");
  });
  b_.run([&] {
    Error::open_pipe(12);
    warn("12");
    Error::open_pipe(11);
    warn("11");
  });
  EXPECT_EQ(handler_->texts(), std::vector<std::string>{w14001("10 first")});
  a_.stop();
  b_.stop();
  EXPECT_EQ(handler_->written.size(), 1u);
  handler_->flush_all_pipes();
  EXPECT_EQ(handler_->texts(), (std::vector<std::string>{w14001("10 first"), w14001("11"),
                                                         w14001("12"), w14001("13")}));
  EXPECT_EQ(handler_->get_shown_pipe(), ErrorHandler::kNoPipe);
}

TEST_F(MessagePipesTest, ManyPipesOpenedAndClosedOutOfOrderComeOutInPipeOrder) {
  // One pipe per file of a large book, in a scrambled order; the lowest
  // stays open until the others have all been closed.
  constexpr uint32_t kPipes = 300;
  std::vector<uint32_t> order;
  for (uint32_t i = 1; i <= kPipes; ++i) order.push_back((i * 7919) % kPipes + 1);
  a_.run([&] {
    Error::open_pipe(1000);
    warn("1000");
  });
  b_.run([&] {
    for (uint32_t id : order) {
      Error::open_pipe(1000 + id);
      warn(std::to_string(1000 + id).c_str());
      Error::close_pipe(1000 + id);
    }
    // A pipe opened again after it was closed holds its messages anew.
    Error::open_pipe(1000 + kPipes / 2);
    warn("again");
    Error::close_pipe(1000 + kPipes / 2);
  });
  EXPECT_EQ(handler_->texts(), std::vector<std::string>{w14001("1000")});
  a_.run([] { Error::close_pipe(1000); });
  std::vector<std::string> expected;
  for (uint32_t id = 1000; id <= 1000 + kPipes; ++id) {
    expected.push_back(w14001(std::to_string(id)));
    if (id == 1000 + kPipes / 2) expected.push_back(w14001("again"));
  }
  EXPECT_EQ(handler_->texts(), expected);
  EXPECT_EQ(handler_->get_shown_pipe(), ErrorHandler::kNoPipe);
}

// A binding made on one handler means nothing to the next one, even on the
// same thread.
TEST_F(MessagePipesTest, BindingOfAnEarlierHandlerIsForgotten) {
  a_.run([] { Error::open_pipe(12); });
  handler_.reset();
  handler_ = std::make_unique<CapturingHandler>();
  b_.run([] { Error::open_pipe(10); });
  a_.run([&] { warn("a"); });
  EXPECT_EQ(handler_->last(), w14001("a"));
}

TEST_F(MessagePipesTest, MessageThatCannotBeHeldIsWrittenAtOnce) {
  a_.run([] { Error::open_pipe(10); });
  b_.run([&] {
    Error::open_pipe(11);
    const uint32_t id = handler_->name("no room");
    f_fail_allocation_after(0);
    Error().set_warning(14001, id);
    f_fail_allocation_after(-1);
  });
  EXPECT_EQ(handler_->last(), w14001("no room"));
}

// Many threads report at once; each pipe's messages come out together, in
// their order, pipes in id order.
TEST_F(MessagePipesTest, ConcurrentPipesComeOutInOrder) {
  constexpr int kThreads = 8;
  constexpr int kMessages = 100;
  std::latch opened(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Error::open_pipe(100 + static_cast<uint32_t>(kThreads - 1 - t));
      opened.arrive_and_wait();
      Error error;
      for (int i = 0; i < kMessages; ++i)
        error.set_info(1002, static_cast<uint32_t>((kThreads - 1 - t) * 1000 + i));
      if (t % 2 == 0) Error::close_thread_pipe();
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> texts = handler_->texts();
  ASSERT_EQ(texts.size(), static_cast<size_t>(kThreads * kMessages));
  for (int k = 0; k < kThreads * kMessages; ++k) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07d", (k / kMessages) * 1000 + k % kMessages);
    EXPECT_EQ(texts[static_cast<size_t>(k)],
              std::string("Info(tavogen):I1002: Parsing files  ") + digits + "\r\n");
  }
}

// ---- Golden run ------------------------------------------------------------------------
//
// Four workers bound to pipes 10 to 13, started and closing in shuffled
// order, raise a table of codes through the console handler; a fifth
// leaves a pipe waiting behind one that is never closed. Standard output
// must equal the golden file byte for byte.

struct Raise {
  char kind;
  int32_t code;
  const char* names[3];  // name values; null = the number below or absent
  uint32_t numbers[3];
};

constexpr uint32_t N = kNo;

void raise(const Raise& r) {
  uint32_t p[3];
  for (int i = 0; i < 3; ++i) {
    if (r.names[i] == nullptr) {
      p[i] = r.numbers[i];
      continue;
    }
    const int id = Error::register_name(String(r.names[i], String::ENC_UTF8), Error::PERSIST_SHORT);
    p[i] = static_cast<uint32_t>(id);
  }
  Error error;
  if (r.kind == 'W')
    error.set_warning(r.code, p[0], p[1], p[2]);
  else if (r.kind == 'I')
    error.set_info(r.code, p[0], p[1], p[2]);
  else
    error.set_error(r.code, p[0], p[1], p[2]);
}

const std::vector<Raise> kPipeTables[4] = {
    {// pipe 10
     {'W', 14001, {"ch10.html", nullptr, nullptr}, {N, N, N}},
     {'I', 1002, {nullptr, nullptr, nullptr}, {42, N, N}},
     {'W', 3005, {"style10.css", nullptr, nullptr}, {N, N, N}}},
    {                                                           // pipe 11
     {'W', 14001, {"ch10.html", nullptr, nullptr}, {N, N, N}},  // printed once
     {'W', 24003, {"Figure 1", "ch11.html", nullptr}, {N, N, N}},
     {'I', 1039, {nullptr, nullptr, nullptr}, {5, 7, N}}},
    {// pipe 12
     {'W', 2002, {nullptr, nullptr, nullptr}, {2000000, 45, N}},
     {'I', 1013, {"cover.jpg", nullptr, nullptr}, {N, N, N}},  // not verbose: hidden
     {'I', 1015, {"http://example.com/a.css", nullptr, nullptr}, {N, N, N}}},
    {// pipe 13
     {'W', 29001, {"unsupported property: color", "ch13.html", nullptr}, {N, N, 12}},
     {'W', 31002, {"ch13.html", "blink", "style"}, {N, N, N}},
     {'I', 4007, {nullptr, nullptr, nullptr}, {1234, 56, N}},
     {'W', 14004, {nullptr, nullptr, nullptr}, {N, N, N}},  // no line end
     {'I', 1002, {nullptr, nullptr, nullptr}, {7, N, N}}},
};

void golden_run() {
  TomeforgeErrorHandler handler(kLanguageEnglish, stdout);
  const uint32_t kStart[4] = {2, 0, 3, 1};  // worker k starts kStart[k]-th
  std::latch opened(4);
  std::latch error_raised(1);
  std::vector<std::thread> workers(4);
  for (uint32_t order = 0; order < 4; ++order) {
    const uint32_t k = static_cast<uint32_t>(std::find(kStart, kStart + 4, order) - kStart);
    workers[k] = std::thread([&, k] {
      Error::open_pipe(10 + k);
      opened.arrive_and_wait();
      if (k == 2) {
        raise({'E', 21019, {nullptr, "big.png", nullptr}, {2000000, N, N}});
        error_raised.count_down();
      }
      error_raised.wait();
      for (const Raise& r : kPipeTables[k]) raise(r);
      if (k == 0)
        Error::close_pipe(10);
      else if (k == 1)
        Error::close_thread_pipe();
      else if (k == 3)
        Error::close_pipe(13);
      // Worker 2 just ends: its pipe closes with it.
    });
  }
  // Joined in another order again.
  for (uint32_t k : {3u, 1u, 0u, 2u}) workers[k].join();

  std::thread late([] {
    Error::open_pipe(16);  // shown, never closed
    raise({'W', 14002, {"late16.html", nullptr, nullptr}, {N, N, N}});
    Error::open_pipe(17);
    raise({'W', 14003, {"late17.html", nullptr, nullptr}, {N, N, N}});
  });
  late.join();
  raise({'I', 1041, {nullptr, nullptr, nullptr}, {3, N, N}});
  // The handler goes at the end of the run: pipe 17 is written then.
}

TEST(MessagePipesGolden, FourWorkersMatchTheGoldenOutput) {
  ASSERT_EQ(f_get_error_handler(), nullptr);
  std::ifstream in(std::string(TEST_DATA_DIR) + "/converter/pipes_golden.txt", std::ios::binary);
  ASSERT_TRUE(in) << "missing golden file";
  const std::string golden((std::istreambuf_iterator<char>(in)), {});
  testing::internal::CaptureStdout();
  golden_run();
  std::fflush(stdout);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, golden);
  EXPECT_EQ(f_get_error_handler(), nullptr);
}

}  // namespace
