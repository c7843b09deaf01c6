// Helpers of the command-line tests: running the command line in this
// process with builders that record what they were given, and running the
// built tomeforge program in a folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "SystemUnix/TemporaryCleanup.h"
#include "Unicode/String.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/startup/CommandLine.h"
#include "converter/startup/ConversionOptions.h"
#include "converter/startup/TomeforgeErrorHandler.h"
#include "messages/LanguageErrorMessages.h"

namespace cli_test {

inline std::string to_std(const String& text) {
  const unsigned char* bytes = text.to_bytes();
  return bytes == nullptr ? std::string()
                          : std::string(reinterpret_cast<const char*>(bytes), text.nb_bytes());
}

inline std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

// What a recording builder was handed.
struct BuilderCall {
  std::string builder;  // "html", "opf", "epub", "archive", "css"; "" none
  std::string input;
  std::string output_path;
  int32_t compression = 0;
  uint8_t utf8_output = 0;
  uint8_t convert_gif = 0;
  uint8_t intermediate_only = 0;
  int32_t image_size_limit = 0;
  int32_t output_versions = 0;
  int32_t package_type = 0;
  int32_t pipeline_mode = 0;
  uint8_t use_html_cleaner = 0;
  std::string dimension_text;
  bool has_source_adder = false;
  bool packing = false;
  int32_t packer_kind = -1;
  std::string packer_folder;
};

inline BuilderCall g_call;
inline int g_builder_result = 0;
// A builder result that makes the builder record a temporary folder of the
// run (g_out_of_memory_folder) and then run out of memory.
inline constexpr int kBuilderRunsOutOfMemory = -1000;
inline std::string g_out_of_memory_folder;

inline int record(const char* builder, const String& input, ConversionOptions* options) {
  if (g_builder_result == kBuilderRunsOutOfMemory) {
    char name[] = "/tmp/cli-test-XXXXXX";
    if (mkdtemp(name) != nullptr) {
      g_out_of_memory_folder = name;
      f_track_temporary(name);
    }
    throw std::bad_alloc();
  }
  g_call.builder = builder;
  g_call.input = to_std(input);
  if (options != nullptr) {
    g_call.output_path = to_std(options->output_path);
    g_call.compression = options->compression;
    g_call.utf8_output = options->utf8_output;
    g_call.convert_gif = options->convert_gif;
    g_call.intermediate_only = options->intermediate_only;
    g_call.image_size_limit = options->image_size_limit;
    g_call.output_versions = options->output_versions;
    g_call.package_type = options->package_type;
    g_call.pipeline_mode = options->pipeline_mode;
    g_call.use_html_cleaner = options->use_html_cleaner;
    g_call.dimension_text = to_std(options->dimension_text);
    if (SourceAdder* adder = options->source_adder) {
      g_call.has_source_adder = true;
      g_call.packing = adder->is_packing();
      g_call.packer_kind = adder->get_input_kind();
      g_call.packer_folder = to_std(adder->source_folder);
    }
  }
  return g_builder_result;
}

inline int record_html(const String& p, ConversionOptions* o) {
  return record("html", p, o);
}
inline int record_opf(const String& p, ConversionOptions* o) {
  return record("opf", p, o);
}
inline int record_epub(const String& p, ConversionOptions* o) {
  return record("epub", p, o);
}
inline int record_archive(const String& p, ConversionOptions* o) {
  return record("archive", p, o);
}
inline bool record_css(const String& p) {
  return record("css", p, nullptr) == 0;
}

inline const BuilderTable kRecordingBuilders = {record_html, record_opf, record_epub,
                                                record_archive, record_css};

// One in-process run: its exit code, what it printed and the builder call.
struct InProcessRun {
  int exit_code = -1;
  std::string printed;
  BuilderCall call;
  LanguageIndex language = kLanguageEnglish;
  bool verbose = false;
};

// Runs the command line in folder (the working folder during the run) with
// a console handler of its own printing into a temporary file.
inline InProcessRun run_in_process(const std::string& folder, const std::vector<std::string>& args,
                                   int builder_result = 0) {
  InProcessRun run;
  g_call = BuilderCall();
  g_builder_result = builder_result;
  std::vector<const char*> argv{"tomeforge"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  char previous[PATH_MAX];
  if (getcwd(previous, sizeof previous) == nullptr) return run;
  if (chdir(folder.c_str()) != 0) return run;
  std::FILE* out = std::tmpfile();
  {
    TomeforgeErrorHandler handler(kLanguageEnglish, out);
    run.exit_code =
        f_run_tomeforge(static_cast<int>(argv.size()), argv.data(), handler, kRecordingBuilders);
    run.language = handler.get_language();
    run.verbose = handler.is_verbose();
  }
  std::fflush(out);
  std::rewind(out);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) run.printed.append(buffer, n);
  std::fclose(out);
  run.call = g_call;
  if (chdir(previous) != 0) ADD_FAILURE() << "cannot return to " << previous;
  return run;
}

// One run of the built program: its exit code and standard output.
struct ProgramRun {
  int exit_code = -1;
  std::string out;
};

// Runs program in folder with args, in the "C" locale (English messages).
inline ProgramRun run_program(const std::string& program, const std::string& folder,
                              const std::vector<std::string>& args) {
  ProgramRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("LC_ALL", "C", 1);
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C", 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) run.out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace cli_test
