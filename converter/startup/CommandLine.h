// The converter's command line: the run of tomeforge from its arguments to
// its exit code.
//
// f_run_tomeforge sets the message language ("-locale", before anything
// else is looked at), prints the banner (and the usage when nothing but a
// language was given), reads the options, checks that the input can be
// read, names the output file, prepares the debug dump and the source
// packer, classifies the input and hands the conversion to the builder of
// its kind. Exit code: 0 after success or when only information was asked
// for, 2 after any error; a builder's own result is passed on unchanged.
//
// Every message goes through the converter's handler (Error.h of the
// foundation and TomeforgeErrorHandler.h), so it is shown in the chosen
// language and only once per run. Errors are raised on one Error that
// belongs to the command line (f_startup_error).
//
// Options are compared ignoring the case of ASCII letters ("-GIF" is
// "-gif"); arguments are read as UTF-8, the converter's system code page.
//
// The output file is never the input itself: an output path that names the
// input (or a link to it) is refused with error 21008 before anything is
// built.
//
// Thread safety: runs on the main thread only; the builders join their
// workers before they return.
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "Unicode/FilenameString.h"
#include "Unicode/String.h"

class TomeforgeErrorHandler;
struct ConversionOptions;

// Codes the command line raises (category "tomeforge" unless noted).
inline constexpr Error::EErrorCode kErrUnsupportedInput = 30001;
inline constexpr Error::EErrorCode kErrNoSourceFile = 30002;
inline constexpr Error::EErrorCode kErrNoOutputName = 30003;
inline constexpr Error::EErrorCode kErrOutputHasFolder = 30004;
inline constexpr Error::EErrorCode kErrCannotFindFile = 30005;       // the input path
inline constexpr Error::EErrorCode kErrUnsupportedArgument = 30010;  // the argument
inline constexpr Error::EErrorCode kErrLocale = 30012;
inline constexpr Error::EErrorCode kErrCannotWriteOutput = 21008;  // the "-o" name
inline constexpr Error::EInfoCode kInfoOptionGif = 9004;
inline constexpr Error::EInfoCode kInfoOptionNoCompression = 9005;
inline constexpr Error::EInfoCode kInfoOptionDocCompression = 9006;
inline constexpr Error::EInfoCode kInfoOptionHuffdic = 9007;
inline constexpr Error::EInfoCode kInfoOptionWestern = 9013;
inline constexpr Error::EInfoCode kInfoOptionVerbose = 9014;

// Exit codes.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 2;
// Returned by the steps below when the run goes on.
inline constexpr int kContinueRun = -1;

// What the option pass collects; start values as a run without options
// has them.
struct CommandLineValues {
  int32_t image_size_limit = 128;
  int32_t compression = 2;
  uint8_t utf8_output = 1;
  uint8_t script_permission = 0;
  uint8_t convert_gif = 1;
  uint8_t assembly_flag = 0;
  uint8_t add_sources = 1;  // handed to the source packer
  uint8_t generation_flag = 0;
  int32_t pipeline_value = 0;
  int32_t output_versions = 2;
  uint8_t dump_enabled = 0;  // handed to the debug dump
  uint8_t use_html_cleaner = 1;
  uint8_t intermediate_only = 0;
  uint8_t spare_flag = 0;
  uint8_t message_path_flag = 0;
  uint8_t package_compare_flag = 0;
  int32_t pipeline_mode = 1;
  // Index of the input argument in argv; 0 while none was seen.
  int32_t input_index = 0;
  String exth534_text;
  String dimension_text{"2400x3840"};
  FilenameString input_path;
  // The "-o" name; meaningful only when has_output_name.
  FilenameString output_name;
  bool has_output_name = false;
};

// The builders the command line dispatches to. Tests pass their own.
struct BuilderTable {
  int (*build_from_html)(const String& path, ConversionOptions* options);
  int (*build_from_opf)(const String& path, ConversionOptions* options);
  int (*build_from_epub)(const String& path, ConversionOptions* options);
  int (*build_from_archive)(const String& path, ConversionOptions* options);
  bool (*dump_css)(const String& path);
};

// The converter's own builders.
const BuilderTable& f_default_builders();

// The whole run. handler is the process's console handler (current while
// the run lasts).
[[nodiscard]] int f_run_tomeforge(int argc, const char* const* argv, TomeforgeErrorHandler& handler,
                                  const BuilderTable& builders = f_default_builders());

// Prints the banner of this version (2.9, build "1217-5c3e0f1") and records
// the version in the build information.
void f_print_banner(TomeforgeErrorHandler& handler);

// The first "-locale" and its value choose the language; the banner is
// printed in it. Returns kContinueRun, or the exit code: 0 after the usage
// when the command line is nothing but "-locale" and a known code, 2 after
// error 30012 when the value is missing or unknown.
[[nodiscard]] int f_locale_prepass(int argc, const char* const* argv,
                                   TomeforgeErrorHandler& handler);

// Reads every argument into values, raising the options' information
// messages. Returns kContinueRun, or the exit code: 0 after the release
// notes ("-releasenotes"), 2 after errors 30003, 30004 or 30010. The last
// argument that is no option is the input.
[[nodiscard]] int f_parse_options(int argc, const char* const* argv, TomeforgeErrorHandler& handler,
                                  CommandLineValues& values);

// True when the path can be opened for reading; a readable folder passes.
// The open never waits on a FIFO or a device.
bool f_input_is_readable(const char* path);
// True when the path names something that is neither a regular file nor a
// folder (a FIFO, a device, a socket), links followed; nothing is opened.
bool f_input_is_special(const char* path);

// The output path of an absolute input path. Without a name: the input up
// to and including the last "." of its last component (all of it when that
// holds no "."), "." more for a folder, then the extension ("qxj3" for
// output_versions 1, "tavo" otherwise). With a name: the input's folder,
// its "/" and the name as given. False when memory runs out.
[[nodiscard]] bool f_make_output_path(const String& absolute_input, bool input_is_directory,
                                      int32_t output_versions, const String* output_name,
                                      FilenameString& output_path);

// True when output_path names the existing file or folder at input_path
// (the same path, or a link to it).
bool f_is_same_file(const String& input_path, const String& output_path);

// The command line's Error: the codes of its last messages.
const Error& f_startup_error();
