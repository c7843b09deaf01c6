// The reply of a "/fixed" page request: the page image (painted, or taken
// from the kept image or the render cache), dithered and reduced to the
// client's grey depth, after the page information, with the headers that
// place them and report timings and state; then, once it is sent, the
// background loading of frames.
#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/webengine/ScriptController.h"
#include "server/cache/RenderCache.h"
#include "server/fixed/FixedLayoutReader.h"
#include "server/fixed/FixedReplyImage.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/imaging/GreyBmp.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/MemoryHooks.h"
#include "server/settings/FolioLensSettings.h"

namespace {

// Tag of the one pending background frame load (its timeout's data).
gpointer const kBgLoadTag = reinterpret_cast<gpointer>(static_cast<uintptr_t>(0x23456789));
// Memory figure above which a page turn carries its restore address.
constexpr int kRestoreMemoryFigure = 92160;

// The attribute lets the compiler check arguments against the format. It sits on a separate
// declaration because GCC does not accept it in this place on a definition.
void addHeader(SoupMessage* message, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void addHeader(SoupMessage* message, const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  gchar* value = g_strdup_vprintf(format, args);
  va_end(args);
  // The headers keep their own copy of the value, so it is freed here. Appending does not replace
  // an earlier header of the same name.
  soup_message_headers_append(message->response_headers, name, value);
  g_free(value);
}

// The reader is looked up at each tick, so the timer holds no pointer that could outlive it.
// Returning FALSE ends the timer.
gboolean bgLoadTick(gpointer) {
  return s_fixedReader ? FixedLayoutReader::bgLoadMoreFrames(s_fixedReader) : FALSE;
}

}  // namespace

void soupHeaderAddProfileInfo(SoupMessage* message, const profile_info& profile) {
  // The times are differences of folioLensHttpd_now, in seconds, so they are complete only after
  // the page data has been made.
  addHeader(message, "FixedLayoutReader_tCairoRender", "%.6f", profile.tCairoRender);
  addHeader(message, "FixedLayoutReader_tImageProcess", "%.6f", profile.tImageProcess);
  addHeader(message, "FixedLayoutReader_tResource", "%.6f", profile.tResource);
}

void soupMessageFinishedCallback(SoupMessage*, gpointer) {
  WebCore::GCController::garbageCollectNow();
  // Each call removes at most one source, hence the loop. With the queue emptied first, replies in
  // quick succession leave one timer, not several. The tag is only compared, never dereferenced.
  while (g_source_remove_by_user_data(kBgLoadTag))
    foliolens_message(MSG_DEBUG, __func__, "Removed one queued bgLoadMoreFrames");
  // Priority 180 lies below GLib's default of 0 and above its idle 200, so requests are served
  // before background loading. The tick repeats every 50 ms while it returns TRUE.
  g_timeout_add_full(180, 50, bgLoadTick, kBgLoadTag, nullptr);
}

void FixedLayoutReader::prepareResponseOnError(int code) {
  http_request_info& r = m_request;
  // A second error replaces the first. Code 5 gives "ErrorCode: 5" with length 12, without the
  // terminating zero.
  g_free(r.errorText);
  r.errorText = g_strdup_printf("ErrorCode: %d", code);
  r.errorLength = static_cast<int>(std::strlen(r.errorText));
  r.errorSet = 1;
}

void FixedLayoutReader::keepImage(const uint8_t* bmp, int length, int width, int height) {
  // The old image goes before the new one is checked, so rejected input leaves no kept image at
  // all. For the same reason bmp must not point into the kept image. The caller still owns bmp.
  g_free(m_cacheImage);
  m_cacheImage = nullptr;
  m_cacheImagePixels = nullptr;
  m_cacheImageLength = m_cacheImageWidth = m_cacheImageHeight = 0;
  // Rows are padded to 4 bytes: a width of 10 takes 12 bytes, so 5 rows need 60. The 64-bit type
  // keeps a large page from overflowing.
  const int64_t rows = (int64_t{width} + 3) / 4 * 4 * height;
  if (!bmp || length <= 0 || width <= 0 || height <= 0 || rows > length) return;
  m_cacheImage = static_cast<uint8_t*>(g_memdup2(bmp, static_cast<gsize>(length)));
  m_cacheImageLength = length;
  m_cacheImageWidth = width;
  m_cacheImageHeight = height;
  // The pixels are taken as the tail of the file, whatever header and palette come before: 60
  // bytes of rows in a length of 1138 start at byte 1078. preparePostPanImage writes straight into
  // them.
  m_cacheImagePixels = m_cacheImage + (length - rows);
}

namespace {

// Paints the view into a new 8-bit grey BMP of the reader's size: the
// image and its length, or null when the size is not a page size.
uint8_t* paintPage(FixedLayoutReader& reader, bool& sharpen, int& length) {
  const int width = reader.width(), height = reader.height();
  length = 0;
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  http_request_info& r = reader.request();
  // Pan mode and the use of the kept image both skip the rendering and fall through to the copy at
  // the end.
  if (!reader.isPanMode() && !reader.getUseCacheImage()) {
    double start = folioLensHttpd_now();
    const intptr_t quality = reader.dither() == 1 ? kFolioRenderFast : kFolioRenderFull;
    folioSetRenderHint(surface, kFolioHintRenderQuality, quality);
    // pageHasSingleImageOnly runs a script, so it comes last, after the tests that cost nothing.
    if (reader.autoCrop() != 0 && !reader.isZoomed() && !reader.isPanelMode() &&
        reader.pageHasSingleImageOnly()) {
      folioSetRenderHint(surface, kFolioHintAutoCrop, reader.autoCrop());
      // A cropped page is sharpened whatever the settings say; otherwise the caller's value
      // stands.
      sharpen = true;
      foliolens_message(MSG_DEBUG, __func__, "XXX AUTO CROP: %d XXX", reader.autoCrop());
    }
    webkit_web_view_render_to_cairo_surface_full(reader.webView(), surface);
    cairo_surface_flush(surface);
    r.profile.tCairoRender += folioLensHttpd_now() - start;
    start = folioLensHttpd_now();
    uint8_t* bmp = nullptr;
    if (folioLensImageUtility_raw32bitToBMPGray(cairo_image_surface_get_data(surface), width,
                                                height, cairo_image_surface_get_stride(surface),
                                                &bmp, &length) != 1)
      bmp = nullptr, length = 0;
    r.profile.tImageProcess += folioLensHttpd_now() - start;
    // Kept before dithering, which alters bmp in place, so later pans start from plain 8-bit grey.
    // After a failed conversion this call drops the old image, so no stale page can be sent.
    reader.keepImage(bmp, length, width, height);
    cairo_surface_destroy(surface);
    return bmp;
  }
  cairo_surface_destroy(surface);
  if (!reader.keptImage()) return nullptr;
  length = reader.keptImageLength();
  // A copy is needed because the caller dithers the result in place and the message body then
  // frees it.
  return static_cast<uint8_t*>(g_memdup2(reader.keptImage(), static_cast<gsize>(length)));
}

// Output dithering and reduction of the reply image to the dither mode.
void ditherReplyImage(FixedLayoutReader& reader, uint8_t* bmp, int& length, bool sharpen) {
  const int mode = reader.dither();
  if (mode == 0 || !bmp) return;
  const double start = folioLensHttpd_now();
  // These defaults reach the dithering unless a togglable panel is shown, and each also survives a
  // failed query.
  int left = 0, top = 0, width = -1, height = -1;
  bool zoomed = false;
  if (reader.isPanelMode() && reader.currentPanel() != -1 && !reader.isChildrensBook()) {
    int zoomedValue = 0;
    reader.templateInt("getPanelLeft();", left);
    reader.templateInt("getPanelTop();", top);
    reader.templateInt("getPanelWidth();", width);
    reader.templateInt("getPanelHeight();", height);
    zoomed = reader.templateInt("isPageZoomed();", zoomedValue) && zoomedValue != 0;
  }
  const int W = reader.width(), H = reader.height();
  // The panel's rectangle is limited to the view: left -20 becomes 0, and a width of 900 in a view
  // of 800 becomes 800. A width or height of -1 passes through unchanged.
  dither8bitbmpInPlace(bmp, length, W, H, mode, std::max(0, left), std::max(0, top),
                       std::min(W, width), std::min(H, height), zoomed, zoomed, sharpen);
  // Packing happens inside the same buffer, so only the length changes. Modes other than 1 and 4
  // stay at 8 bits per pixel.
  if (mode == 1)
    length = folioLensImageUtility_BMPInPlace8BitTo1Bit(bmp, length);
  else if (mode == 4)
    length = folioLensImageUtility_BMPInPlace8BitTo4Bit(bmp, length);
  reader.request().profile.tImageProcess += folioLensHttpd_now() - start;
}

// Step 1 of the reply: the page image and information, from the render
// cache or made now.
void makePageData(FixedLayoutReader& reader, SoupMessage* message) {
  http_request_info& r = reader.request();
  bool sharpen = globalTavo8Config().sharpen;
  if (r.useRenderCache && readCache(&r.cache, reader.getFullPageRenderSettingStr()) == 1) {
    // On a cache hit the buffers move to the request and the cache record is emptied, so that each
    // has one owner. Nothing is painted, and the hash and signature headers are not sent.
    r.image = r.cache.image;
    r.imageLength = r.cache.imageLength;
    r.element = r.cache.element;
    r.elementLength = r.cache.elementLength;
    r.cache.image = nullptr;
    r.cache.element = nullptr;
    r.cache.imageLength = r.cache.elementLength = 0;
    return;
  }
  int length = 0;
  uint8_t* bmp = paintPage(reader, sharpen, length);
  ditherReplyImage(reader, bmp, length, sharpen);
  r.image = bmp;
  r.imageLength = bmp ? length : 0;
  r.element = reader.getPageInfo();
  r.elementLength = r.element ? static_cast<int>(std::strlen(r.element)) : 0;
  if (!r.cacheable) return;
  // A pre-rendered page does not fill the cache buffers but still gets the two headers below.
  if (!r.preRender) {
    updateCacheBuffer(r.image, r.imageLength, r.cache.image, r.cache.imageLength);
    updateCacheBuffer(r.element, r.elementLength, r.cache.element, r.cache.elementLength);
    g_strlcpy(r.renderSignature, reader.getFullPageRenderSettingStr(), sizeof r.renderSignature);
  }
  soup_message_headers_append(message->response_headers, "FixedLayoutReader_BookHash",
                              r.cache.bookHash);
  soup_message_headers_append(message->response_headers, "FixedLayoutReader_RenderSignature",
                              reader.getFullPageRenderSettingStr());
}

// Appends a g_malloc'd part to the body (the body takes it) with its
// "OFFSET LENGTH" header.
void appendPart(SoupMessage* message, const char* header, void*& data, int length, int& offset) {
  // An absent part sends no header and leaves the offset alone, so the client must not expect both
  // headers.
  if (!data) return;
  if (length > 0) {
    // The body frees the data from now on, so the caller's pointer is cleared below through the
    // reference.
    soup_message_body_append(message->response_body, SOUP_MEMORY_TAKE, data,
                             static_cast<gsize>(length));
    addHeader(message, header, "%d %d", offset, length);
    // The next part starts here: 500 bytes of page information and an image of 1138 give "0 500"
    // and "500 1138".
    offset += length;
  } else {
    g_free(data);
  }
  data = nullptr;
}

}  // namespace

void FixedLayoutReader::sendImageForPage() {
  http_request_info& r = m_request;
  SoupMessage* message = r.message;
  // A request is answered once: a timeout or callback that comes after
  // the reply, or after the client went away, finds nothing to do.
  if (r.replied || !message) {
    m_busy = false;
    return;
  }
  if (!r.errorSet && !r.skipRendering) makePageData(*this, message);
  soup_message_headers_set_content_type(message->response_headers, "text/plain", nullptr);
  int offset = 0;
  if (!r.errorSet) {
    // Local copies are used because appendPart takes a void* by reference, which fields of another
    // pointer type cannot bind to. The request's own fields are cleared after both branches.
    void* element = r.element;
    void* image = r.image;
    appendPart(message, "FixedLayoutReader_Element", element, r.elementLength, offset);
    appendPart(message, "FixedLayoutReader_Image", image, r.imageLength, offset);
  } else {
    void* error = r.errorText;
    appendPart(message, "FixedLayoutReader_ErrorID", error, r.errorLength, offset);
    r.errorText = nullptr;
    // An earlier step may have left page data in the request; an error reply does not send it, so
    // it is freed here.
    g_free(r.element);
    g_free(r.image);
  }
  r.element = nullptr;
  r.image = nullptr;
  r.elementLength = r.imageLength = r.errorLength = 0;
  soupHeaderAddProfileInfo(message, r.profile);
  // This and the HTTP status are the same for an error reply; the client tells an error by the
  // FixedLayoutReader_ErrorID header.
  soup_message_headers_append(message->response_headers, "FixedLayoutReader_Status", "OK");
  addHeader(message, "FixedLayoutReader_Duration", "%f", folioLensHttpd_now() - r.startTime);
  soup_message_set_status(message, SOUP_STATUS_OK);
  int memory = 0;
  isMemoryUnderLimit(0, memory);
  addHeader(message, "FixedLayoutReader_Memory", "%d", memory);
  if (r.pageTurn && memory > kRestoreMemoryFigure) {
    // The address may be null, in which case the header is left out; otherwise it is owned here
    // and freed once appended.
    if (char* address = r.state.stateURL(getCurrentPosition())) {
      soup_message_headers_append(message->response_headers, "FixedLayoutReader_RestoreURL",
                                  address);
      g_free(address);
    }
  }
  foliolens_message(MSG_INFO, __func__, "REPLY SENT \033[31;42m[%d ms]\033[0m",
                    static_cast<int>((folioLensHttpd_now() - r.startTime) * 1000));
  soup_message_body_complete(message->response_body);
  // Connected before the message is resumed, so the end of sending cannot be missed. Garbage
  // collection and frame loading thus wait until the client has its page.
  g_signal_connect(message, "finished", G_CALLBACK(soupMessageFinishedCallback), this);
  if (r.paused) soup_server_unpause_message(r.server, message);
  r.paused = 0;
  // From here a further call for this request returns at the top and only clears the busy flag.
  r.replied = 1;
  m_busy = false;
}
