/*
 * Turns the program's arguments into one conversion and an exit code. The language is settled
 * first, then the options are gathered into a CommandLineValues, the input is checked, the output
 * path is derived and compared with the input, and a WorkContext carries the result to a builder.
 * Each step either returns kContinueRun or the exit code that ends the run, so a caller must hand
 * on any other value at once. Errors and option messages are raised on one shared Error. Running
 * out of memory is caught around the whole run.
 */
#include "converter/startup/CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "SystemUnix/TemporaryCleanup.h"
#include "converter/driver/DriverEntryPoints.h"
#include "converter/generator/GeneratorEntryPoints.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/ConversionOptions.h"
#include "converter/startup/SystemPath.h"
#include "converter/startup/TomeforgeErrorHandler.h"
#include "converter/startup/WorkContext.h"

namespace {

// The command line's Error: every message of the run is raised on it.
Error g_startup_error;

constexpr uint32_t kNo = Error::kNoValue;

// The entries are matched to the fields of BuilderTable by position. The four build functions
// share one signature, so the compiler would not notice two of them swapped.
const BuilderTable kDefaultBuilders = {
    f_build_from_html, f_build_from_opf, f_build_from_epub, f_build_from_archive, f_dump_css,
};

// Raises error code, naming text when it is given.
int fail(Error::EErrorCode code, const String* text = nullptr) {
  // When the text cannot be registered (a negative id), the error is still raised, only without a
  // name. The result is the failure exit code, so that callers can write "return fail(...)".
  uint32_t name = kNo;
  if (text != nullptr) {
    const int id = Error::register_name(*text, Error::PERSIST_SHORT);
    if (id >= 0) name = static_cast<uint32_t>(id);
  }
  g_startup_error.set_error(code, name);
  return kExitFailure;
}

int fail(Error::EErrorCode code, const char* text) {
  const String name(text);
  return fail(code, &name);
}

bool is_option(const char* argument, const char* option) {
  return String(argument) == option;  // ASCII case ignored
}

// Applies a plain option other than "-locale", "-o" and "-releasenotes".
// False when argument is none of them.
bool apply_plain_option(const char* argument, TomeforgeErrorHandler& handler,
                        CommandLineValues& values) {
  Error::EInfoCode info = 0;
  if (is_option(argument, "-gif")) {
    // The option switches conversion off: the flag starts as 1.
    values.convert_gif = 0;
    info = kInfoOptionGif;
  } else if (is_option(argument, "-c0")) {
    // The three compression options write the same field, so the last one wins: "-c0 -c2" ends
    // with kCompressionHuffdic, though both messages are raised.
    values.compression = kCompressionNone;
    info = kInfoOptionNoCompression;
  } else if (is_option(argument, "-c1")) {
    values.compression = kCompressionPalmDoc;
    info = kInfoOptionDocCompression;
  } else if (is_option(argument, "-c2")) {
    values.compression = kCompressionHuffdic;
    info = kInfoOptionHuffdic;
  } else if (is_option(argument, "-verbose")) {
    // Set first, so that the option's own message is shown.
    handler.set_verbose(true);
    info = kInfoOptionVerbose;
  } else if (is_option(argument, "-western")) {
    values.utf8_output = 0;
    info = kInfoOptionWestern;
  } else if (is_option(argument, "-intermediate_only")) {
    values.intermediate_only = 1;
  } else {
    return false;
  }
  // info is still 0 after "-intermediate_only", which therefore raises no message.
  if (info != 0) g_startup_error.set_info(info);
  return true;
}

// "-o" at argv[i]: takes the name behind it. An empty name counts as none.
int take_output_name(int argc, const char* const* argv, int i, CommandLineValues& values) {
  const char* name = i + 1 < argc ? argv[i + 1] : nullptr;
  // A word that begins with "-" is taken for the next option, not for a name, so "-o -gif" ends
  // with error 30003.
  if (name == nullptr || name[0] == '-' || name[0] == '\0') return fail(kErrNoOutputName);
  if (std::strchr(name, '/') != nullptr) return fail(kErrOutputHasFolder);
  values.output_name = String(name);
  values.has_output_name = true;
  return kContinueRun;
}

int dispatch(WorkContext& context, const BuilderTable& builders) {
  const String& input = context.get_absolute_input();
  // The builder gets a pointer into context, which stays alive in run_tomeforge until the builder
  // has returned.
  ConversionOptions* options = &context.options();
  switch (context.get_input_kind()) {
    case kInputHtml:
      return builders.build_from_html(input, options);
    case kInputOpf:
      return builders.build_from_opf(input, options);
    case kInputEpub:
      return builders.build_from_epub(input, options);
    case kInputArchive:
      return builders.build_from_archive(input, options);
    default:
      break;
  }
  // Reached only for kinds without a builder of their own. A folder goes to the archive builder
  // before its name is looked at, so a folder called "x.css" is not dumped as a style sheet.
  if (context.is_input_directory()) return builders.build_from_archive(input, options);
  FilenameString suffix(input);
  suffix.select_all();
  suffix.select_suffix(false);
  suffix.crop();
  if (!suffix.is_empty() && suffix == "css")
    return builders.dump_css(input) ? kExitSuccess : kExitFailure;
  return fail(kErrUnsupportedInput);
}

}  // namespace

const BuilderTable& f_default_builders() {
  return kDefaultBuilders;
}

const Error& f_startup_error() {
  return g_startup_error;
}

void f_print_banner(TomeforgeErrorHandler& handler) {
  handler.print_banner(kTomeforgeMajorVersion, kTomeforgeMinorVersion, kTomeforgeBuildText);
  // Informational text: when memory runs out it stays incomplete.
  (void)f_get_build_info().set_version(kTomeforgeMajorVersion, kTomeforgeMinorVersion);
}

int f_locale_prepass(int argc, const char* const* argv, TomeforgeErrorHandler& handler) {
  int at = 0;
  // The loop ends at the first "-locale", since at is then no longer 0.
  for (int i = 1; i < argc && at == 0; ++i)
    if (is_option(argv[i], "-locale")) at = i;
  if (at == 0) {
    f_print_banner(handler);
    return kContinueRun;
  }
  // The language is set before the banner is printed. With a missing or unknown value the banner
  // still appears, followed by the error.
  const bool known = at + 1 < argc && handler.set_locale(String(argv[at + 1]));
  f_print_banner(handler);
  if (!known) return fail(kErrLocale);
  // Three arguments with a known language can only be the program, "-locale" and its value, so
  // there is nothing to convert.
  if (argc == 3) {
    handler.print_usage();
    return kExitSuccess;
  }
  return kContinueRun;
}

int f_parse_options(int argc, const char* const* argv, TomeforgeErrorHandler& handler,
                    CommandLineValues& values) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (is_option(argument, "-locale")) {
      // Any further "-locale" is skipped with its value as well and has no effect, because the
      // earlier pass used the first one.
      ++i;  // its value was taken before
    } else if (is_option(argument, "-o")) {
      const int result = take_output_name(argc, argv, i, values);
      if (result != kContinueRun) return result;
      // Steps over the name, which would otherwise be read as the input.
      ++i;
    } else if (is_option(argument, "-releasenotes")) {
      handler.print_release_notes();
      // Arguments behind this one are not read, but messages of options before it have already
      // been raised.
      return kExitSuccess;
    } else if (apply_plain_option(argument, handler, values)) {
      // applied
    } else if (argument[0] == '-') {
      // Tested after the known options, so that only an unknown word beginning with "-" gets here.
      return fail(kErrUnsupportedArgument, argument);
    } else {
      // Path and index are replaced together, so they name the same argument when several inputs
      // are given. The index is at least 1, which leaves 0 free to mean that none was seen.
      values.input_path = String(argument);
      values.input_index = i;
    }
  }
  return kContinueRun;
}

bool f_input_is_readable(const char* path) {
  if (path == nullptr) return false;
  // Without waiting: a FIFO put in place of the checked source must not
  // hold the check up.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool f_input_is_special(const char* path) {
  struct stat info;
  // A path that cannot be examined counts as not special. A missing file thus falls through to the
  // readability check and is reported with error 30005 instead of 30001.
  return path != nullptr && stat(path, &info) == 0 && !S_ISREG(info.st_mode) &&
         !S_ISDIR(info.st_mode);
}

bool f_make_output_path(const String& absolute_input, bool input_is_directory,
                        int32_t output_versions, const String* output_name,
                        FilenameString& output_path) {
  FilenameString input(absolute_input);
  input.select_all();
  const unsigned char* bytes = input.to_bytes();
  uint32_t keep = input.nb_bytes();
  // With a name, only the folder part is kept: "/b/book.html" and "out.x" give "/b/out.x", with no
  // extension added.
  if (output_name != nullptr) {
    input.select_path(true);
    keep = input.get_selection_end();
  } else {
    input.select_suffix(true);
    // The selection starts at the ".", and the 1 keeps it: in "/b/book.html" it starts at 7, so 8
    // bytes stay and the result is "/b/book.tavo".
    if (!input.selected_empty()) keep = input.get_selection_start() + 1;
  }
  output_path.empty();
  output_path.set_encoding(input.get_encoding());
  bool ok = keep == 0 || output_path.concat(bytes, keep, input.get_encoding());
  if (output_name != nullptr) {
    String name(*output_name);
    name.select_all();
    ok = ok && (name.is_empty() || output_path.concatc(name));
  } else {
    const char* extension = f_output_extension(output_versions);
    if (input_is_directory) ok = ok && output_path.concat(".", 1, String::ENC_UTF8);
    // The length 4 is fixed, so every extension returned must have four bytes, as "qxj3" and
    // "tavo" do.
    ok = ok && output_path.concat(extension, 4, String::ENC_UTF8);
  }
  output_path.select_all();
  return ok && output_path.is_ok();
}

bool f_is_same_file(const String& input_path, const String& output_path) {
  const SystemPath input(input_path);
  const SystemPath output(output_path);
  if (!input.ok() || !output.ok()) return false;
  // Equal paths are recognised without touching the disk, even when nothing exists there.
  if (std::strcmp(input.c_str(), output.c_str()) == 0) return true;
  struct stat a {};
  struct stat b {};
  // An output that does not exist yet makes stat fail, and so cannot be the input. Otherwise
  // device and inode together identify the file, which also finds symbolic and hard links.
  if (::stat(input.c_str(), &a) != 0 || ::stat(output.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

int run_tomeforge(int argc, const char* const* argv, TomeforgeErrorHandler& handler,
                  const BuilderTable& builders) {
  if (argc <= 1 || argv == nullptr) {
    f_print_banner(handler);
    handler.print_usage();
    return kExitSuccess;
  }
  // This pass comes before the options are read, so that their messages already appear in the
  // chosen language.
  int result = f_locale_prepass(argc, argv, handler);
  if (result != kContinueRun) return result;
  CommandLineValues values;
  result = f_parse_options(argc, argv, handler, values);
  if (result != kContinueRun) return result;
  if (values.input_index == 0) return fail(kErrNoSourceFile);
  // Informational text: when memory runs out it stays incomplete.
  (void)f_get_build_info().set_command_line(argv, argc, values.input_index);
  // A FIFO, a device or a socket is no source, and is never opened.
  if (f_input_is_special(argv[values.input_index]))
    return fail(kErrUnsupportedInput, argv[values.input_index]);
  // Must follow the check for special files, which have to be turned away before anything is
  // opened.
  if (!f_input_is_readable(argv[values.input_index]))
    return fail(kErrCannotFindFile, argv[values.input_index]);

  WorkContext context;
  // The output path below is built from the absolute path and the folder flag that context holds,
  // so the input must be set first.
  context.set_input(values.input_path);
  const String* name = values.has_output_name ? &values.output_name : nullptr;
  if (!f_make_output_path(context.get_absolute_input(), context.is_input_directory(),
                          values.output_versions, name, context.output_path()))
    return fail(kErrCannotWriteOutput);
  // The source is never written over, whatever the output is called.
  if (f_is_same_file(context.get_absolute_input(), context.output_path()))
    return fail(kErrCannotWriteOutput,
                values.has_output_name ? &values.output_name : &context.output_path());
  // Dump, packer and options are prepared only once the output path has been accepted. dispatch
  // then reads the input kind and the options from context, so it has to come last.
  context.open_debug_dump(values);
  context.classify_and_make_packer(values);
  context.fill_options(values);
  return dispatch(context, builders);
}

}  // namespace

int f_run_tomeforge(int argc, const char* const* argv, TomeforgeErrorHandler& handler,
                    const BuilderTable& builders) {
  // Taken before any other work, so that the elapsed time covers the whole run.
  f_get_build_info().set_start_time();
  // Memory that runs out where no error code can carry it (a container's
  // growth) ends the run with the converter's message, not an abort, and
  // leaves none of the run's temporary files and folders behind.
  try {
    return run_tomeforge(argc, argv, handler, builders);
  } catch (const std::bad_alloc&) {
    // The stack is already unwound here, so the run's WorkContext has been destroyed before the
    // temporaries still tracked are removed.
    f_remove_tracked_temporaries();
    return fail(kErrNotEnoughMemory);
  }
}
