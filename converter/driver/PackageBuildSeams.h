// The real objects of a package build behind the seams of its metadata,
// guide and parse steps: each class forwards to one generator, assembler,
// media collection, spine resource or loader of the run.
//
// Ownership: every object named in a constructor is the build's and must
// outlive the adapter. Thread safety: as the seam each one implements
// (ParseSeams.h, MetadataTargets.h).
#pragma once

#include <cstdint>
#include <vector>

#include "converter/driver/MetadataTargets.h"
#include "converter/driver/ParseSeams.h"

class ContentAssembler;
class MediaCollection;
class OPFParser;
class SpineResource;
class TavoGen;

// ParseGenerator over one TavoGen.
class GeneratorSeam : public ParseGenerator {
 public:
  explicit GeneratorSeam(TavoGen& generator) : generator_(generator) {}
  Error& state() override;
  // The code is kept here: the build ends anyway, and storing it on the
  // generator would report it a second time.
  void keep_error(int32_t code) override { kept_error_ = code; }
  [[nodiscard]] CSSParser* make_style_parser(BinTree<CssNode>* cache) override;
  void get_loader_settings(uint16_t& language, uint8_t& hyphenate) override;
  void add_database_item(const String& path) override;
  int32_t kept_error() const { return kept_error_; }

 private:
  TavoGen& generator_;
  int32_t kept_error_ = 0;
};

// ParseAssembler over one ContentAssembler and its version-7 builder.
class AssemblerSeam : public ParseAssembler {
 public:
  explicit AssemblerSeam(ContentAssembler& assembler) : assembler_(assembler) {}
  void set_file_info(const PreProcessContent& content) override;
  void use_style_parser(CSSParser* parser) override;
  void prepare_style_parser(CSSParser* parser) override;
  void restore_style_parser() override;
  int32_t file_index() override;
  [[nodiscard]] bool parse_file(const String& path, int32_t code_page, bool flag1, bool flag2,
                                bool flag3, bool page_break, int32_t parser_option) override;
  [[nodiscard]] bool add_image_page(const String& path, int32_t code_page,
                                    bool page_break) override;

 private:
  ContentAssembler& assembler_;
};

// ParseMedia over the media collection (which guards itself).
class MediaSeam : public ParseMedia {
 public:
  explicit MediaSeam(MediaCollection& media) : media_(media) {}
  [[nodiscard]] bool add_audio_video(const String& path, const String& media_type,
                                     bool jpeg) override;

 private:
  MediaCollection& media_;
};

// ParseSpineResource over the spine resource.
class SpineSeam : public ParseSpineResource {
 public:
  explicit SpineSeam(SpineResource& spine) : spine_(spine) {}
  void add_itemref(const String& idref, int32_t file_index) override;

 private:
  SpineResource& spine_;
};

// ParseLoader over f_load_html_file.
class LoaderSeam : public ParseLoader {
 public:
  [[nodiscard]] int32_t load(const String& path, PreProcessContent& content, int32_t code_page,
                             FileResolver* resolver, bool cleaner_flag, uint16_t language,
                             uint8_t hyphenate) override;
};

// MetadataTargets over both generators, the media collection, the global
// position map, the package and the generator's cover-page suppression.
class BuildTargets : public MetadataTargets {
 public:
  BuildTargets(TavoGen& version7, TavoGen& version8, MediaCollection& media, OPFParser& package)
      : version7_(version7), version8_(version8), media_(media), package_(package) {}

  void add_flag_bits(uint32_t bits) override;
  void set_generator_text(GeneratorText field, const String& value) override;
  void set_book_language(uint16_t lcid) override;
  void reset_indexes(int32_t version, int32_t code_page, uint16_t lcid, const String& lookup_index,
                     const String& lookup_key, bool dictionary, uint16_t input_lcid,
                     uint16_t output_lcid) override;
  [[nodiscard]] bool add_guide_item(int32_t version, const String& title, const String& type,
                                    const String& href, const String& script,
                                    int32_t code_page) override;
  void report(MessageKind kind, int32_t code) override;
  void set_media(MediaValue field, const String& value) override;
  String get_media(MediaValue field) override;
  void track_fragments() override;
  void suppress_cover_page(const String& cover_page, bool not_fixed_layout, const String& text_page,
                           bool preload) override;
  [[nodiscard]] bool make_random_id(String& out, int32_t code_page, uint32_t length) override;
  [[nodiscard]] int32_t read_landmarks(const String& nav_path, int32_t code_page,
                                       std::vector<GuideEntry>& out) override;

 private:
  TavoGen* generator(int32_t version) { return version == 7 ? &version7_ : &version8_; }

  TavoGen& version7_;
  TavoGen& version8_;
  MediaCollection& media_;
  OPFParser& package_;
};
