// The cutter for content whose author marked the fragments: every run of
// body content enclosed in a qlv:fragment element becomes one fragment,
// everything else in the body is skeleton. No size limit, no splitting;
// outside the fragments the markup must be balanced.
//
// Shares the full cutter's state, writer, aid numbering, selector rule and
// index entry formats; records no links and no fragment positions, but
// reports binding points to the position map. Its faults are error 36006
// on the message target, each with a line of its own on standard output;
// they do not stop the file. A file that ends with the target in error
// adds its skeleton bytes to the stream but no skeleton entry and no
// fragment text.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>
#include <string>

#include "converter/pipeline/FullFragmentor.h"

class SimpleFragmentor : public FullFragmentor {
 public:
  static constexpr int32_t kErrBadPreCutInput = 36006;

  SimpleFragmentor(Error& messages, TavoGenProvider* info, IndexCollection* indexes,
                   FragmentWriter& writer, LinkListener& links, uint32_t fragment_size,
                   MediaCollection* media, int32_t image_size_limit);
  ~SimpleFragmentor() override = default;

  [[nodiscard]] bool on_node(XmlParser& parser, const String& file_path) override;
  void end_file(XmlParser& parser) override;

 private:
  [[nodiscard]] bool take(XmlParser& parser, uint32_t node);
  void take_fragment_tag(bool start);
  [[nodiscard]] bool take_end_tag(XmlParser& parser, uint32_t node, const std::string& name);
  void emit_pending();
  void emit_text(const std::string& text);
  void push_skeleton_element(const std::string& aid, const std::string& name);
  [[nodiscard]] bool pop_skeleton_element(const std::string& name);
  void fail(const char* line);
  void write_markup(const std::string& markup);

  // The markup collected for the fragment being built.
  std::string current_;
  bool inside_fragment_ = false;
  // Text in the body outside every qlv:fragment element.
  bool stray_text_ = false;
};
