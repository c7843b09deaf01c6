#include "Vistrel/WebCorePageElement.h"

#include <cstdlib>
#include <cstring>

namespace {

char* duplicate(const char* text) {
  return text ? strdup(text) : nullptr;
}

char* copyId(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

TableInfo::TableInfo() : shift(0), minShift(0), maxShift(0), tablePosition(0) {}
TableInfo::~TableInfo() = default;

ActiveRegionInfo::ActiveRegionInfo()
    : sourceId(nullptr), targetId(nullptr), ordinal(0), isOn(false) {}

ActiveRegionInfo::ActiveRegionInfo(const ActiveRegionInfo& other)
    : sourceId(copyId(other.sourceId)),
      targetId(copyId(other.targetId)),
      ordinal(other.ordinal),
      isOn(other.isOn) {}

ActiveRegionInfo::~ActiveRegionInfo() {
  delete[] sourceId;
  delete[] targetId;
}

WebCorePageElement::WebCorePageElement()
    : x(0),
      y(0),
      width(0),
      height(0),
      visibleWidth(0),
      visibleX(0),
      startPosition(0),
      endPosition(0),
      tableInfo(nullptr),
      activeRegion(nullptr),
      type(-1),
      utf8Text(nullptr),
      href(nullptr),
      srcValue(nullptr) {}

WebCorePageElement::WebCorePageElement(const WebCorePageElement& other) : WebCorePageElement() {
  copyFrom(other);
}

WebCorePageElement& WebCorePageElement::operator=(const WebCorePageElement& other) {
  if (this == &other) return *this;
  release();
  copyFrom(other);
  return *this;
}

WebCorePageElement::WebCorePageElement(WebCorePageElement&& other) noexcept : WebCorePageElement() {
  takeFrom(other);
}

WebCorePageElement& WebCorePageElement::operator=(WebCorePageElement&& other) noexcept {
  if (this == &other) return *this;
  release();
  takeFrom(other);
  return *this;
}

WebCorePageElement::~WebCorePageElement() {
  release();
}

void WebCorePageElement::copyPlainFields(const WebCorePageElement& other) {
  x = other.x;
  y = other.y;
  width = other.width;
  height = other.height;
  visibleWidth = other.visibleWidth;
  visibleX = other.visibleX;
  startPosition = other.startPosition;
  endPosition = other.endPosition;
  tableInfo = other.tableInfo;
  type = other.type;
}

void WebCorePageElement::copyFrom(const WebCorePageElement& other) {
  copyPlainFields(other);
  utf8Text = duplicate(other.utf8Text);
  href = duplicate(other.href);
  srcValue = duplicate(other.srcValue);
  activeRegion = other.activeRegion ? new ActiveRegionInfo(*other.activeRegion) : nullptr;
}

void WebCorePageElement::takeFrom(WebCorePageElement& other) {
  copyPlainFields(other);
  utf8Text = other.utf8Text;
  href = other.href;
  srcValue = other.srcValue;
  activeRegion = other.activeRegion;
  other.utf8Text = other.href = other.srcValue = nullptr;
  other.activeRegion = nullptr;
}

void WebCorePageElement::release() {
  std::free(utf8Text);
  std::free(href);
  std::free(srcValue);
  utf8Text = href = srcValue = nullptr;
  delete activeRegion;
  activeRegion = nullptr;
}

void WebCorePageElement::setUtf8Text(char* text) {
  if (text == utf8Text) return;
  std::free(utf8Text);
  utf8Text = text;
}

void WebCorePageElement::setHref(char* text) {
  if (text == href) return;
  std::free(href);
  href = text;
}

void WebCorePageElement::setSrcValue(char* text) {
  if (text == srcValue) return;
  std::free(srcValue);
  srcValue = text;
}
