// A version-7 build in miniature with a media collection: the builder's
// harness (V7BuilderHarness.h) whose parser is given a media collection
// over the scratch folder, and the patch that overwrites the placeholders
// of the media collection and of the link resolver afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Foundation/OpenFlags.h"
#include "SystemUnix/RawFile.h"
#include "V7BuilderHarness.h"
#include "converter/pipeline/MediaCollection.h"

namespace v7check {

class MediaBuild : public v7test::Build {
 public:
  MediaBuild() {
    media = std::make_unique<MediaCollection>(nullptr, true, nullptr, true, false, false);
    media->book_folder = String(folder.c_str(), String::ENC_UTF8);
    parser = std::make_unique<HtmlParser>(generator.get(), media.get(), &links);
  }
  ~MediaBuild() {
    parser.reset();
    media.reset();
  }

  // The path of a file of the scratch folder.
  std::string path(const std::string& relative) const { return folder + "/" + relative; }

  // Runs the markup, then overwrites the media and link placeholders in the
  // stream (as the generator does once all text is written); the patched
  // stream.
  std::string run_and_patch(const std::string& markup) {
    last = run(markup);
    const std::string out_path = folder + "/patched.out";
    std::ofstream(out_path, std::ios::binary) << last.stream;
    RawFile stream;
    EXPECT_TRUE(stream.Open(out_path.c_str(), OPEN_READ_WRITE, 0));
    media->write_recindexes(stream, 0, 0);
    links.write_filepos_links(stream, 0);
    stream.Close();
    std::ifstream in(out_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::unique_ptr<MediaCollection> media;
  v7test::Result last;
};

}  // namespace v7check
