// Panels of the fixed-layout reader: togglable regions magnified by number
// or under a point, virtual panels (a quarter or half of a page shown by
// the template at a zoom ratio) with their animated transitions, what a
// page turn asks to show once the new page has loaded, and the standard
// view that leaves them all.
//
// States: standard view (panel mode off, current panel -1, virtual panel
// "none") <-> a togglable panel shown (panel mode on, current panel k,
// the page's record active) <-> a virtual panel shown (panel mode on,
// virtual panel named). The panel state carries the wish to show a panel
// across the asynchronous page load and is reset once used.
#include <cjson/cJSON.h>
#include <glib.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameTree.h"
#include "server/fixed/FixedActiveRegions.h"
#include "server/fixed/FixedLayoutReader.h"
#include "server/fixed/FixedPanelGeometry.h"
#include "server/fixed/FixedScript.h"
#include "server/messages/FolioLensMessage.h"

namespace {

// The sum is formed in long long, where two ints cannot overflow, and then pinned to the int
// range: INT_MAX plus 1 gives INT_MAX. The operands come from script answers, client coordinates
// and page regions, so no small range can be assumed.
int clampedSum(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace

// --- Template calls -----------------------------------------------------------

WebCore::Frame* FixedLayoutReader::templateFrame(const char* id) const {
  // A missing view, a null id and an empty id all end in null, so callers need only one test for
  // "no frame".
  WebCore::Frame* main = m_webView ? webkit_web_view_get_main_frame(m_webView) : nullptr;
  return main && id && id[0] ? main->tree()->find(id) : nullptr;
}

// The caller owns the returned text and releases it with g_free; null stands for no view or no
// script.
char* FixedLayoutReader::templateText(const char* script) {
  if (!m_webView || !script || !script[0]) return nullptr;
  return webkit_web_view_execute_script_return_str(m_webView, script);
}

// The value is written only on success, so a caller may preset a default and ignore the result, as
// gotoPanelAtLocation does with the page number.
bool FixedLayoutReader::templateInt(const char* script, int& value) {
  char* text = templateText(script);
  if (!text) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old error would make a good number
  // look bad.
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  // At least one digit is required, but text after the number is accepted: "12px" reads as 12,
  // while "px" and "" fail. The range test matters where long is wider than int.
  const bool ok = end != text && errno == 0 && number >= INT_MIN && number <= INT_MAX;
  g_free(text);
  if (ok) value = static_cast<int>(number);
  return ok;
}

void FixedLayoutReader::runPanelScript(size_t size, const char* format, ...) {
  char script[512];
  // The caller's size can only tighten the limit, since the local buffer bounds it.
  if (size > sizeof script) size = sizeof script;
  va_list args;
  va_start(args, format);
  const bool fits = fixedScript_vformat(script, size, format, args);
  va_end(args);
  // A script that does not fit is dropped whole; running a cut-off one could fail or do something
  // else. The caller is not told, so its own state changes still take place.
  if (!fits) {
    foliolens_message(MSG_ERROR, __func__, "script does not fit its buffer");
    return;
  }
  webkit_web_view_execute_script(m_webView, script);
}

// --- The panel map ------------------------------------------------------------

int FixedLayoutReader::findPanelIdx(int skeleton, int ordinal) const {
  // The result is a position in the list, not the panel's ordinal. A result of 0 or more also
  // proves that the page has an entry in m_panels, which lets callers index the map without
  // creating one.
  const FixedPanelList* list = panelList(skeleton);
  if (!list) return -1;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i]->ordinal == ordinal) return static_cast<int>(i);
  return -1;
}

// The pointer leads into the map and is dead once the page's entry is erased. Using find keeps a
// mere query from adding an empty list.
const FixedPanelList* FixedLayoutReader::panelList(int skeleton) const {
  auto found = m_panels.find(skeleton);
  return found == m_panels.end() ? nullptr : &found->second;
}

void FixedLayoutReader::clearToggleInformation() {
  // Only the pages now in m_pageInfo lose their panels; entries of other skeletons stay.
  for (const PAGE_INFO* info : m_pageInfo) m_panels.erase(info->skeleton);
}

// --- Togglable panels ---------------------------------------------------------

void FixedLayoutReader::toggleRegion(WebCore::Frame* frame, TogglableElement& element) {
  // A zoomed view is put back first, by script alone: m_zoomed and the panel state are left as
  // they are, unlike in the gotoStandardView method.
  if (m_zoomed) webkit_web_view_execute_script(m_webView, "gotoStandardView();");
  toggle(frame, element.sourceId.c_str(), element.targetId.c_str(), element.start,
         element.magnified);
  // toggle gets the state before the change and the flag is flipped after it, so a second call on
  // the same element undoes the first. turnOffCurrentPanel relies on this.
  element.magnified = !element.magnified;
}

int FixedLayoutReader::gotoPanel(int skeleton, int panel, bool fit) {
  WebCore::Frame* frame = templateFrame(getFrameIdForPage(skeleton));
  if (!frame) {
    foliolens_message(MSG_ERROR, __func__, "no frame");
    return -1;
  }
  // The old panel must go first: it is looked up through the active page, which the next two calls
  // replace.
  turnOffCurrentPanel();
  clearActivePageState();
  setActivePage(skeleton);
  const int index = findPanelIdx(skeleton, panel);
  TogglableElement* shown = nullptr;
  if (index >= 0) {
    // The raw pointer stays owned by the list and is used again below for the fit, so the list
    // must not be changed in between.
    shown = m_panels[skeleton][static_cast<size_t>(index)].get();
    toggleRegion(frame, *shown);
    m_currentPanel = shown->ordinal;
    m_panelMode = true;
  } else {
    // An unknown panel number leaves panel mode but still counts as success; only a missing frame
    // gives -1.
    gotoStandardView();
  }
  if (fit && shown)
    runPanelScript(512, "fitPanelToScreen(%d, '%s', %d, %d);", skeleton,
                   fixedScript_escape(shown->targetId.c_str()).c_str(), m_width, m_height);
  return 0;
}

void FixedLayoutReader::turnOffCurrentPanel() {
  const int active = getActivePage();
  WebCore::Frame* frame = templateFrame(getFrameIdForPage(active));
  // Without a frame the current panel stays recorded, since nothing was toggled back.
  if (!frame) return;
  const int index = m_currentPanel == -1 ? -1 : findPanelIdx(active, m_currentPanel);
  // A panel no longer in the list is just forgotten, with no toggle.
  if (index >= 0) toggleRegion(frame, *m_panels[active][static_cast<size_t>(index)]);
  m_currentPanel = -1;
}

void FixedLayoutReader::exitPanelView() {
  m_panelMode = false;
  if (m_hasPanels) {
    // This has to run before clearActivePageState below, because it finds the panel's frame
    // through the active page.
    turnOffCurrentPanel();
    // Repeated here because turnOffCurrentPanel returns early, without this reset, when the page
    // has no frame.
    m_currentPanel = -1;
  }
  setVirtualPanel("none");
  clearActivePageState();
}

int FixedLayoutReader::gotoStandardView() {
  exitPanelView();
  if (m_webView) webkit_web_view_execute_script(m_webView, "gotoStandardView();");
  m_zoomed = false;
  // makePageData reads this flag when it renders: at zero it neither fills the request's cache
  // buffers nor sends the book hash and render signature.
  m_request.cacheable = 1;
  return 0;
}

int FixedLayoutReader::gotoPanelAtLocation(int x, int y, bool fit) {
  if (!m_hasPanels) return 0;
  foliolens_message(MSG_INFO, __func__, "GOTO PANEL AT LOCATION %d, %d", x, y);
  char script[256];
  char* id = nullptr;
  // If the script does not fit or gives no answer, id stays null, the frame id becomes empty and
  // the method ends with -1 below.
  if (fixedScript_format(script, sizeof script, "getFrameAtLocation(%d, %d);", x, y))
    id = templateText(script);
  const std::string frameId = id ? id : "";
  g_free(id);
  WebCore::Frame* frame = templateFrame(frameId.c_str());
  if (!frame) {
    foliolens_message(MSG_ERROR, __func__, "Error: NULL Frame");
    return -1;
  }
  FixedPanelList regions;
  // The regions are read afresh from the frame for the hit test; gotoPanel then looks the number
  // found up in m_panels.
  loadActiveRegions(frame, regions, m_languageOptions);
  const std::string quoted = fixedScript_escape(frameId.c_str());
  // Asks the template for one number about this frame. It reuses the script buffer and leaves the
  // value untouched on failure.
  auto frameInt = [&](const char* function, int& value) {
    return fixedScript_format(script, sizeof script, "%s('%s');", function, quoted.c_str()) &&
           templateInt(script, value);
  };
  int scrollTop = 0, scrollLeft = 0, ox = 0, oy = 0;
  // The point is moved from the view into the scrolled content: y 100 with a scroll of 250 becomes
  // 350. A failed query leaves the coordinate as it was.
  if (frameInt("getScrollTop", scrollTop)) y = clampedSum(y, scrollTop);
  if (frameInt("getScrollLeft", scrollLeft)) x = clampedSum(x, scrollLeft);
  if (!frameInt("getOffsetLeft", ox)) ox = 0;
  if (!frameInt("getOffsetTop", oy)) oy = 0;
  // Outside a two-page view the frame offset is reduced by the same scroll: an offset of 20 with a
  // scroll of 250 becomes -230.
  if (!isActualTwoPageView(*this)) {
    ox = clampedSum(ox, -scrollLeft);
    oy = clampedSum(oy, -scrollTop);
  }
  const int hit = fixedPanelNumberAt(regions, x, y, ox, oy);
  int page = getActivePage();
  frameInt("getPageInFrame", page);
  // A point that hits no panel selects panel 1, and if the page has no such panel, gotoPanel falls
  // back to the standard view.
  return gotoPanel(page, hit > 0 ? hit : 1, fit);
}

// --- Virtual panels -----------------------------------------------------------

void FixedLayoutReader::storeVirtualPanel(int skeleton, const char* name) {
  // The stored name can differ from the one asked for, as it also depends on page side,
  // orientation and lock.
  const std::string reported =
      fixedVirtualPanelName(name, isActualTwoPageView(*this), skeleton == skeletonIdForLeftPage(),
                            isLandscape(*this), m_lock);
  setVirtualPanel(reported.c_str());
}

int FixedLayoutReader::gotoPanel(int skeleton, const char* name, float ratio) {
  // For a blank page only the virtual panel's name is reset; the active page and panel mode stay,
  // and no script runs.
  if (isBlankPage(skeleton)) {
    setVirtualPanel("none");
    return 0;
  }
  clearActivePageState();
  setActivePage(skeleton);
  runPanelScript(128, "gotoVirtualPanel(%d, '%s', %f);", skeleton, fixedScript_escape(name).c_str(),
                 ratio);
  m_panelMode = true;
  storeVirtualPanel(skeleton, name);
  return 0;
}

int FixedLayoutReader::gotoPanel(int skeleton, const char* name, int srcSkeleton,
                                 const char* srcName, float ratio, int frame, int totalFrames) {
  char script[256];
  int moved = 0;
  if (fixedScript_format(script, sizeof script,
                         "transitToVirtualPanel(%d, '%s', %d, '%s', %d, %d, %f);", skeleton,
                         fixedScript_escape(name).c_str(), srcSkeleton,
                         fixedScript_escape(srcName).c_str(), frame, totalFrames, ratio) &&
      !templateInt(script, moved))
    moved = 0;
  // A step that only panned updates the kept image; a zoom step, and every
  // step in 16-level mode, is rendered in full.
  if (moved == 0 && m_dither != 4) {
    m_panMode = true;
    preparePostPanImage();
  } else {
    m_panMode = false;
  }
  // The name changes only with the last step: of 5 frames, 1 to 4 still report the panel that was
  // left.
  if (frame == totalFrames) storeVirtualPanel(skeleton, name);
  return 0;
}

// --- After a page load and page turns ------------------------------------------

void FixedLayoutReader::showPanelOnLoad() {
  const int active = getActivePage();
  const FixedPanelList* list = panelList(active);
  switch (m_panelState) {
    case 2:
      // With no panels on the new page the wish is dropped, not kept for a later page.
      if (list && !list->empty()) gotoPanel(active, list->back()->ordinal, m_fitScreen);
      break;
    case 3: {
      int page = active;
      // With two pages shown, the panel's name decides which page it belongs to; a name that is
      // neither left nor right stays with the active page.
      if (isActualTwoPageView(*this)) {
        if (isLeftPanel(m_virtualPanel))
          page = skeletonIdForLeftPage();
        else if (isRightPanel(m_virtualPanel))
          page = skeletonIdForRightPage();
      }
      // The name is copied: the move rewrites the field it is read from.
      const std::string name = m_virtualPanel;
      gotoPanel(page, name.c_str(), m_zoomRatio);
      break;
    }
    case 1:
      if (list && !list->empty()) gotoPanel(active, list->front()->ordinal, m_fitScreen);
      break;
    default:
      break;
  }
  m_panelState = 0;
}

int FixedLayoutReader::turnPage(int direction, const char* name, float ratio) {
  // Panel mode is left before the wish is stored: leaving it resets the
  // virtual panel, which would otherwise lose the name to show.
  if (m_panelMode) exitPanelView();
  m_panelState = 3;
  setVirtualPanel(name);
  m_zoomRatio = ratio;
  return turnPage(direction, false);
}

int FixedLayoutReader::turnPage(int direction, int panel, bool fit) {
  // Only two wishes survive the load: -1 asks for the last panel and 1 for the first. Any other
  // number, such as 3, shows none.
  m_panelState = panel == -1 ? 2 : panel == 1 ? 1 : 0;
  // Done while the old page is still the active one, since its panel is found through it.
  if (m_hasPanels) turnOffCurrentPanel();
  m_fitScreen = fit;
  return turnPage(direction, false);
}

// --- Auto crop ----------------------------------------------------------------

bool FixedLayoutReader::pageHasSingleImageOnly() {
  // The cheap tests spare the script call. A script that fails also counts as "no", so paintPage
  // then does not crop.
  if (isActualTwoPageView(*this) || isChildrensBook() || m_hasPanels) return false;
  char script[64];
  int value = 0;
  if (!fixedScript_format(script, sizeof script, "pageHasSingleImageOnly();") ||
      !templateInt(script, value))
    return false;
  return value != 0;
}

// --- Page information ---------------------------------------------------------

void packPanelInfo(FixedLayoutReader& reader, int skeleton, cJSON* page) {
  const FixedPanelList* list = reader.panelList(skeleton);
  // A page without a list gets no "panels" key at all, while an empty list gives an empty array.
  if (!list || !page) return;
  const std::string id = fixedScript_escape(reader.getFrameIdForPage(skeleton));
  char script[256];
  int top = 0, left = 0;
  if (!fixedScript_format(script, sizeof script, "getOffsetTop('%s');", id.c_str()) ||
      !reader.templateInt(script, top))
    top = 0;
  if (!fixedScript_format(script, sizeof script, "getOffsetLeft('%s');", id.c_str()) ||
      !reader.templateInt(script, left))
    left = 0;
  cJSON* panels = cJSON_AddArrayToObject(page, "panels");
  if (!panels) return;
  for (const auto& element : *list) {
    cJSON* panel = cJSON_CreateObject();
    if (!panel) return;
    cJSON_AddStringToObject(panel, "targetId", element->targetId.c_str());
    cJSON_AddStringToObject(panel, "sourceId", element->sourceId.c_str());
    cJSON_AddNumberToObject(panel, "panel_number", element->ordinal);
    // Region positions are relative to the frame, so its offset is added: x 40 in a frame at 300
    // is reported as 340. Sizes need no change.
    cJSON_AddNumberToObject(panel, "x", clampedSum(element->x, left));
    cJSON_AddNumberToObject(panel, "y", clampedSum(element->y, top));
    cJSON_AddNumberToObject(panel, "width", element->width);
    cJSON_AddNumberToObject(panel, "height", element->height);
    cJSON_AddNumberToObject(panel, "is_magnified", element->magnified ? 1 : 0);
    // The array owns the panel from here on, and the page owns the array, so nothing is freed in
    // this function.
    cJSON_AddItemToArray(panels, panel);
  }
}
