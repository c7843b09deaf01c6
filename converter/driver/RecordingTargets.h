// A MetadataTargets that records every call instead of reaching the
// generators and the media collection: for the tests and for `bookdump
// exthplan`. Its random id is "TEST"; a cover page given to
// suppress_cover_page is taken as removed when it is not empty; the
// landmarks are read from the navigation document's nav element whose
// epub:type holds "landmarks" (its "a" elements: text, href, epub:type).
//
// Records, in call order and as UTF-8:
//   sets:     "NAME\tVALUE" for each write (flag_bits in hexadecimal);
//   guides:   "V\tTYPE\tTITLE\tHREF" for each guide item added;
//   messages: "KIND\tCODE" (KIND E, W or I) for the generators' messages
//             and the add_guide_item warnings; add_message lets a caller
//             record other messages in the same order.
// Values that begin with the display base (a folder) are recorded without
// it, so that recorded paths do not depend on where a book lies.
#pragma once

#include <string>
#include <vector>

#include "converter/driver/MetadataTargets.h"

class RecordingTargets : public MetadataTargets {
 public:
  static constexpr int32_t kWarnNoTitle = 14021;
  static constexpr int32_t kWarnNoType = 14022;

  // Recorded values starting with folder (ending in "/") lose it.
  void set_display_base(const std::string& folder) { base_ = folder; }
  void add_message(char kind, int32_t code);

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

  std::vector<std::string> sets;
  std::vector<std::string> guides;
  std::vector<std::string> messages;
  uint32_t flag_word = 0;

 private:
  std::string shown(const String& value) const;
  void set(const std::string& name, const std::string& value) {
    sets.push_back(name + "\t" + value);
  }

  std::string base_;
  String cover_path_;
  String removed_cover_page_;
};
