// The content viewer: a full-screen window that shows one piece of book
// content (markup, a picture, an SVG frame or a fetched page) laid out by a
// web view in a hidden window, rendered to grey, dithered and painted for
// an electronic-paper screen, zoomed and panned with the fingers.
//
// At most one viewer is open at a time. Everything runs on the GTK main
// loop thread. Messages go to standard output through g_print.
#pragma once

#include <cstdint>

// Called once when the user closes the viewer (close button or double
// tap); the callee normally calls folioLensViewClose.
typedef void (*FolioLensViewCloseCallback)(void);

// The options a caller fills, all optional (a null record means all zero),
// in this order.
struct FOLIOLENS_VIEWER_OPT {
  int32_t runMainLoop = 0;           // run a nested main loop inside the open call
  const char* baseUri = nullptr;     // base address for the page's relative references
  const char* extraStyle = nullptr;  // CSS declarations appended to the body's style
  int32_t debug = 0;                 // debug messages
  int32_t smartFlash = 0;            // DU updates while moving, a flash when settled
  int32_t safeDraw = 0;              // no partial redraw after a pan
  int32_t slowScale = 0;             // full-quality engine rendering also in DU mode
  int32_t fastDither = 0;            // ordered instead of error-diffusion dithering in DU mode
  int32_t equalizeImage = 0;         // carried; no equalisation is applied
  FolioLensViewCloseCallback closeCallback = nullptr;
};

struct VIEW_INFO;

// Opens the viewer on content of the kind type: "uri" (an HTTP GET, 5 s),
// "string" (markup), "frame" (an address shown in a frame), "image" (a
// picture file). The handle of the open viewer, or null when nothing was
// opened (a viewer is already open, an argument is missing, no content
// could be obtained); each refusal prints its message. With runMainLoop
// the call returns once the viewer is closed.
VIEW_INFO* folioLensViewOpen(const char* content, const char* type,
                             const FOLIOLENS_VIEWER_OPT* options);

// Closes the open viewer given by its handle; any other handle prints
// "Invalid viewer parameter\n".
void folioLensViewClose(VIEW_INFO* handle);
