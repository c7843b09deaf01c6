// The panel, zoom and pan requests of the test driver ("/fixed/driver",
// FOLIOLENS_FIXED_DRIVER=1 only). Each runs one reader operation at once
// and answers its panel state as JSON, or a grey page image as BMP:
//   panel_at x y fit          the togglable panel under a point
//   panel page n fit          the togglable panel with ordinal n
//   vpanel page name ratio    a virtual panel
//   transit page name src src_name ratio frame total [dither]
//   standard, exit            the standard view; leave panel mode
//   zoom x y ratio            zoom around a point
//   panel_turn dir panel fit, vpanel_turn dir name ratio (wait for the load)
//   keep                      a full render kept as the page image (BMP)
//   pan dx dy                 a pan in pan mode; the kept image (BMP)
//   render                    a full render, not kept (BMP)
#include <cjson/cJSON.h>
#include <glib.h>

#include <cstdlib>
#include <string>

#include "server/engine/FolioWebView.h"
#include "server/fixed/FixedLayoutReader.h"
#include "server/imaging/GreyBmp.h"

namespace {

const char* panelDriverText(GHashTable* query, const char* key, const char* fallback) {
  const char* text = query ? static_cast<const char*>(g_hash_table_lookup(query, key)) : nullptr;
  return text ? text : fallback;
}

int panelDriverInt(GHashTable* query, const char* key, int fallback) {
  const char* text = panelDriverText(query, key, nullptr);
  return text ? std::atoi(text) : fallback;
}

double panelDriverDouble(GHashTable* query, const char* key) {
  return g_ascii_strtod(panelDriverText(query, key, "0"), nullptr);
}

std::string panelStateJson(FixedLayoutReader& reader, int result) {
  cJSON* root = cJSON_CreateObject();
  cJSON_AddNumberToObject(root, "result", result);
  cJSON_AddBoolToObject(root, "panelMode", reader.isPanelMode());
  cJSON_AddNumberToObject(root, "currentPanel", reader.currentPanel());
  cJSON_AddStringToObject(root, "virtualPanel", reader.virtualPanel());
  cJSON_AddBoolToObject(root, "zoomed", reader.isZoomed());
  cJSON_AddBoolToObject(root, "panMode", reader.isPanMode());
  cJSON_AddNumberToObject(root, "active", reader.getActivePage());
  cJSON_AddBoolToObject(root, "singleImage", reader.pageHasSingleImageOnly());
  cJSON* pages = cJSON_AddArrayToObject(root, "pages");
  for (const PAGE_INFO* info : reader.pageInfo()) {
    cJSON* page = cJSON_CreateObject();
    cJSON_AddNumberToObject(page, "page_number", info->skeleton);
    cJSON_AddNumberToObject(page, "status", info->status);
    packPanelInfo(reader, info->skeleton, page);
    cJSON_AddItemToArray(pages, page);
  }
  char* text = cJSON_PrintUnformatted(root);
  std::string out = text ? text : "{}";
  cJSON_free(text);
  cJSON_Delete(root);
  return out;
}

// The view painted now in full quality, as a grey BMP ("" on failure).
std::string panelDriverRender(FixedLayoutReader& reader, bool keep) {
  const int width = reader.width(), height = reader.height();
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return std::string();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  webkit_web_view_render_to_cairo_surface_full(reader.webView(), surface);
  cairo_surface_flush(surface);
  uint8_t* bmp = nullptr;
  int32_t length = 0;
  std::string out;
  if (folioLensImageUtility_raw32bitToBMPGray(cairo_image_surface_get_data(surface), width, height,
                                              cairo_image_surface_get_stride(surface), &bmp,
                                              &length)) {
    out.assign(reinterpret_cast<const char*>(bmp), static_cast<size_t>(length));
    if (keep) reader.keepImage(bmp, length, width, height);
    g_free(bmp);
  }
  cairo_surface_destroy(surface);
  return out;
}

std::string keptImageBytes(const FixedLayoutReader& reader) {
  const uint8_t* bmp = reader.keptImage();
  return bmp ? std::string(reinterpret_cast<const char*>(bmp),
                           static_cast<size_t>(reader.keptImageLength()))
             : std::string();
}

}  // namespace

bool fixedDriverPanelTurn(FixedLayoutReader& reader, const std::string& op, GHashTable* query,
                          int& result) {
  const int direction = panelDriverInt(query, "dir", 1);
  if (op == "panel_turn")
    result = reader.turnPage(direction, panelDriverInt(query, "panel", 0),
                             panelDriverInt(query, "fit", 0) != 0);
  else if (op == "vpanel_turn")
    result = reader.turnPage(direction, panelDriverText(query, "name", "tl"),
                             static_cast<float>(panelDriverDouble(query, "ratio")));
  else
    return false;
  return true;
}

bool fixedDriverPanelOp(FixedLayoutReader& reader, const std::string& op, GHashTable* query,
                        SoupMessage* message) {
  int result = 0;
  std::string body;
  const char* type = "application/json";
  const int page = panelDriverInt(query, "page", reader.getActivePage());
  const bool fit = panelDriverInt(query, "fit", 0) != 0;
  if (op == "panel_at") {
    result = reader.gotoPanelAtLocation(panelDriverInt(query, "x", 0),
                                        panelDriverInt(query, "y", 0), fit);
  } else if (op == "panel") {
    result = reader.gotoPanel(page, panelDriverInt(query, "n", 1), fit);
  } else if (op == "vpanel") {
    result = reader.gotoPanel(page, panelDriverText(query, "name", "tl"),
                              static_cast<float>(panelDriverDouble(query, "ratio")));
  } else if (op == "transit") {
    reader.setDither(panelDriverInt(query, "dither", reader.dither()));
    result = reader.gotoPanel(page, panelDriverText(query, "name", "tl"),
                              panelDriverInt(query, "src", page),
                              panelDriverText(query, "src_name", "tl"),
                              static_cast<float>(panelDriverDouble(query, "ratio")),
                              panelDriverInt(query, "frame", 1), panelDriverInt(query, "total", 1));
  } else if (op == "standard") {
    result = reader.gotoStandardView();
  } else if (op == "exit") {
    reader.exitPanelView();
  } else if (op == "zoom") {
    result = reader.zoomViewAt(panelDriverInt(query, "x", 0), panelDriverInt(query, "y", 0),
                               panelDriverDouble(query, "ratio"));
  } else if (op == "keep" || op == "render") {
    body = panelDriverRender(reader, op == "keep");
    type = "image/bmp";
  } else if (op == "pan") {
    reader.setPanMode(true);
    reader.panView(panelDriverInt(query, "dx", 0), panelDriverInt(query, "dy", 0));
    body = keptImageBytes(reader);
    type = "image/bmp";
  } else if (op == "panelstate") {
  } else {
    return false;
  }
  if (body.empty() && std::string(type) == "application/json")
    body = panelStateJson(reader, result);
  reader.setPanMode(false);
  soup_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
  soup_message_set_status(message,
                          body.empty() ? SOUP_STATUS_INTERNAL_SERVER_ERROR : SOUP_STATUS_OK);
  return true;
}
