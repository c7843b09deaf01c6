// The FB2 import: fixtures converted into a package, its files checked.
#include <gtest/gtest.h>

#include <string>

#include "FB2TestSupport.h"
#include "converter/importers/FB2Processor.h"
#include "support/RunCommand.h"

namespace {

using namespace fb2_test;
using testsupport::run_command;

struct Converted {
  bool ok = false;
  std::string folder;
  std::string opf, html, nav, css;
};

// Converts the FB2 text saved as scratch/name, keeping the work folder.
Converted convert_text(const Scratch& scratch, const std::string& name, const std::string& fb2,
                       bool no_validation = false) {
  write_file(scratch / name, fb2);
  Converted out;
  String opf;
  FB2Processor processor(nullptr);
  out.ok = processor.convert(u8(scratch / name), opf, true, no_validation, true);
  out.folder = utf8(processor.work_directory());
  out.opf = read_file(out.folder + "/content.opf");
  out.html = read_file(out.folder + "/fb2.html");
  out.nav = read_file(out.folder + "/nav.html");
  out.css = read_file(out.folder + "/default_fb2.css");
  return out;
}

TEST(FB2Import, PlainDocumentGivesThePackage) {
  MessageLog log;
  Scratch scratch;
  const std::string body =
      "<body><title><p>Book</p></title><section id=\"s1\"><title><p>One</p></title>"
      "<p>Hello <emphasis>world</emphasis></p></section></body>";
  Converted c = convert_text(scratch, "book.fb2", fb2_document(simple_title_info(), body));
  for (const auto& l : log.lines) std::printf("%s\n", l.c_str());
  std::printf("%s\n%s\n%s\n", c.opf.c_str(), c.html.c_str(), c.nav.c_str());
  EXPECT_TRUE(c.ok);
}

}  // namespace
