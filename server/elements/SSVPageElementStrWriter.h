// The element list text of version 1, written by SSVPageElementStrWriter:
//
//   "Version 1\n"
//   records, each ended by "|"; records of one line follow each other, a
//     "\n" separates lines
//   "\nPrePage True|False NextPage True|False"
//   "\nTable DESCRIPTION"       only for a non-empty table description
//   "\nExtElemPos N"            only for an off-screen displacement N >= 1
//   "\n"
//
// A record is eleven fields joined by single spaces:
//
//   #   field             form
//   1   start position    decimal
//   2   end position      decimal
//   3   x                 decimal
//   4   y                 decimal
//   5   width             decimal
//   6   height            decimal
//   7   type              decimal
//   8   text              encoded
//   9   link              empty without a link, else the link type's
//                         digits followed by the encoded target
//   10  image source      empty or encoded
//   11  horizontal flag   "1" or "0"
//
// Encoding of texts: "&" -> "&a", then "|" -> "&p", then " " -> "&s"
// (decoded in the opposite order). tests/oracles/element_list.py reads
// what this writes.
//
// Writing outside a page (before beginNewPage or after endCurrentPage)
// writes nothing and logs an error at level 1. One thread at a time.
#pragma once

#include <string>

#include "server/elements/IPageElementWriter.h"

class SSVPageElementStrWriter : public IPageElementWriter {
 public:
  SSVPageElementStrWriter() = default;
  ~SSVPageElementStrWriter() override = default;

  // Empties the text, opens a page and writes the version line (1). A
  // page already open is left as it is.
  void beginNewPage() override;
  // An element whose text begins with "\n" or "\r" is skipped with a level
  // 3 message.
  void addElement(const PageElement& element) override;
  void addLineBreak() override;
  void addPageAvail(bool previous, bool next) override;
  void addTableAvail(const std::string& table) override;
  void endCurrentPage() override;
  bool isForFramework() override { return true; }
  void addVersion(unsigned version) override;

  void addExtElementPos(int position);
  // The whole text of the ended page; empty (and a level 1 message) while
  // a page is open.
  std::string getContent() const;

 private:
  std::string m_stream;
  bool m_ready = false;
};

// Replaces every occurrence of from in text by to, searching again after
// each inserted text.
void findAndReplaceAll(std::string& text, const std::string& from, const std::string& to);
