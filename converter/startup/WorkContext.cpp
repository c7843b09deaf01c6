/*
 * Sets up one conversion run in steps that build on each other. The input path is resolved first,
 * the debug dump and the source packer are then made from that resolved path, and the command line
 * values are copied into the options record last. Dumping and classifying read the path and folder
 * flag that set_input leaves, so set_input has to come before them. The record only borrows the
 * packer, while the context owns it.
 */
#include "converter/startup/WorkContext.h"

#include "converter/css/DebugDump.h"
#include "converter/generator/GeneratorEntryPoints.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/startup/CommandLine.h"
#include "converter/startup/Platform.h"

WorkContext::WorkContext() = default;

// The options record points to the packer: it goes first.
WorkContext::~WorkContext() {
  options_.source_adder = nullptr;
  source_adder_.reset();
}

void WorkContext::set_input(const String& input_path) {
  absolute_input_ = input_path;
  absolute_input_.select_all();
  // A path that cannot be resolved stays as given; opening it reports it.
  (void)f_resolve_real_path(absolute_input_);
  absolute_input_.select_all();
  input_is_directory_ = f_path_is_directory(absolute_input_);
}

void WorkContext::open_debug_dump(const CommandLineValues& values) {
  DebugDump& dump = f_ensure_debug_dump();
  const String base(absolute_input_);
  // Diagnostic files only: the conversion goes on without those it cannot create.
  (void)dump.open(base, values.dump_enabled != 0, values.use_html_cleaner != 0);
}

int32_t WorkContext::classify_and_make_packer(const CommandLineValues& values) {
  input_kind_ = f_get_input_type(absolute_input_);
  // A second call frees the earlier packer, so fill_options has to run after this one to give the
  // record the current address.
  source_adder_ = std::make_unique<SourceAdder>(absolute_input_);
  source_adder_->set_mode(values.add_sources != 0, input_kind_);
  if (input_is_directory_) source_adder_->source_folder = absolute_input_;
  return input_kind_;
}

void WorkContext::fill_options(const CommandLineValues& values) {
  ConversionOptions& o = options_;
  o.message_path_flag = values.message_path_flag;
  o.exth534_text = values.exth534_text;
  o.script_permission = values.script_permission;
  o.compression = values.compression;
  o.utf8_output = values.utf8_output;
  o.pipeline_mode = values.pipeline_mode;
  o.pipeline_value = values.pipeline_value;
  o.dimension_text = values.dimension_text;
  o.image_size_limit = values.image_size_limit;
  o.output_versions = values.output_versions;
  o.generation_flag = values.generation_flag;
  o.convert_gif = values.convert_gif;
  o.assembly_flag = values.assembly_flag;
  // Null when no packer has been made yet, as this only copies the address held at the time of the
  // call.
  o.source_adder = source_adder_.get();
  o.use_html_cleaner = values.use_html_cleaner;
  o.package_compare_flag = values.package_compare_flag;
  o.intermediate_only = values.intermediate_only;
  o.spare_flag = values.spare_flag;
}
