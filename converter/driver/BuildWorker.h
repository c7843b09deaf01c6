// The worker that generates one container version on a build thread.
//
// run binds the thread to message pipe 1000 (version 7, information 1015
// " Building TAVO file") or 1001 (version 8, information 1016 " Building
// enhanced TAVO file"), stores TavoGen::generate's result (0, 1 or 2) in
// the result slot and closes the pipe.
#pragma once

#include <cstdint>

#include "Unicode/String.h"
#include "converter/driver/ThreadWorker.h"

class HeaderCollection;
class MediaCollection;
class PageMapBuilder;
class SourceAdder;
class TavoGen;

class BuildWorker : public ThreadWorker {
 public:
  // The settings are those of TavoGen::generate, in its order (the
  // threaded flag is always true here); every pointer is the creator's.
  BuildWorker(TavoGen* generator, const String* output_path, HeaderCollection* header,
              MediaCollection* media, PageMapBuilder* page_map, SourceAdder* sources,
              int32_t compression, int32_t document_type, uint16_t language, int32_t code_page,
              int32_t image_size_limit_kb, bool position_map, bool build_info, int32_t* result,
              bool version8)
      : generator_(generator),
        output_path_(output_path),
        header_(header),
        media_(media),
        page_map_(page_map),
        sources_(sources),
        compression_(compression),
        document_type_(document_type),
        language_(language),
        code_page_(code_page),
        image_size_limit_kb_(image_size_limit_kb),
        position_map_(position_map),
        build_info_(build_info),
        result_(result),
        version8_(version8) {}

  void run() override;

 private:
  TavoGen* generator_;
  const String* output_path_;
  HeaderCollection* header_;
  MediaCollection* media_;
  PageMapBuilder* page_map_;
  SourceAdder* sources_;
  int32_t compression_;
  int32_t document_type_;
  uint16_t language_;
  int32_t code_page_;
  int32_t image_size_limit_kb_;
  bool position_map_;
  bool build_info_;
  int32_t* result_;
  bool version8_;
};
