// What the command line owns while one conversion runs: the input path made
// absolute, the output path, the source packer and the options record that
// the builder receives. Everything is freed when the context goes, on every
// path out of the run.
//
// Ownership: owns the source packer; the options record points to it.
// Thread safety: set up on the main thread; the builder's workers read the
// options record and the packer while the builder runs, and the context
// outlives the builder.
#pragma once

#include <cstdint>
#include <memory>

#include "Unicode/FilenameString.h"
#include "converter/startup/ConversionOptions.h"

struct CommandLineValues;
class SourceAdder;

class WorkContext {
 public:
  WorkContext();
  ~WorkContext();
  WorkContext(const WorkContext&) = delete;
  WorkContext& operator=(const WorkContext&) = delete;

  // Takes a copy of the input path made absolute (links, "." and ".."
  // resolved); a path that cannot be resolved stays as given. Also notes
  // whether it is a folder.
  void set_input(const String& input_path);
  const FilenameString& get_absolute_input() const { return absolute_input_; }
  bool is_input_directory() const { return input_is_directory_; }

  // The output path, made by the command line.
  FilenameString& output_path() { return options_.output_path; }

  // Makes and publishes the process's debug dump when there is none yet,
  // then opens it on the absolute input with the dump and cleaner choices.
  void open_debug_dump(const CommandLineValues& values);

  // Classifies the absolute input (EInputType) and makes the source packer
  // for it; a folder input is also the packer's source folder. Returns the
  // kind. Never fails.
  int32_t classify_and_make_packer(const CommandLineValues& values);
  int32_t get_input_kind() const { return input_kind_; }
  SourceAdder* get_source_adder() const { return source_adder_.get(); }

  // Copies the collected values into the options record, with the packer's
  // address. The output path is already in place.
  void fill_options(const CommandLineValues& values);
  ConversionOptions& options() { return options_; }

 private:
  FilenameString absolute_input_;
  bool input_is_directory_ = false;
  int32_t input_kind_ = 5;
  std::unique_ptr<SourceAdder> source_adder_;
  ConversionOptions options_;
};
