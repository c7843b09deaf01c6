// f_generate_versions: which builds run where, the size report, the join
// and the outcome.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "GeneratorTestSupport.h"
#include "SystemUnix/FileSystem.h"
#include "TavoGenTestSupport.h"
#include "converter/generator/BoundaryJoinWriter.h"
#include "converter/generator/GenerateVersions.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "support/SaveLog.h"

// The container append, failing on request (linked with --wrap).
extern "C" bool __real__ZN18BoundaryJoinWriter25append_resource_containerERK6StringS2_(
    BoundaryJoinWriter*, const String&, const String&);
namespace {
bool g_fail_container_append = false;
}  // namespace
extern "C" bool __wrap__ZN18BoundaryJoinWriter25append_resource_containerERK6StringS2_(
    BoundaryJoinWriter* join, const String& container, const String& info) {
  if (g_fail_container_append) return false;
  return __real__ZN18BoundaryJoinWriter25append_resource_containerERK6StringS2_(join, container,
                                                                                info);
}

namespace {

using gentest::u8;

// Every message with the thread that raised it; safe for the build threads.
class ThreadLog : public ErrorSink {
 public:
  ThreadLog() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~ThreadLog() override { f_set_error_handler(previous_); }

  struct Line {
    std::string kind;
    int32_t code;
    uint32_t p1;
    std::thread::id thread;
  };

  void report_error(int32_t code, uint32_t p1, uint32_t, uint32_t) override {
    add("error", code, p1);
  }
  void report_warning(int32_t code, uint32_t p1, uint32_t, uint32_t, uint32_t) override {
    add("warning", code, p1);
  }
  void report_info(int32_t code, uint32_t p1, uint32_t, uint32_t) override {
    add("info", code, p1);
  }
  int register_name(const String&, EIdPersistance) override { return 0; }
  void flush() override {}

  std::vector<Line> find(const std::string& kind, int32_t code) const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<Line> out;
    for (const Line& l : lines_)
      if (l.kind == kind && l.code == code) out.push_back(l);
    return out;
  }
  bool has(const std::string& kind, int32_t code) const { return !find(kind, code).empty(); }
  std::vector<int32_t> codes(const std::string& kind) const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<int32_t> out;
    for (const Line& l : lines_)
      if (l.kind == kind) out.push_back(l.code);
    return out;
  }

 private:
  void add(const char* kind, int32_t code, uint32_t p1) {
    std::lock_guard<std::mutex> hold(mutex_);
    lines_.push_back({kind, code, p1, std::this_thread::get_id()});
  }
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  ErrorSink* previous_;
};

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The records of a book whose bytes are "BOUNDARY".
std::vector<uint16_t> boundary_records(const std::string& path) {
  std::vector<uint16_t> found;
  std::unique_ptr<PalmDatabase> db = gentest::open_database(path);
  if (!db) return found;
  const uint32_t count = db->RecordsCount();
  db.reset();
  for (uint32_t n = 0; n < count; ++n)
    if (gentest::record_bytes(path, static_cast<uint16_t>(n)) == "BOUNDARY")
      found.push_back(static_cast<uint16_t>(n));
  return found;
}

// Two builds of one small book, ready to generate.
struct TwoBuilds {
  TwoBuilds() : version7(0, &links7, nullptr), version8(1, &links8, nullptr) {
    for (TavoGen* build : {&version7, &version8}) {
      EXPECT_TRUE(build->reset());
      EXPECT_TRUE(build->reset_indexes(65001, 9, String(), String()));
      build->source_path = u8(dir.file("book.html"));
      build->begin_source_file(u8(dir.file("book.html")), false);
      const std::string text = "<html><body><p>Both builds hold this text.</p>";
      build->get_text_stream().Write(text.data(), static_cast<uint32_t>(text.size()));
    }
    header.set_title(u8("Two Builds"));
  }
  int32_t run(bool build7, bool build8) {
    return f_generate_versions(u8(output()), &version7, &version8, &header, &media, nullptr,
                               nullptr, 2, 2, 9, 65001, 128, build7, build8, false);
  }
  std::string output() const { return dir.file("out.book"); }

  gentest::ScratchDir dir;
  LinkResolver links7;
  LinkResolver links8;
  TavoGen version7;
  TavoGen version8;
  HeaderCollection header;
  MediaCollection media{nullptr, true, nullptr, true, false, false};
};

TEST(GenerateVersions, WhichBuildsRunWhereAndWhatIsLeft) {
  struct Case {
    bool build7;
    bool build8;
    int32_t worker_threads;  // threads other than the caller's that built
    bool sizes_and_join;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {true, false, 1, false, {"out.book"}},
      {false, true, 0, false, {"out.book"}},
      {false, false, 0, false, {}},
      {true, true, 2, true, {"out.book"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.build7) + std::to_string(c.build8));
    ThreadLog log;
    TwoBuilds book;
    EXPECT_EQ(book.run(c.build7, c.build8), 0);
    EXPECT_EQ(log.codes("error"), std::vector<int32_t>{});
    EXPECT_TRUE(log.has("info", 1036));
    EXPECT_EQ(folder_entries(book.dir.path()), c.files);

    // Each build announces itself on the thread that runs it.
    std::set<std::thread::id> builders;
    for (int32_t code : {1015, 1016})
      for (const ThreadLog::Line& l : log.find("info", code)) builders.insert(l.thread);
    const auto caller = std::this_thread::get_id();
    EXPECT_EQ(static_cast<int32_t>(builders.size() - builders.count(caller)), c.worker_threads);
    EXPECT_EQ(log.has("info", 1015), c.build7);
    EXPECT_EQ(log.has("info", 1016), c.build8);
    if (c.build8 && !c.build7) {
      EXPECT_EQ(builders.count(caller), 1u);
    }

    EXPECT_EQ(log.has("info", 15000), c.sizes_and_join);
    EXPECT_EQ(log.has("info", 15001), c.sizes_and_join);
    std::string text;
    if (!c.files.empty()) {
      EXPECT_EQ(boundary_records(book.output()).size(), c.sizes_and_join ? 1u : 0u);
      ASSERT_TRUE(gentest::read_book_text(book.output(), text));
      EXPECT_NE(text.find("Both builds hold this text."), std::string::npos);
    }
  }
}

// The finished book reaches the disk before it replaces the output, its
// folder after; the parts a joined build reads and removes never wait for
// the disk.
TEST(GenerateVersions, OnlyTheFinishedBookWaitsForTheDisk) {
  const struct {
    bool build7;
    bool build8;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.build7) + std::to_string(c.build8));
    ThreadLog log;
    TwoBuilds book;
    testsupport::clear_save_log();
    ASSERT_EQ(book.run(c.build7, c.build8), 0);
    const std::vector<std::string> synced = testsupport::take_disk_waits();
    char* real = realpath(book.dir.path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string folder = real;
    std::free(real);
    // The replacement file, written beside the output, then the folder.
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_EQ(synced[0].rfind(folder + "/.", 0), 0u) << synced[0];
    EXPECT_EQ(synced[1], folder);
    EXPECT_EQ(folder_entries(book.dir.path()), std::vector<std::string>{"out.book"});
  }
}

// A work database is written once, when it is closed: nothing is saved
// again over a file already written.
TEST(GenerateVersions, EachWorkDatabaseIsWrittenOnce) {
  ThreadLog log;
  TwoBuilds book;
  testsupport::clear_save_log();
  ASSERT_EQ(book.run(true, true), 0);
  std::map<std::string, int> writes;
  for (const std::string& target : testsupport::take_renames())
    if (target.rfind(book.dir.path() + "/", 0) != 0) ++writes[target];
  EXPECT_FALSE(writes.empty());
  for (const auto& [target, count] : writes) EXPECT_EQ(count, 1) << target;
  // Each work database file is removed by its own name; their folders
  // (named "TAVO_TMP-" and six characters) go after them, as folders.
  int work_files_removed = 0;
  for (const std::string& path : testsupport::take_removals()) {
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_FALSE(name.rfind("TAVO_TMP-", 0) == 0 && name.find('.') == std::string::npos)
        << "a work folder removed as a file: " << path;
    if (name.rfind("book.", 0) == 0) ++work_files_removed;
  }
  EXPECT_EQ(work_files_removed, 20);  // the ten work databases of each build
}

TEST(GenerateVersions, SizeReportCountsEachVersionsDeliverable) {
  ThreadLog log;
  TwoBuilds book;
  ASSERT_EQ(book.run(true, true), 0);
  const auto size7 = log.find("info", 15000);
  const auto size8 = log.find("info", 15001);
  ASSERT_EQ(size7.size(), 1u);
  ASSERT_EQ(size8.size(), 1u);
  // Both are whole containers (record 0 alone is over 200 bytes), and the
  // joined file holds more than either.
  uint32_t joined = 0;
  ASSERT_TRUE(f_get_file_size(u8(book.output()), joined));
  EXPECT_GT(size7[0].p1, 200u);
  EXPECT_GT(size8[0].p1, 200u);
  EXPECT_LT(size7[0].p1, joined);
  EXPECT_LT(size8[0].p1, joined);
  // Messages of the driver itself come on the caller's thread.
  EXPECT_EQ(size7[0].thread, std::this_thread::get_id());
}

TEST(GenerateVersions, AFailedBuildLeavesNoOutput) {
  struct Case {
    const char* name;
    bool fail7;
    bool fail8;
    bool build7;
    bool build8;
  };
  const Case cases[] = {
      {"version 8 of two", false, true, true, true},
      {"version 7 of two", true, false, true, true},
      {"version 8 alone", false, true, false, true},
      {"version 7 alone", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadLog log;
    TwoBuilds book;
    // A file of the user's beside the output, named as the output plus "8".
    gentest::write_file(book.dir.file("out.book8"), "the user's own file");
    if (c.fail7) book.version7.set_error(21010);
    if (c.fail8) book.version8.set_error(21010);
    EXPECT_EQ(book.run(c.build7, c.build8), 2);
    EXPECT_TRUE(log.has("info", 1038));
    EXPECT_FALSE(log.has("info", 1036));
    EXPECT_FALSE(log.has("info", 15000));
    EXPECT_EQ(folder_entries(book.dir.path()), std::vector<std::string>{"out.book8"});
    EXPECT_EQ(gentest::read_file(book.dir.file("out.book8")), "the user's own file");
  }
}

// Threads started while it lives ask for a stack far beyond what the system
// gives, so that none can be started (as when the process is at its limit
// of threads or memory).
class NoThreadsScope {
 public:
  NoThreadsScope() {
    pthread_attr_t attr;
    ok_ = pthread_getattr_default_np(&saved_) == 0 && pthread_attr_init(&attr) == 0 &&
          pthread_attr_setstacksize(&attr, size_t{1} << 46) == 0 &&
          pthread_setattr_default_np(&attr) == 0;
  }
  ~NoThreadsScope() {
    if (ok_) pthread_setattr_default_np(&saved_);
  }
  NoThreadsScope(const NoThreadsScope&) = delete;
  NoThreadsScope& operator=(const NoThreadsScope&) = delete;
  bool ok() const { return ok_; }

 private:
  pthread_attr_t saved_{};
  bool ok_ = false;
};

// A joined build whose threads cannot be started fails with the memory
// error and leaves no output, instead of ending the program.
TEST(GenerateVersions, BuildsWhoseThreadsCannotStartFailCleanly) {
  ThreadLog log;
  TwoBuilds book;
  int32_t result = 0;
  {
    NoThreadsScope no_threads;
    ASSERT_TRUE(no_threads.ok());
    bool started = false;
    try {
      std::thread([] {}).join();
      started = true;
    } catch (const std::system_error&) {
    }
    if (started) GTEST_SKIP() << "threads start with any stack size here";
    result = book.run(true, true);
  }
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(log.has("error", 2001));
  EXPECT_TRUE(log.has("info", 1038));
  EXPECT_EQ(folder_entries(book.dir.path()), std::vector<std::string>());
}

TEST(GenerateVersions, WarningsOfEitherBuildGiveOne) {
  for (const bool on7 : {true, false}) {
    ThreadLog log;
    TwoBuilds book;
    (on7 ? book.version7 : book.version8).set_warning(14001);
    EXPECT_EQ(book.run(true, true), 1);
    EXPECT_TRUE(log.has("info", 1037));
    EXPECT_FALSE(log.has("info", 1036));
    EXPECT_EQ(boundary_records(book.output()).size(), 1u);
  }
}

TEST(GenerateVersions, AFailedContainerAppendStillEndsTheFile) {
  ThreadLog log;
  TwoBuilds book;
  g_fail_container_append = true;
  const int32_t result = book.run(true, true);
  g_fail_container_append = false;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log.find("warning", 14225).size(), 1u);
  EXPECT_TRUE(log.has("info", 1036));
  std::unique_ptr<PalmDatabase> db = gentest::open_database(book.output());
  ASSERT_TRUE(db);
  const uint32_t count = db->RecordsCount();
  db.reset();
  EXPECT_EQ(gentest::record_bytes(book.output(), static_cast<uint16_t>(count - 1)),
            std::string("\xE9\x8E\x0D\x0A"));
  EXPECT_EQ(boundary_records(book.output()).size(), 1u);
}

TEST(GenerateVersions, UnwritableOutputFailsCleanly) {
  ThreadLog log;
  TwoBuilds book;
  const std::string missing = book.dir.file("no-such-folder/out.book");
  EXPECT_EQ(
      f_generate_versions(u8(missing), &book.version7, &book.version8, &book.header, &book.media,
                          nullptr, nullptr, 2, 2, 9, 65001, 128, true, true, false),
      2);
  EXPECT_TRUE(log.has("info", 1038));
  EXPECT_EQ(folder_entries(book.dir.path()), std::vector<std::string>{});
}

}  // namespace
