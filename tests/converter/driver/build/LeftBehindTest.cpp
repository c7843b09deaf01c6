// What a conversion leaves in its temporary folder: with TMPDIR naming a
// private folder, every temporary file and folder of a conversion goes there
// and is gone when the program ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "PackageBuildSupport.h"
#include "support/ImageSamples.h"

namespace {

using namespace buildtest;

// The names left in folder, one level down included, for a readable failure.
std::vector<std::string> left_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    names.push_back(it->path().lexically_relative(folder).string());
  return names;
}

// Runs the converter on input with TMPDIR set to a new folder under scratch;
// what it left there.
std::vector<std::string> convert_with_private_tmpdir(const std::string& scratch,
                                                     const std::string& input, int& status) {
  const std::string tmp = scratch + "/tmp";
  std::filesystem::create_directories(tmp);
  const testsupport::CommandRun run =
      run_command("TMPDIR=" + quoted(tmp) + " " + quoted(TOMEFORGE_PROGRAM) + " " + quoted(input) +
                  " -o out.tavo >/dev/null 2>&1");
  status = run.status;
  return left_in(tmp);
}

// A package folder whose chapter shows an image (the image cache makes a
// temporary folder of its own).
std::string write_image_package(const std::string& folder) {
  const std::vector<uint8_t> png = imagetest::png_bytes(imagetest::drawing(600, 800, 4), false);
  write_file(folder + "/cover.png", std::string(png.begin(), png.end()));
  write_file(folder + "/c1.xhtml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>One</title></head>"
             "<body><p>Words.</p><img src=\"cover.png\" alt=\"c\"/></body></html>\n");
  write_file(folder + "/book.opf",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package version=\"2.0\">"
             "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
             "<dc:title>Fixture</dc:title><dc:language>en</dc:language>"
             "<meta name=\"cover\" content=\"cover\"/></metadata>"
             "<manifest><item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
             "<item id=\"cover\" href=\"cover.png\" media-type=\"image/png\"/></manifest>"
             "<spine><itemref idref=\"c1\"/></spine></package>\n");
  return folder + "/book.opf";
}

TEST(LeftBehind, AConversionWithImagesLeavesNothingInItsTemporaryFolder) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string package_folder = scratch.path() + "/package";
  const std::string epub = scratch.path() + "/book/figure-gallery-bindings.epub";
  std::filesystem::create_directories(scratch.path() + "/book");
  std::filesystem::copy_file(std::string(CORPUS_DIR) + "/epub/figure-gallery-bindings.epub", epub);
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"package folder", write_image_package(package_folder)},
      {"epub", epub},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string run_folder = scratch.path() + "/run-" + std::to_string(&c - cases);
    int status = -1;
    const std::vector<std::string> left = convert_with_private_tmpdir(run_folder, c.input, status);
    EXPECT_LE(status, 1);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(c.input).parent_path() / "out.tavo"));
    EXPECT_EQ(left, std::vector<std::string>());
  }
}

// A conversion that cannot start its threads (each thread's stack is asked
// for far beyond what the system gives, as when the process is at its
// limit of threads or memory) fails with the memory error and leaves
// nothing behind, instead of ending the program.
TEST(LeftBehind, AConversionThatCannotStartThreadsFailsWithAMessage) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string input = write_image_package(scratch.path() + "/package");
  const std::string tmp = scratch.path() + "/tmp";
  std::filesystem::create_directories(tmp);
  const testsupport::CommandRun run =
      run_command("ulimit -s 68719476736 2>/dev/null || exit 77; TMPDIR=" + quoted(tmp) + " " +
                  quoted(TOMEFORGE_PROGRAM) + " " + quoted(input) + " -o out.tavo 2>&1");
  if (run.status == 77) GTEST_SKIP() << "the stack limit cannot be raised here";
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("E2001"), std::string::npos) << run.out;
  EXPECT_EQ(left_in(tmp), std::vector<std::string>());
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/package/out.tavo"));
}

// Every temporary name the converter makes lies in TMPDIR: the system's
// record of the files the run opened and the folders it made.
TEST(LeftBehind, TemporaryNamesFollowTmpdir) {
  if (!testsupport::tool_available("strace")) GTEST_SKIP() << "strace is not installed";
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string input = write_image_package(scratch.path() + "/package");
  const std::string tmp = scratch.path() + "/tmp";
  const std::string trace = scratch.path() + "/trace";
  std::filesystem::create_directories(tmp);
  const testsupport::CommandRun run = run_command(
      "TMPDIR=" + quoted(tmp) + " strace -f -qq -e trace=openat,mkdir -o " + quoted(trace) + " " +
      quoted(TOMEFORGE_PROGRAM) + " " + quoted(input) + " -o out.tavo >/dev/null 2>&1");
  EXPECT_LE(run.status, 1);
  std::ifstream in(trace);
  size_t temporary = 0;
  for (std::string line; std::getline(in, line);) {
    for (const char* kind : {"/wqt-", "/TAVO_TMP-"}) {
      const size_t at = line.find(kind);
      if (at == std::string::npos) continue;
      const size_t quote = line.rfind('"', at);
      ASSERT_NE(quote, std::string::npos) << line;
      EXPECT_EQ(line.compare(quote + 1, tmp.size() + 1, tmp + "/"), 0) << line;
      ++temporary;
    }
  }
  EXPECT_GT(temporary, 0u) << "no temporary name in the trace";
  EXPECT_EQ(left_in(tmp), std::vector<std::string>());
}

// The output replaces a regular file of its name and nothing else: a link
// there (to a file outside the book's folder) or a folder is refused with
// E21008 and stays as it was, with what it names.
TEST(LeftBehind, TheOutputReplacesOnlyARegularFile) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string input = write_image_package(scratch.path() + "/package");
  const std::string output = scratch.path() + "/package/out.tavo";
  const std::string victim = scratch.path() + "/victim";
  const struct {
    const char* name;
    int kind;  // 0 regular file, 1 link to the victim, 2 folder
  } cases[] = {{"regular file", 0}, {"link", 1}, {"folder", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(output);
    write_file(victim, "precious");
    if (c.kind == 0) write_file(output, "old book");
    if (c.kind == 1) std::filesystem::create_symlink(victim, output);
    if (c.kind == 2) std::filesystem::create_directory(output);
    const Conversion run = convert(input, "out.tavo");
    std::ifstream in(victim);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "precious");
    if (c.kind == 0) {
      EXPECT_LE(run.status, 1) << run.out;
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(output)));
      EXPECT_GT(std::filesystem::file_size(output), 1000u);
      continue;
    }
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("E21008"), std::string::npos) << run.out;
    const auto status = std::filesystem::symlink_status(output);
    EXPECT_EQ(status.type(), c.kind == 1 ? std::filesystem::file_type::symlink
                                         : std::filesystem::file_type::directory);
  }
}

// Starts the converter on input with TMPDIR set and SIGINT, SIGHUP, SIGTERM
// and SIGPIPE at their default actions (a shell may have left them
// ignored); its process id.
pid_t start_converter(const std::string& input, const std::string& tmpdir) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const int signal_number : {SIGINT, SIGHUP, SIGTERM, SIGPIPE}) signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setenv("TMPDIR", tmpdir.c_str(), 1);
  if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
  execl(TOMEFORGE_PROGRAM, TOMEFORGE_PROGRAM, input.c_str(), "-o", "out.tavo",
        static_cast<char*>(nullptr));
  _exit(127);
}

// True once folder holds both the unpacked book ("tavo-") and a temporary
// folder of the build ("TAVO_TMP-").
bool conversion_under_way(const std::string& folder) {
  bool unpacked = false;
  bool building = false;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    unpacked = unpacked || name.rfind("tavo-", 0) == 0;
    building = building || name.rfind("TAVO_TMP-", 0) == 0;
  }
  return unpacked && building;
}

// What a folder holds apart from the converter's temporary folders
// ("tmp-N"), by name.
std::vector<std::string> beside_the_book(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("tmp-", 0) != 0)
      names.push_back(entry.path().filename().string());
  return names;
}

// A conversion stopped by a termination signal removes its unpacked book,
// its temporary files and folders and the part of its book it wrote (the
// output is emptied when the build opens it), then ends by that signal. It
// is stopped once its temporary folders are there, and once its output is.
TEST(LeftBehind, ATerminationSignalLeavesNothingBehind) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string book = scratch.path() + "/long.epub";
  ASSERT_EQ(run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                        quoted(std::string(TEST_DATA_DIR) + "/converter/long_epub.py") + " " +
                        quoted(book))
                .status,
            0);
  const std::string output = scratch.path() + "/out.tavo";
  const struct {
    const char* moment;
    bool (*reached)(const std::string& tmp, const std::string& output);
  } moments[] = {
      {"under way",
       [](const std::string& tmp, const std::string&) { return conversion_under_way(tmp); }},
      {"writing the book",
       [](const std::string&, const std::string& out) { return std::filesystem::exists(out); }},
  };
  int run = 0;
  for (const auto& m : moments) {
    for (const int signal_number : {SIGINT, SIGHUP, SIGTERM, SIGPIPE}) {
      SCOPED_TRACE(std::string(m.moment) + ", " + strsignal(signal_number));
      const std::string tmp = scratch.path() + "/tmp-" + std::to_string(run++);
      std::filesystem::create_directories(tmp);
      std::filesystem::remove(output);
      const pid_t pid = start_converter(book, tmp);
      ASSERT_GT(pid, 0);
      // Bounded: the conversion takes about a second, far longer under the
      // sanitizers.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      int status = 0;
      bool ended = false;
      while (!m.reached(tmp, output) && std::chrono::steady_clock::now() < give_up) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
          ended = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (!ended) {
        kill(pid, signal_number);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
      }
      ASSERT_FALSE(ended) << "the conversion ended before the signal";
      // A signal that came after the book was whole leaves the book.
      if (WIFEXITED(status)) continue;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
      EXPECT_EQ(left_in(tmp), std::vector<std::string>())
          << run_command("ls -laR " + quoted(tmp)).out;
      EXPECT_EQ(beside_the_book(scratch.path()), std::vector<std::string>{"long.epub"});
    }
  }
}

}  // namespace
