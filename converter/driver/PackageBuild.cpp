// The package build: the order of its steps, the objects of one run and
// their clean-up. The steps after the parse phase are in
// PackageBuildSteps.cpp.
#include "converter/driver/PackageBuild.h"

#include <strings.h>

#include "SystemUnix/FileSystem.h"
#include "Unicode/Utf8Text.h"
#include "converter/driver/DriverEntryPoints.h"
#include "converter/driver/GuidePreparation.h"
#include "converter/driver/PackageBuildRun.h"
#include "converter/driver/PackageMetadata.h"
#include "converter/driver/ParsePhase.h"
#include "converter/generator/FontPackMemo.h"
#include "converter/generator/GenerateVersions.h"
#include "converter/importers/FileResolver.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/ErrorHandler.h"
#include "converter/startup/Platform.h"

namespace {

constexpr int32_t kFailed = 2;

// The process keeps the resolver the first package build installs, as the
// options record may be handed to later builds.
DefaultFileResolver& default_resolver() {
  // Built on the first call and kept until the process ends, so the pointer that prepare() leaves
  // in the options stays valid after the run is destroyed.
  static DefaultFileResolver resolver;
  return resolver;
}

}  // namespace

PackageBuildRun::PackageBuildRun(const String& package_path, ConversionOptions& options,
                                 const String& book_folder)
    : package_path_(package_path), options_(options), book_folder_(book_folder) {
  package_path_.select_all();
  // Each flag is cleared only by the other version's "only" setting; any other value builds both
  // versions.
  build7_ = options_.output_versions != kOutputVersion8Only;
  build8_ = options_.output_versions != kOutputVersion7Only;
}

PackageBuildRun::~PackageBuildRun() {
  // The source packing thread is always waited for first; then the objects
  // go in the build's clean-up order.
  join_sources();
  // Users go before what they use: the assemblers were given the generators, media and link
  // resolvers, the media collection points to version 7, and the generators point to the link
  // resolvers and, for version 8, the package. Keep this order when adding an object.
  assembler7_.reset();
  assembler8_.reset();
  page_map_.reset();
  spine_.reset();
  header_.reset();
  media_.reset();
  version7_.reset();
  version8_.reset();
  links7_.reset();
  links8_.reset();
  package_.reset();
}

void PackageBuildRun::start_sources() {
  if (sources_started_) return;
  // Set before the thread is made, so the sources are packed at most once per run even when the
  // packing falls back to this thread. join_sources() then finds an empty group and returns at
  // once.
  sources_started_ = true;
  // The worker gets the address of package_path_, a member, which stays valid because the
  // destructor joins the thread before any member goes.
  SourceAdderProcessWorker worker(options_.source_adder, &package_path_);
  try {
    source_group_.create_thread(worker);
  } catch (const std::exception&) {
    // No thread to be had (the process's threads or memory are at their
    // limit): the sources are packed here, before the build goes on.
    worker();
  }
}

void PackageBuildRun::join_sources() {
  // May be called several times in one run: by prepare(), before generation and by the destructor.
  // Threads already joined are passed over.
  if (sources_started_) source_group_.join_all();
}

// Steps 1 to 5.
void PackageBuildRun::prepare() {
  // With no handler installed, or one of another type, the cast gives null and messages simply get
  // no base path.
  if (auto* handler = dynamic_cast<ErrorHandler*>(f_get_error_handler())) {
    const std::string path = f_utf8_text(package_path_);
    handler->set_message_base_path(path.c_str(), static_cast<uint32_t>(path.size()), true,
                                   options_.message_path_flag != 0);
  }
  // Remembered before the default resolver is installed below, since afterwards the two cases look
  // alike. A later build with the same options record finds a resolver set and so packs its
  // sources late, in run().
  resolver_was_set_ = options_.file_resolver != nullptr;
  if (!resolver_was_set_) start_sources();
  // Whether the sources hold index markup is known only once they are packed, so the thread is
  // joined before asking. Without such markup the output is switched to UTF-8, which
  // load_package() turns into code page 65001. When the caller brought its own resolver, nothing
  // has been started yet and utf8_output stays as given.
  if (sources_started_ && options_.source_adder != nullptr && options_.utf8_output == 0) {
    join_sources();
    if (!options_.source_adder->has_index_markup()) options_.utf8_output = 1;
  }
  if (!resolver_was_set_) options_.file_resolver = &default_resolver();

  package_ = std::make_unique<XOPFBuilder>();
  if (!book_folder_.is_empty()) package_->set_book_folder(book_folder_);
  links7_ = std::make_unique<LinkResolver>();
  links8_ = std::make_unique<LinkResolver>();
  // Both generators are made whatever versions are built, as later steps set values on both
  // without checking. Only version 8 is given the package.
  version7_ = std::make_unique<TavoGen>(0, links7_.get(), nullptr);
  version8_ = std::make_unique<TavoGen>(1, links8_.get(), package_.get());
  media_ = std::make_unique<MediaCollection>(version7_.get(), options_.convert_gif != 0,
                                             options_.source_adder, true, false, false);
  header_ = std::make_unique<HeaderCollection>();
  if (options_.message_path_flag != 0) {
    version7_->relative_paths = 1;
    version8_->relative_paths = 1;
  }
  version7_->source_path = package_path_;
  version8_->source_path = package_path_;
  // The two versions get different source paths: for "book.opf" version 8 has "book.opf8".
  version8_->source_path.concat(String("8", String::ENC_UTF8));
  version7_->source_path.select_all();
  version8_->source_path.select_all();
}

// Step 6. A size that cannot be read (a folder, an unreadable file) is not
// compared: loading then reports why the package cannot be read.
bool PackageBuildRun::check_size() {
  uint32_t size = 0;
  if (f_get_file_size(package_path_, size) && size > kMaxPackageSize) {
    messages_.set_error(kErrPackageTooLarge, kMaxPackageSize);
    return false;
  }
  return true;
}

// Steps 7 to 10.
bool PackageBuildRun::load_package() {
  if (options_.output_versions == kOutputBothVersions && !options_.dimension_text.is_empty())
    version7_->add_resolutions(options_.dimension_text);
  // The position map is one object for the whole process, so each build must restart it before
  // anything is recorded; run() closes it with finish().
  PositionMap::instance().restart(options_.output_versions == kOutputBothVersions);

  if (!package_->load(package_path_)) return false;
  if (package_->needs_build() && !package_->build(false)) return false;
  // Must come before the script_permission test at the end of this method, which passes the
  // permission on to both generators.
  if (package_->has_layout_record()) options_.script_permission = 1;

  bool asp_as_binary = false;
  bool keep_dynamic_dirs = true;
  // -1 stands for "not stated". The package's own type wins over the option, and 2 is used when
  // neither says: package -1 and option -1 give 2, package -1 and option 3 give 3, package 4 and
  // option 3 give 4.
  int32_t content_type = -1;
  package_->get_output_options(&asp_as_binary, &keep_dynamic_dirs, &content_type);
  if (content_type != -1) options_.package_type = content_type;
  if (options_.package_type == -1) options_.package_type = 2;
  for (TavoGen* g : {version7_.get(), version8_.get()}) {
    g->asp_as_binary = asp_as_binary;
    g->keep_dynamic_dirs = keep_dynamic_dirs;
  }
  // 65001 is UTF-8 and 1252 is Windows Western. utf8_output was settled in prepare(), so the code
  // page does not change after this point.
  code_page_ = options_.utf8_output != 0 ? 65001 : 1252;
  f_get_build_info().set_code_page(static_cast<uint32_t>(code_page_));

  // Both generators are reset, even one whose version is not built, and a failure of either ends
  // the build.
  for (TavoGen* g : {version7_.get(), version8_.get()})
    if (!g->reset()) return false;
  if (options_.script_permission != 0) {
    version7_->flag_word |= 2;
    version8_->flag_word |= 2;
  }
  return true;
}

// Steps 11 to 13.
bool PackageBuildRun::metadata_and_guide() {
  spine_ = std::make_unique<SpineResource>(1);
  // A package without metadata is described with what it has.
  (void)spine_->add_metadata(header_.get(), *package_);

  // Lets the metadata and guide steps write to the generators and the media collection without
  // knowing those classes; it holds references, so it must not outlive the run's objects.
  BuildTargets targets(*version7_, *version8_, *media_, *package_);
  PackageMetadata metadata;
  if (f_package_metadata_to_exth(*package_, options_, code_page_, build7_, build8_,
                                 options_.media_flag != 0, *header_, targets, metadata) != 0)
    return false;
  // Raised here because make_assemblers() and parse_phase() read assembly_flag later. It is only
  // ever switched on, so a caller's own setting is kept.
  if (metadata.plain_html_cleaning) options_.assembly_flag = 1;
  lcid_ = metadata.lcid;
  region_magnification_ = metadata.region_magnification;
  media_->book_folder = book_folder_.is_empty() ? package_directory() : book_folder_;
  media_->book_folder.select_all();
  return f_prepare_guide_items(*package_, code_page_, build7_, build8_,
                               options_.use_html_cleaner != 0, metadata.fixed_layout, targets,
                               start_found_) == 0;
}

// Steps 17 and 18.
bool PackageBuildRun::make_assemblers() {
  const bool preload = options_.use_html_cleaner != 0;
  // Both assemblers are made even for a version that is not built, because parse_phase()
  // dereferences both pointers. Only version 8 receives assembly_flag; version 7 gets a fixed
  // false.
  assembler7_ = std::make_unique<ContentAssembler>(
      *version7_, media_.get(), links7_.get(), false, false, options_.pipeline_mode,
      static_cast<uint32_t>(options_.pipeline_value), preload, options_.image_size_limit);
  assembler8_ = std::make_unique<ContentAssembler>(
      *version8_, media_.get(), links8_.get(), true, options_.assembly_flag != 0,
      options_.pipeline_mode, static_cast<uint32_t>(options_.pipeline_value), preload,
      options_.image_size_limit);
  // The head belongs to version 7 only, so a build of version 8 alone is done here.
  if (!build7_) return true;

  uint32_t position = 0;
  String href;
  String media_type;
  // Looks for the first spine item that can supply the head; the call moves position on, which
  // ends the loop after the last item.
  while (package_->get_next_spine_item(position, href, media_type, nullptr, nullptr)) {
    const std::string type = f_utf8_text(media_type);
    // The test ignores case and accepts an empty type. "TEXT/HTML" and "" are taken, while
    // "text/asp", "image/png" and also "application/xhtml+xml" are passed over.
    const bool text = type.size() >= 5 && strncasecmp(type.c_str(), "text/", 5) == 0 &&
                      strcasecmp(type.c_str(), "text/asp") != 0;
    if (!text && !type.empty()) continue;
    String path;
    if (!package_->resolve_href(href, path)) continue;
    // The first item that resolves decides the result: if parsing its head fails, no later item is
    // tried and the build fails.
    return assembler7_->parse_head_file(path, code_page_, true);
  }
  // No spine item was usable, so the head is written without a source file.
  return assembler7_->write_head(true);
}

// Step 19.
bool PackageBuildRun::parse_phase() {
  // The seams live on this stack frame and setup only holds their addresses, so they must stay
  // declared before the phase and outlast its run.
  GeneratorSeam generator7(*version7_);
  GeneratorSeam generator8(*version8_);
  AssemblerSeam assembler7(*assembler7_);
  AssemblerSeam assembler8(*assembler8_);
  MediaSeam media(*media_);
  SpineSeam spine(*spine_);
  LoaderSeam loader;
  ParsePhaseSetup setup;
  setup.build7 = build7_;
  setup.build8 = build8_;
  setup.package = package_.get();
  setup.generator7 = &generator7;
  setup.generator8 = &generator8;
  // A null assembler tells the phase that the version is not built; the generators are passed in
  // either case.
  setup.assembler7 = build7_ ? &assembler7 : nullptr;
  setup.assembler8 = build8_ ? &assembler8 : nullptr;
  setup.media = &media;
  setup.spine = &spine;
  setup.loader = &loader;
  setup.resolver = options_.file_resolver;
  setup.code_page = code_page_;
  setup.plain_cleaning = options_.assembly_flag != 0;
  setup.preload = options_.use_html_cleaner != 0;
  setup.jpeg = options_.convert_gif != 0;
  ParsePhase phase(setup);
  if (phase.run() != 0) return false;
  // The phase may give up version 8 while parsing. Its answer replaces build8_, so the later steps
  // and generation follow it, and links are finished only for a version 8 that is still wanted.
  build8_ = phase.builds_version8();
  if (build8_) assembler8_->finish_links();
  return true;
}

String PackageBuildRun::package_directory() const {
  // Works on a copy, because selecting and cropping would otherwise cut package_path_ down to its
  // folder.
  FilenameString name(package_path_);
  name.select_all();
  name.select_path(true);
  String folder(name);
  folder.crop();
  folder.select_all();
  return folder;
}

int32_t PackageBuildRun::run() {
  prepare();
  // The order matters and || stops at the first failure: the size is checked before the document
  // is loaded, and metadata needs the loaded package.
  if (!check_size() || !load_package() || !metadata_and_guide()) return kFailed;
  collect_manifest_lists();
  if (!audio_tour() || !make_assemblers() || !parse_phase() || !server_pages()) return kFailed;
  add_media_list();
  if (!drug_databases()) return kFailed;
  // With a caller's resolver, packing was held back in prepare() and starts only now, after the
  // parse phase and the database step.
  if (options_.source_adder != nullptr && resolver_was_set_) start_sources();
  navigation_paths();
  if (!PositionMap::instance().finish()) return kFailed;
  if (!spine_resource()) return kFailed;
  // Generation is handed the source adder, which the packing thread may still be filling, so the
  // thread must be finished first.
  join_sources();
  const int32_t result = f_generate_versions(
      options_.output_path, version7_.get(), version8_.get(), header_.get(), media_.get(),
      page_map_.get(), options_.source_adder, options_.compression, options_.package_type, lcid_,
      code_page_, options_.image_size_limit, build7_, build8_, build7_ && build8_);
  // The spine file is needed only during generation and is discarded whether that succeeded or
  // not.
  if (!spine_path_.is_empty()) f_discard_file(spine_path_);
  return result;
}

int f_build_package(const String& package_path, ConversionOptions* options,
                    const String& book_folder) {
  if (options == nullptr) return kFailed;
  int32_t result = kFailed;
  {
    // The inner block makes the run's destructor finish, with its thread joined and its media
    // released, before the image folder and the remembered conversions are dropped below. That
    // clean-up also follows a run that returned a failure.
    PackageBuildRun run(package_path, *options, book_folder);
    result = run.run();
  }
  // The image cache folder belongs to this build; its files went with the
  // build's media.
  f_remove_image_temp_dir();
  f_finish_image_conversions();
  f_finish_scaled_images();
  f_forget_packed_fonts();
  return result;
}

// An entry that unpacked the book names its unpack folder in the options.
int f_build_from_opf(const String& package_path, ConversionOptions* options) {
  // Null options are passed on with an empty folder, and f_build_package turns them into a
  // failure.
  return f_build_package(package_path, options,
                         options != nullptr ? options->book_folder : String());
}
