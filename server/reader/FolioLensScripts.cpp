// The scripts the reader injects into its view: margins, the body's basic
// style, the font family, element removal, the selected table and the
// image view of resource links. Numbers are printed in the POSIX numeric
// locale; text arguments go in as escaped script strings.
#include <glib.h>
#include <locale.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "server/imaging/ImageSizeProbe.h"
#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLens.h"

namespace {

// format printed into a new string (g_free) with this thread's numeric
// locale set to POSIX for the call.
[[gnu::format(printf, 1, 2)]] char* posixPrintf(const char* format, ...) {
  static const locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const locale_t previous = posix ? uselocale(posix) : static_cast<locale_t>(0);
  va_list args;
  va_start(args, format);
  char* out = g_strdup_vprintf(format, args);
  va_end(args);
  if (posix) uselocale(previous);
  return out;
}

// text as the body of a double-quoted script string.
std::string escaped(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '<':
        out += "\\x3C";
        break;
      default:
        if (c < 0x20) {
          char hex[8];
          g_snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

constexpr char kCreateSheet[] =
    "if(document.styleSheets.length==0){var s=document.createElement('style');"
    "s.setAttribute('type','text/css');s.setAttribute('rel','stylesheet');"
    "s.setAttribute('media','screen');s.setAttribute('title','dynamicSheet');"
    "document.getElementsByTagName('head')[0].appendChild(s);}";

}  // namespace

void FolioLens::runScript(const char* label, char* script) {
  if (!script) return;
  const double start = now();
  setEnableScripts(true);
  foliolens_message(MSG_DEBUG, __func__, "Executing [%s] JavaScript: %s", label, script);
  webkit_web_view_execute_script(webKitWebView(), script);
  g_free(script);
  setEnableScripts(false);
  m_pendingRequest.profile.tJavascript += now() - start;
}

char* FolioLens::scriptResult(const char* script) {
  const double start = now();
  setEnableScripts(true);
  char* result = webkit_web_view_execute_script_return_str(webKitWebView(), script);
  setEnableScripts(false);
  m_pendingRequest.profile.tJavascript += now() - start;
  return result;
}

char* FolioLens::marginScript() {
  if (!m_languageOptions) return nullptr;
  int left = m_marginLeft, right = m_marginRight;
  if (m_primaryWritingMode == 2) {
    char* mode =
        scriptResult("getComputedStyle(document.body).getPropertyValue('-webkit-writing-mode');");
    const bool horizontalBody = mode && (std::strcmp(mode, "horizontal-tb") == 0 ||
                                         std::strcmp(mode, "horizontal-bt") == 0);
    g_free(mode);
    if (horizontalBody) {
      if (left >= 40) left -= 40;
      if (right >= 40) right -= 40;
      left = right = std::min(left, right);
    }
  }
  return m_languageOptions->marginScript(left, right, m_physicalTopMargin);
}

char* FolioLens::bodyBasicStyleScript(const LanguageOptions* options) {
  return posixPrintf(
      "var bodyStyle=getComputedStyle(document.body);"
      "var writingMode=bodyStyle.getPropertyValue('-webkit-writing-mode');"
      "var b=document.body.style;b.display='block';b.background='none !important';"
      "document.body.removeAttribute('bgColor');b.width='auto !important';"
      "b.height='auto !important';b.overflowX='hidden';"
      "if(writingMode=='vertical-rl'||writingMode=='vertical-lr')b.overflowY='hidden';"
      "b.wordWrap='break-word';%s"
      "var sheet=document.styleSheets[0];"
      "sheet.insertRule('img { clear:both !important; }',0);"
      "sheet.insertRule('*,q { color: #000000 !important; background-color: #FFFFFF "
      "!important; }',0);%s;%s;%s;",
      kCreateSheet, options ? options->linkStyleScript() : "",
      options ? options->lineSpacingScript() : "",
      options ? options->defaultJustificationScript() : "");
}

char* FolioLens::fontFamilyScript(const char* selected, bool hasEmbeddedFont) {
  const std::string font = escaped(selected);
  return posixPrintf(
      "%s(function(){var selected=\"%s\";var useEmbedded=(selected==\"embedded_font\");"
      "var hasEmbedded=%d;var universal=false;var aid=[];var plain=[];"
      "for(var i=0;i<document.styleSheets.length;i++){var rules=document.styleSheets[i].cssRules;"
      "if(!rules)continue;for(var j=0;j<rules.length;j++){var r=rules[j];"
      "if(!r.selectorText)continue;"
      "if(r.selectorText=='*'){universal=true;if(useEmbedded)"
      "r.style.removeProperty('font-family');else "
      "r.style.setProperty('font-family',selected,'important');}"
      "else if(r.selectorText.indexOf(':first-letter')>=0){"
      "if(r.selectorText.indexOf('[aid]')>=0)aid.push(r);else plain.push(r);}}}"
      "if(!universal&&!useEmbedded){if(hasEmbedded)document.styleSheets[0].insertRule("
      "'* { font-family: '+selected+' !important; }',0);"
      "else document.body.style.fontFamily=selected;}"
      "if(plain.length>0){if(useEmbedded){for(var k=0;k<aid.length;k++)"
      "aid[k].style.removeProperty('font-family');}"
      "else if(aid.length>0){for(var k=0;k<aid.length;k++)"
      "aid[k].style.setProperty('font-family',selected,'important');}"
      "else{for(var k=0;k<plain.length;k++){var sel=plain[k].selectorText;"
      "sel=sel.indexOf('::first-letter')>=0?sel.replace('::first-letter','[aid]::first-letter')"
      ":sel.replace(':first-letter','[aid]:first-letter');"
      "document.styleSheets[0].insertRule(sel+' { font-family: '+selected+' !important; "
      "cursor: auto; }',0);}}}})();",
      kCreateSheet, font.c_str(), hasEmbeddedFont ? 1 : 0);
}

char* FolioLens::removeElementScript(const char* id) {
  return posixPrintf(
      "var element = document.getElementById(\"%s\");if(element)element.parentNode."
      "removeChild(element);",
      escaped(id).c_str());
}

char* FolioLens::moveTableScript(const char* id, int shift) {
  return posixPrintf(
      "(function(){var t=document.getElementById(\"%s\");if(!t)return;"
      "var wm=getComputedStyle(document.body).getPropertyValue('-webkit-writing-mode');"
      "if(!wm)wm='horizontal-lr';var cs=getComputedStyle(t);"
      "if(!t.hasAttribute('nrvnSelectTableOldStyle')){"
      "t.setAttribute('nrvnSelectTableOldStyle',t.getAttribute('style')||'');"
      "if(wm=='horizontal-lr'||wm=='horizontal-rl')t.style.width=cs.getPropertyValue('width');"
      "else t.style.height=cs.getPropertyValue('height');}"
      "var right=cs.getPropertyValue('float')=='right';var m=right?-(%d):(%d);"
      "if(wm=='vertical-rl'){if(right)t.style.marginBottom=m+'px';else t.style.marginTop=m+'px';}"
      "else{if(right)t.style.marginRight=m+'px';else t.style.marginLeft=m+'px';}})();",
      escaped(id).c_str(), shift, shift);
}

char* FolioLens::resetTableScript(const char* id) {
  return posixPrintf(
      "(function(){var t=document.getElementById(\"%s\");if(!t)return;"
      "t.setAttribute('style',t.getAttribute('nrvnSelectTableOldStyle')||'');"
      "t.removeAttribute('nrvnSelectTableOldStyle');})();",
      escaped(id).c_str());
}

char* FolioLens::imageViewerScript() {
  if (!m_imageViewerActive || !m_fragProvider.get()) return nullptr;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IResource> resource;
  if (m_fragProvider->getResource(resource, m_imageResourcePath.c_str()) != 0 || !resource.get())
    return nullptr;
  foliolens_message(MSG_DEBUG, __func__,
                    "Resource fetched from container. uriPath is %s, resourcePath is %s",
                    m_imageResourcePath.c_str(), m_imageResourcePath.c_str());
  int32_t width = 0, height = 0;
  folioLensImageUtility_getImageSizeByData(resource->getContent(), resource->getContentLength(),
                                           &width, &height);
  foliolens_message(MSG_DEBUG, __func__, "image width is %d and height is %d", width, height);
  // An image without a size cannot be fitted.
  if (width <= 0 || height <= 0) return nullptr;
  const int areaH = m_h - m_marginTop, areaW = m_w - m_marginLeft - m_marginRight;
  if (areaW <= 0 || areaH <= 0) return nullptr;
  const float screenRatio = static_cast<float>(areaH) / static_cast<float>(areaW);
  const bool rotated = height < width;
  int boxW = 0, boxH = 0, left = 0, top = 0;
  if (rotated) {
    foliolens_message(MSG_DEBUG, __func__, "screen ratio %f and img_ratio %f ", screenRatio,
                      static_cast<float>(width) / height);
    if (screenRatio > static_cast<float>(width) / height) {
      boxH = areaW, boxW = static_cast<int>(static_cast<float>(areaW) / height * width);
      top = (areaH - boxW) / 2;
    } else {
      boxW = areaH, boxH = static_cast<int>(static_cast<float>(areaH) / width * height);
      left = (areaW - boxH) / 2;
    }
  } else if (screenRatio > static_cast<float>(height) / width) {
    boxW = areaW, boxH = static_cast<int>(static_cast<float>(areaW) / width * height);
    top = (areaH - boxH) / 2;
  } else {
    boxH = areaH, boxW = static_cast<int>(static_cast<float>(areaH) / height * width);
    left = (areaW - boxW) / 2;
  }
  foliolens_message(MSG_DEBUG, __func__, "image calculate w %d, h %d, x %d, y %d ", boxW, boxH,
                    left, top);
  return posixPrintf(
      " function imgLoaded(vImg) {%s vImg.style.width = \"%dpx\";  vImg.style.height = "
      "\"%dpx\";vImg.style.top = \"%dpx\"; vImg.style.left = \"%dpx\"; }",
      rotated ? "vImg.style.WebkitTransform = \"rotate(-90deg)\";" : "", boxW, boxH,
      m_marginTop + top, left);
}

char* FolioLens::loadImageScript() {
  if (!m_imageViewerActive) return nullptr;
  return posixPrintf(
      "var d=document.createElement('DIV');d.style.overflow='hidden';d.style.position='absolute';"
      "d.style.backgroundColor='#ccc';d.style.width='600px';d.style.height='800px';"
      "d.style.top='%dpx';d.style.left='0px';var i=new Image();i.onLoad=imgLoaded(i);"
      "i.style.zIndex='5';i.style.display='block';i.style.position='relative';"
      "i.src=\"%s\";d.appendChild(i);document.body.appendChild(d);",
      m_currentPixelPosition, escaped(m_imageResourcePath.c_str()).c_str());
}
