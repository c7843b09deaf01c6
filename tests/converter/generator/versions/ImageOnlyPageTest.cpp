// f_is_image_only_page: pages that show only the given image, as an
// element or as the one background image of their styles.
#include <gtest/gtest.h>

#include <string>

#include "GeneratorTestSupport.h"
#include "TavoGenTestSupport.h"
#include "converter/generator/ImageOnlyPage.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using gentest::u8;

// Every page gets the title "Cover", so each case expected to be true also shows that head text is
// not counted as content. body_attributes goes directly behind "<body" and so must begin with a
// blank, as the style arguments below do.
std::string page(const std::string& head, const std::string& body,
                 const std::string& body_attributes = "") {
  return "<html><head><title>Cover</title>" + head + "</head><body" + body_attributes + ">" + body +
         "</body></html>";
}

TEST(ImageOnlyPage, PagesAndTheirImages) {
  // The page is text/page.html; the image images/cover.jpg.
  struct Case {
    const char* what;
    std::string page;
    bool expected;
  };
  // The reference climbs out of text/ and into images/, so it resolves only when it is taken
  // relative to the page and not to the current folder.
  const std::string img = "<p><img src='../images/cover.jpg'/></p>";
  // The cases count what a page shows. One showing of the given image gives true. A second
  // showing, another picture, media or body text gives false. An img that names no file counts as
  // nothing, and COVER.JPG matches cover.jpg, so names are compared without regard to case.
  const Case cases[] = {
      {"only the image", page("", img), true},
      {"title in the head does not count", page("<meta name='x' content='y'/>", img), true},
      {"heading text in the body", page("", "<h1>Chapter One</h1>" + img), false},
      {"text after the image", page("", img + "<p>Some words</p>"), false},
      {"the image twice", page("", img + img), false},
      {"another image", page("", "<p><img src='../images/other.jpg'/></p>"), false},
      {"the image and a video", page("", img + "<video src='../images/clip.mp4'/>"), false},
      {"an audio element", page("", "<audio src='../images/sound.mp3'/>" + img), false},
      {"an img without src and href", page("", "<img alt='x'/>" + img), true},
      {"image by href (svg)", page("", "<svg><image href='../images/COVER.JPG'/></svg>"), true},
      {"no image at all", page("", "<p> </p>"), false},
      {"background of the body",
       page("", "", " style='background-image: url(../images/cover.jpg)'"), true},
      {"background and the image element",
       page("", img, " style='background-image: url(../images/cover.jpg)'"), false},
      {"background in a style element",
       page("<style>body { background-image: url('../images/cover.jpg') }</style>", ""), true},
      {"two backgrounds",
       page("", "<div style='background-image: url(../images/cover.jpg)'></div>",
            " style='background-image: url(../images/back.jpg)'"),
       false},
      {"background none adds nothing",
       page("<style>div { background-image: none }</style>", "<div>" + img + "</div>"), true},
      {"background of another file",
       page("", "", " style='background-image: url(../images/plate.jpg)'"), false},
      {"background in a linked sheet",
       page("<link rel='stylesheet' type='text/css' href='cover.css'/>", ""), true},
      {"a linked sheet that is not a style sheet",
       page("<link rel='alternate' href='cover.css'/>", ""), false},
  };
  // Both ways of loading a page must give the same answers, so the whole table runs once for each
  // value of the flag.
  for (const bool cleaner : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (cleaner ? " (own cleaner)" : " (tidy)"));
      // A fresh folder for each case keeps a page or sheet of one case from being read by the
      // next.
      gentest::ScratchDir dir;
      ASSERT_EQ(
          system(("mkdir -p '" + dir.file("text") + "' '" + dir.file("images") + "'").c_str()), 0);
      // The bytes are no picture, yet cases expect true: the answer rests on the file's name and
      // presence, not on decoding it.
      gentest::write_file(dir.file("images/cover.jpg"), "not really an image");
      // The sheet is written for all the cases, but it counts just where a page links it as a
      // stylesheet. Its url is relative to the sheet's own folder, text/.
      gentest::write_file(dir.file("text/cover.css"),
                          "body { background-image: url(\"../images/cover.jpg\"); }");
      gentest::write_file(dir.file("text/page.html"), c.page);
      EXPECT_EQ(f_is_image_only_page(u8(dir.file("text/page.html")),
                                     u8(dir.file("images/cover.jpg")), cleaner),
                c.expected);
    }
  }
}

// The same markup is saved under different names, so a differing answer can come from the suffix
// alone.
TEST(ImageOnlyPage, FilesThatAreNoPages) {
  gentest::ScratchDir dir;
  const std::string only_image = page("", "<img src='cover.jpg'/>");
  gentest::write_file(dir.file("cover.jpg"), "jpeg");
  for (const char* name : {"cover.txt", "cover.css", "cover"}) {
    SCOPED_TRACE(name);
    gentest::write_file(dir.file(name), only_image);
    EXPECT_FALSE(f_is_image_only_page(u8(dir.file(name)), u8(dir.file("cover.jpg")), false));
  }
  // Extensions count whatever their case; xml is a page too.
  for (const char* name : {"cover.XHT", "cover.xml", "cover.Htm"}) {
    SCOPED_TRACE(name);
    // These files stay on disk: cover.xml is used again below with a missing image.
    gentest::write_file(dir.file(name), only_image);
    EXPECT_TRUE(f_is_image_only_page(u8(dir.file(name)), u8(dir.file("cover.jpg")), false));
  }
  // A missing page or image.
  EXPECT_FALSE(f_is_image_only_page(u8(dir.file("none.html")), u8(dir.file("cover.jpg")), false));
  // cover.xml was accepted just above with cover.jpg, so the missing image is what turns the
  // answer to false.
  EXPECT_FALSE(f_is_image_only_page(u8(dir.file("cover.xml")), u8(dir.file("gone.jpg")), false));
  // The converter's own loader refuses a page without a body.
  gentest::write_file(dir.file("head.html"), "<html><head><title>x</title></head></html>");
  EXPECT_FALSE(f_is_image_only_page(u8(dir.file("head.html")), u8(dir.file("cover.jpg")), true));
}

// The tool prints 1 or 0 and exits with 0 for either answer, a missing image included. Wrong
// arguments print nothing on standard output and exit with 2.
TEST(ImageOnlyPage, BookdumpPrintsTheAnswer) {
  gentest::ScratchDir dir;
  gentest::write_file(dir.file("cover.jpg"), "jpeg");
  gentest::write_file(dir.file("only.html"), page("", "<img src='cover.jpg'/>"));
  gentest::write_file(dir.file("more.html"), page("", "<p>Text</p><img src='cover.jpg'/>"));
  // A relative pair in two folders: the page's reference is relative to
  // the page, the image path to the current folder.
  ASSERT_EQ(system(("mkdir -p '" + dir.file("text") + "' '" + dir.file("images") + "'").c_str()),
            0);
  // This is a second cover.jpg, beside the one in the top folder, so the two-folder cases have an
  // image of their own to find.
  gentest::write_file(dir.file("images/cover.jpg"), "jpeg");
  gentest::write_file(dir.file("text/page.html"), page("", "<img src='../images/cover.jpg'/>"));
  gentest::write_file(dir.file("text/back.html"),
                      page("", "", " style='background-image: url(../images/cover.jpg)'"));
  // The trailing blank separates the subcommand from the arguments that each case appends.
  const std::string tool =
      testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " imageonly ";
  struct Case {
    std::string args;
    std::string out;
    int status;
  };
  // The image paths with ".." name the same file by a detour, so they must be normalised before
  // they are compared with the page's reference. An unknown option such as -plain is refused like
  // a missing argument.
  const Case cases[] = {
      {"only.html cover.jpg", "1\n", 0},
      {"-tidy only.html cover.jpg", "1\n", 0},
      {"more.html cover.jpg", "0\n", 0},
      {"-tidy more.html cover.jpg", "0\n", 0},
      {"only.html missing.jpg", "0\n", 0},
      {"text/page.html images/cover.jpg", "1\n", 0},
      {"-tidy text/page.html images/cover.jpg", "1\n", 0},
      {"text/back.html images/cover.jpg", "1\n", 0},
      {"text/page.html ./images/../images/cover.jpg", "1\n", 0},
      {"text/page.html text/../images/cover.jpg", "1\n", 0},
      {"only.html", "", 2},
      {"-tidy", "", 2},
      {"-plain only.html cover.jpg", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The cd makes the relative arguments resolve inside the scratch folder. Standard error is
    // dropped so that run.out holds the answer alone.
    const testsupport::CommandRun run = testsupport::run_command(
        "cd " + testsupport::quoted(dir.path()) + " && " + tool + c.args + " 2>/dev/null");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
  }
}

}  // namespace
