#include "server/elements/SSVPageElementStrWriter.h"

#include "server/messages/FolioLensMessage.h"

namespace {

std::string encodeText(const char* text) {
  std::string out = text ? text : "";
  findAndReplaceAll(out, "&", "&a");
  findAndReplaceAll(out, "|", "&p");
  findAndReplaceAll(out, " ", "&s");
  return out;
}

}  // namespace

void findAndReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  // The search goes on after the inserted text, which is never matched
  // again (a replacement that contains the pattern would otherwise grow
  // without end).
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void SSVPageElementStrWriter::beginNewPage() {
  if (m_ready) return;
  m_stream.clear();
  m_ready = true;
  addVersion(1);
}

void SSVPageElementStrWriter::addVersion(unsigned version) {
  if (!m_ready) return;
  m_stream += "Version";
  m_stream += ' ';
  m_stream += std::to_string(version);
  m_stream += '\n';
}

void SSVPageElementStrWriter::addElement(const PageElement& element) {
  if (!m_ready) {
    foliolens_message(MSG_ERROR, "addElement",
                      "SSVPageElementStrWrite is not ready for writing while adding an element.");
    return;
  }
  if (element.text && (element.text[0] == '\n' || element.text[0] == '\r')) {
    foliolens_message(MSG_INFO, "addElement",
                      "SSVPageElementStrWriter skipping '\r' or '\n' element.");
    return;
  }
  std::string record;
  for (const int32_t value : {element.startPos, element.endPos, element.x, element.y, element.width,
                              element.height, element.type}) {
    record += std::to_string(value);
    record += ' ';
  }
  record += encodeText(element.text);
  record += ' ';
  if (element.linkType != -1) {
    record += std::to_string(element.linkType);
    record += encodeText(element.linkTarget);
  }
  record += ' ';
  if (element.imageSource) record += encodeText(element.imageSource);
  record += ' ';
  record += element.isHorizontal ? '1' : '0';
  record += '|';
  m_stream += record;
}

void SSVPageElementStrWriter::addLineBreak() {
  if (!m_ready) {
    foliolens_message(MSG_ERROR, "addLineBreak",
                      "SSVPageElementStrWrite is not ready for writing while adding the Line "
                      "break.");
    return;
  }
  m_stream += '\n';
}

void SSVPageElementStrWriter::addPageAvail(bool previous, bool next) {
  if (!m_ready) {
    foliolens_message(MSG_ERROR, "addPageAvail",
                      "SSVPageElementStrWriter is not ready for writing  while adding the page "
                      "availability.");
    return;
  }
  m_stream += "\nPrePage ";
  m_stream += previous ? "True" : "False";
  m_stream += " NextPage ";
  m_stream += next ? "True" : "False";
}

void SSVPageElementStrWriter::addTableAvail(const std::string& table) {
  if (!m_ready) {
    foliolens_message(MSG_ERROR, "addTableAvail",
                      "SSVPageElementStrWriter is not ready for writing while adding the table "
                      "status.");
    return;
  }
  if (table.empty()) return;
  m_stream += "\nTable ";
  m_stream += table;
}

void SSVPageElementStrWriter::addExtElementPos(int position) {
  if (!m_ready) {
    foliolens_message(MSG_ERROR, "addExtElementPos",
                      "SSVPageElementStrWrite is not ready for writing while adding the external "
                      "element position.");
    return;
  }
  if (position < 1) return;
  const std::string value = std::to_string(position);
  foliolens_message(MSG_DEBUG, "addExtElementPos", "Adding content to elements %s", value.c_str());
  m_stream += "\nExtElemPos ";
  m_stream += value;
}

void SSVPageElementStrWriter::endCurrentPage() {
  if (!m_ready) {
    foliolens_message(MSG_ERROR, "endCurrentPage",
                      "SSVPageElementStrWrite is not ready for writing  while ending the current "
                      "page.");
    return;
  }
  m_stream += '\n';
  m_ready = false;
}

std::string SSVPageElementStrWriter::getContent() const {
  if (m_ready) {
    foliolens_message(MSG_ERROR, "getContent",
                      "SSVPageElementStrWrite is not ready for returning content.");
    return {};
  }
  return m_stream;
}
