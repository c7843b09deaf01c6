// One run of the package build: owns every object of the run (created by
// the steps in order, destroyed by the destructor in the build's clean-up
// order, the source packing thread joined first) and runs the steps.
//
// Calling order: construct, run once, destroy. Used by f_build_package.
// Thread safety: the driver's thread; the source packing thread touches
// only the source adder.
#pragma once

#include <boost/thread/thread.hpp>
#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/FilenameString.h"
#include "Unicode/String.h"
#include "converter/driver/PackageBuildSeams.h"
#include "converter/driver/SourceAdderProcessWorker.h"
#include "converter/driver/XOPFBuilder.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/generator/TavoGen.h"
#include "converter/importers/PageMapBuilder.h"
#include "converter/pipeline/ContentAssembler.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/SpineResource.h"
#include "converter/startup/ConversionOptions.h"

class PackageBuildRun {
 public:
  PackageBuildRun(const String& package_path, ConversionOptions& options,
                  const String& book_folder);
  ~PackageBuildRun();
  PackageBuildRun(const PackageBuildRun&) = delete;
  PackageBuildRun& operator=(const PackageBuildRun&) = delete;

  // The steps; 0, 1 or 2.
  [[nodiscard]] int32_t run();

 private:
  void start_sources();
  void join_sources();
  void prepare();
  [[nodiscard]] bool check_size();
  [[nodiscard]] bool load_package();
  [[nodiscard]] bool metadata_and_guide();
  void collect_manifest_lists();
  // Starts converting the manifest's images while the text is parsed.
  void prefetch_images();
  // Starts compressing the manifest's fonts, as their records will.
  void prefetch_fonts();
  [[nodiscard]] bool audio_tour();
  [[nodiscard]] bool make_assemblers();
  [[nodiscard]] bool parse_phase();
  [[nodiscard]] bool server_pages();
  void add_media_list();
  [[nodiscard]] bool drug_databases();
  void navigation_paths();
  [[nodiscard]] bool spine_resource();
  String package_directory() const;
  // The generators of the versions being built.
  std::vector<TavoGen*> built_generators();

  String package_path_;
  ConversionOptions& options_;
  String book_folder_;
  bool build7_ = true;
  bool build8_ = true;
  bool resolver_was_set_ = false;
  bool start_found_ = false;
  bool region_magnification_ = false;
  int32_t code_page_ = 65001;
  uint16_t lcid_ = 0;
  // Messages of the build's own steps.
  Error messages_;

  // The source thread group: joined before anything else is destroyed.
  boost::thread_group source_group_;
  bool sources_started_ = false;
  // Objects of the run, in the order they are made.
  std::unique_ptr<XOPFBuilder> package_;
  std::unique_ptr<LinkResolver> links7_;
  std::unique_ptr<LinkResolver> links8_;
  std::unique_ptr<TavoGen> version7_;
  std::unique_ptr<TavoGen> version8_;
  std::unique_ptr<MediaCollection> media_;
  std::unique_ptr<HeaderCollection> header_;
  std::unique_ptr<SpineResource> spine_;
  std::unique_ptr<ContentAssembler> assembler7_;
  std::unique_ptr<ContentAssembler> assembler8_;
  std::unique_ptr<PageMapBuilder> page_map_;
  // Manifest lists of step 14.
  CombStorage<String> asp_files_;
  CombStorage<String> media_files_;
  CombStorage<String> media_types_;
  // The written spine resource file, removed after generation.
  String spine_path_;
};
