// The template page of the fixed-layout reader: four frames, each showing
// one book page as its own document; one page or a spread of two is
// placed in the view and scaled to fit it. The server calls the functions
// below and learns of every finished page load through
// jsCallBack_FrameInfo(page, frameId). Plain ES5, so that the server's
// engine and a browser run it alike.

var FRAME_COUNT = 4;
var viewWidth = 0, viewHeight = 0;
var contentWidth = 0, contentHeight = 0;
var leftToRight = 1;
var shown = [];        // skeletons shown now, in order
var framePage = {};    // frame id -> skeleton it holds
var frameLoaded = {};  // frame id -> its page document has loaded
var frameProperty = {};
var zoomed = 0;
var zoomScale = 1, zoomX = 0, zoomY = 0;
var deltaX = 0, deltaY = 0;  // the move of the last pan or transition step
var panelRect = null;        // the magnified panel in fitted view pixels

function frameId(i) { return 'frameQuen51-' + i; }
function frameAt(i) { return document.getElementById(frameId(i)); }

// In a browser (no server callback) pages come from the server's path.
function pageSource(page) {
  if (typeof jsCallBack_FrameInfo === 'undefined')
    return '/fixed/resource/brevel:' + page + '?mime=text/html&remote';
  return 'brevel:' + page + '?mime=text/html';
}

function report(page, id) {
  if (typeof jsCallBack_FrameInfo !== 'undefined') jsCallBack_FrameInfo(page, id);
}

function frameForPage(page) {
  for (var i = 1; i <= FRAME_COUNT; i++)
    if (framePage[frameId(i)] === page) return frameAt(i);
  return null;
}

// A frame that shows none of the pages in keep, least recently used first.
var frameUse = {};
var useCount = 0;
function spareFrame(keep) {
  var best = null;
  for (var i = 1; i <= FRAME_COUNT; i++) {
    var id = frameId(i);
    var busy = false;
    for (var k = 0; k < keep.length; k++)
      if (framePage[id] === keep[k]) busy = true;
    if (busy) continue;
    if (best === null || (frameUse[id] || 0) < (frameUse[best.id] || 0)) best = frameAt(i);
  }
  return best;
}

// The page's own size: its viewport meta, the book's original resolution,
// or the view.
function pageSize(frame) {
  var w = 0, h = 0;
  var doc = frame.contentDocument;
  if (doc) {
    var metas = doc.getElementsByTagName('meta');
    for (var i = 0; i < metas.length; i++) {
      if (String(metas[i].getAttribute('name')).toLowerCase() !== 'viewport') continue;
      var content = String(metas[i].getAttribute('content'));
      var mw = /width\s*=\s*(\d+)/.exec(content), mh = /height\s*=\s*(\d+)/.exec(content);
      if (mw) w = parseInt(mw[1], 10);
      if (mh) h = parseInt(mh[1], 10);
    }
  }
  if (!(w > 0) || !(h > 0)) { w = contentWidth; h = contentHeight; }
  if (!(w > 0) || !(h > 0)) { w = viewWidth; h = viewHeight; }
  return { width: w > 0 ? w : 1, height: h > 0 ? h : 1 };
}

// Shows frame at size scaled by scale with its top left corner at (left,
// top). The scale works around the box's centre, the initial origin (the
// engine knows no other), so the box sits off by what the scale takes away.
// The zoom puts a point p of the fitted view at p * zoomScale + (zoomX,
// zoomY); zoomX and zoomY stay whole pixels, so that a pan moves every
// pixel of the view by exactly the same distance.
var framePlace = {};   // frame id -> its shown left, top and scale, and its fitted ones
function place(frame, left, top, size, scale) {
  var l = left * zoomScale + zoomX, t = top * zoomScale + zoomY, k = scale * zoomScale;
  framePlace[frame.id] = { left: Math.round(l), top: Math.round(t), scale: k,
                           baseLeft: left, baseTop: top, baseScale: scale };
  var s = frame.style;
  s.left = Math.round(l - size.width * (1 - k) / 2) + 'px';
  s.top = Math.round(t - size.height * (1 - k) / 2) + 'px';
  s.width = size.width + 'px';
  s.height = size.height + 'px';
  s.transform = 'scale(' + k + ')';
  s.visibility = 'visible';
}

function hideAll() {
  for (var i = 1; i <= FRAME_COUNT; i++) frameAt(i).style.visibility = 'hidden';
}

// Lays the shown pages out: one page centred, or two side by side with the
// pair centred, every page at one scale.
function layout() {
  hideAll();
  var frames = [];
  for (var i = 0; i < shown.length; i++) {
    var f = frameForPage(shown[i]);
    if (f) frames.push(f);
  }
  if (frames.length === 0 || viewWidth <= 0 || viewHeight <= 0) return;
  if (frames.length === 1) {
    var size = pageSize(frames[0]);
    var scale = Math.min(viewWidth / size.width, viewHeight / size.height);
    place(frames[0], (viewWidth - size.width * scale) / 2, (viewHeight - size.height * scale) / 2,
          size, scale);
    return;
  }
  var a = pageSize(frames[0]), b = pageSize(frames[1]);
  var w = a.width + b.width, h = Math.max(a.height, b.height);
  var k = Math.min(viewWidth / w, viewHeight / h);
  var left = (viewWidth - w * k) / 2;
  place(frames[0], left, (viewHeight - a.height * k) / 2, a, k);
  place(frames[1], left + a.width * k, (viewHeight - b.height * k) / 2, b, k);
}

// Loads page into a frame (or finds it loaded) and reports it.
function loadInto(page, property, keep) {
  var frame = frameForPage(page);
  if (frame && frameLoaded[frame.id]) {
    layout();
    report(page, frame.id);
    return frame;
  }
  if (!frame) frame = spareFrame(keep);
  if (!frame) return null;
  var id = frame.id;
  framePage[id] = page;
  frameLoaded[id] = false;
  frameProperty[id] = property;
  frameUse[id] = ++useCount;
  frame.onload = function () {
    if (framePage[id] !== page) return;
    frameLoaded[id] = true;
    layout();
    report(page, id);
  };
  frame.src = pageSource(page);
  return frame;
}

// The order in which a spread shows its two pages, left first.
function spreadOrder(first, second, firstProperty, secondProperty) {
  var ends = function (text, side) {
    text = String(text);
    return text.length >= side.length && text.substring(text.length - side.length) === side;
  };
  if (ends(firstProperty, 'left') || ends(secondProperty, 'right')) return [first, second];
  if (ends(firstProperty, 'right') || ends(secondProperty, 'left')) return [second, first];
  var low = Math.min(first, second), high = Math.max(first, second);
  return leftToRight ? [low, high] : [high, low];
}

function loadPage(page, property, width, height, ltr, lock) {
  viewWidth = width; viewHeight = height; leftToRight = ltr;
  resetZoom();
  shown = [page];
  layout();
  loadInto(page, property, [page]);
}

function loadTwoPages(first, second, firstProperty, secondProperty, width, height, ltr, lock) {
  viewWidth = width; viewHeight = height; leftToRight = ltr;
  resetZoom();
  shown = spreadOrder(first, second, firstProperty, secondProperty);
  layout();
  loadInto(first, firstProperty, [first, second]);
  loadInto(second, secondProperty, [first, second]);
}

function setOrientation(width, height) {
  viewWidth = width; viewHeight = height;
  layout();
}

function showPage(page) {
  shown = [page];
  layout();
}

function showTwoPages(first, second) {
  var a = frameForPage(first), b = frameForPage(second);
  shown = spreadOrder(first, second, a ? frameProperty[a.id] : '', b ? frameProperty[b.id] : '');
  layout();
}

function setContentResolution(width, height) {
  contentWidth = width; contentHeight = height;
  layout();
}

function hasAllFramesLoaded() {
  for (var id in framePage)
    if (framePage.hasOwnProperty(id) && !frameLoaded[id]) return 0;
  return 1;
}

// Loads a page into a spare frame; 0 when a load started.
function bgLoad(page, property) {
  if (frameForPage(page)) return 1;
  var frame = spareFrame(shown);
  if (!frame) return 1;
  loadInto(page, property, shown.concat([page]));
  return 0;
}

// Forgets every page the frames hold (a book was closed).
function clearFrames() {
  for (var i = 1; i <= FRAME_COUNT; i++) {
    var id = frameId(i);
    frameAt(i).onload = null;
    if (framePage.hasOwnProperty(id)) frameAt(i).src = 'about:blank';
    delete framePage[id];
    delete frameLoaded[id];
    delete frameProperty[id];
  }
  shown = [];
  contentWidth = contentHeight = 0;
  hideAll();
}

function resetZoom() {
  zoomed = 0;
  zoomScale = 1; zoomX = 0; zoomY = 0;
  deltaX = 0; deltaY = 0;
  panelRect = null;
}

function gotoStandardView() {
  resetZoom();
  layout();
}

// Keeps the zoomed view over the page: a magnified view covers the whole
// view, a reduced one stays centred.
function clampZoom() {
  var extra = function (size) { return Math.round(size - size * zoomScale); };
  var clampAxis = function (value, size) {
    var lo = extra(size);
    if (lo >= 0) return Math.round(lo / 2);
    return Math.max(lo, Math.min(0, value));
  };
  zoomX = clampAxis(zoomX, viewWidth);
  zoomY = clampAxis(zoomY, viewHeight);
}

// Zooms by ratio (of the fitted view) keeping the point (x, y) in place;
// ratio 0 returns to the fitted view.
function zoomViewAt(x, y, ratio) {
  deltaX = 0; deltaY = 0;
  if (!(ratio > 0)) {
    gotoStandardView();
    return;
  }
  var bx = (x - zoomX) / zoomScale, by = (y - zoomY) / zoomScale;
  zoomScale = ratio;
  zoomX = Math.round(x - bx * ratio);
  zoomY = Math.round(y - by * ratio);
  clampZoom();
  zoomed = ratio !== 1 ? 1 : 0;
  layout();
}

// Moves the zoomed content by (dx, dy) on screen, as far as it can go.
function panView(dx, dy) {
  var ox = zoomX, oy = zoomY;
  zoomX += Math.round(dx);
  zoomY += Math.round(dy);
  clampZoom();
  deltaX = zoomX - ox;
  deltaY = zoomY - oy;
  layout();
}

function getDeltaX() { return deltaX; }
function getDeltaY() { return deltaY; }

// The fitted-view rectangle of a virtual panel of page: a quarter ("tl",
// "tr", "bl", "br") or half ("top", "bottom") of a page shown alone; in a
// spread the top or bottom half of the page.
function virtualPanelRect(page, name) {
  var frame = frameForPage(page);
  var at = frame ? framePlace[frame.id] : null;
  if (!at) return { left: 0, top: 0, width: viewWidth, height: viewHeight };
  var size = pageSize(frame);
  var w = size.width * at.baseScale, h = size.height * at.baseScale;
  var r = { left: at.baseLeft, top: at.baseTop, width: w, height: h };
  var spread = shown.length > 1;
  var top = name === 'tl' || name === 'tr' || name === 'top';
  var bottom = name === 'bl' || name === 'br' || name === 'bottom';
  if (top || bottom) {
    r.height = h / 2;
    if (bottom) r.top += h / 2;
  }
  if (!spread && name.length === 2 && (top || bottom)) {
    r.width = w / 2;
    if (name.charAt(1) === 'r') r.left += w / 2;
  }
  return r;
}

// The zoom that shows rect at ratio (or fitted to the view without one),
// centred.
function viewForRect(rect, ratio) {
  var z = ratio > 0 ? ratio : Math.min(viewWidth / rect.width, viewHeight / rect.height);
  var saved = { x: zoomX, y: zoomY, z: zoomScale };
  zoomScale = z;
  zoomX = Math.round(viewWidth / 2 - (rect.left + rect.width / 2) * z);
  zoomY = Math.round(viewHeight / 2 - (rect.top + rect.height / 2) * z);
  clampZoom();
  var out = { x: zoomX, y: zoomY, z: zoomScale };
  zoomX = saved.x; zoomY = saved.y; zoomScale = saved.z;
  return out;
}

function showRect(rect, ratio) {
  var v = viewForRect(rect, ratio);
  deltaX = v.x - zoomX; deltaY = v.y - zoomY;
  zoomScale = v.z; zoomX = v.x; zoomY = v.y;
  zoomed = 1;
  panelRect = rect;
  layout();
}

function gotoVirtualPanel(page, name, ratio) {
  showRect(virtualPanelRect(page, name), ratio);
}

// Step frame of total of the move from the source panel to the target;
// 0 when the step only panned (the zoom stayed), else 1.
function transitToVirtualPanel(page, name, srcPage, srcName, frame, total, ratio) {
  var a = viewForRect(virtualPanelRect(srcPage, srcName), ratio);
  var b = viewForRect(virtualPanelRect(page, name), ratio);
  var f = total > 0 ? Math.max(0, Math.min(1, frame / total)) : 1;
  var before = zoomScale;
  var ox = zoomX, oy = zoomY;
  zoomScale = a.z + (b.z - a.z) * f;
  zoomX = Math.round(a.x + (b.x - a.x) * f);
  zoomY = Math.round(a.y + (b.y - a.y) * f);
  clampZoom();
  deltaX = zoomX - ox; deltaY = zoomY - oy;
  zoomed = 1;
  panelRect = f >= 1 ? virtualPanelRect(page, name) : null;
  layout();
  return zoomScale === before ? 0 : 1;
}

// Fits the element targetId of page's frame into width x height.
function fitPanelToScreen(page, targetId, width, height) {
  var frame = frameForPage(page);
  var at = frame ? framePlace[frame.id] : null;
  var doc = frame ? frame.contentDocument : null;
  var el = doc ? doc.getElementById(targetId) : null;
  if (!at || !el || !(el.offsetWidth > 0) || !(el.offsetHeight > 0)) return;
  var k = at.baseScale;
  var rect = { left: at.baseLeft + el.offsetLeft * k, top: at.baseTop + el.offsetTop * k,
               width: el.offsetWidth * k, height: el.offsetHeight * k };
  var w = width > 0 ? width : viewWidth, h = height > 0 ? height : viewHeight;
  showRect(rect, Math.min(w / rect.width, h / rect.height));
}

// The magnified panel in view pixels, clipped to the view (0 without one).
function panelEdges() {
  if (!panelRect) return { left: 0, top: 0, right: 0, bottom: 0 };
  var l = Math.max(0, Math.round(panelRect.left * zoomScale + zoomX));
  var t = Math.max(0, Math.round(panelRect.top * zoomScale + zoomY));
  var r = Math.min(viewWidth, Math.round((panelRect.left + panelRect.width) * zoomScale + zoomX));
  var b = Math.min(viewHeight, Math.round((panelRect.top + panelRect.height) * zoomScale + zoomY));
  return { left: l, top: t, right: Math.max(l, r), bottom: Math.max(t, b) };
}
function getPanelLeft() { return panelEdges().left; }
function getPanelTop() { return panelEdges().top; }
function getPanelWidth() { var e = panelEdges(); return e.right - e.left; }
function getPanelHeight() { var e = panelEdges(); return e.bottom - e.top; }

// 1 when the one page shown holds a single picture and no text.
function pageHasSingleImageOnly() {
  if (shown.length !== 1) return 0;
  var frame = frameForPage(shown[0]);
  var doc = frame ? frame.contentDocument : null;
  if (!doc || !doc.body) return 0;
  var count = 0, names = ['img', 'svg', 'image'];
  for (var i = 0; i < names.length; i++) count += doc.getElementsByTagName(names[i]).length;
  var text = String(doc.body.textContent || '').replace(/\s+/g, '');
  return count === 1 && text.length === 0 ? 1 : 0;
}

function isPageZoomed() { return zoomed; }

// Where a frame's page shows in the view (its scaled box's top left).
function getOffsetTop(id) { return framePlace.hasOwnProperty(id) ? framePlace[id].top : 0; }
function getOffsetLeft(id) { return framePlace.hasOwnProperty(id) ? framePlace[id].left : 0; }
function getScrollTop(id) {
  var f = document.getElementById(id);
  var d = f ? f.contentDocument : null;
  return d && d.body ? d.body.scrollTop : 0;
}
function getScrollLeft(id) {
  var f = document.getElementById(id);
  var d = f ? f.contentDocument : null;
  return d && d.body ? d.body.scrollLeft : 0;
}
function getScrollClientWidth() { return viewWidth; }
function getScrollClientHeight() { return viewHeight; }
function getPageInFrame(id) {
  return framePage.hasOwnProperty(id) ? framePage[id] : -1;
}
// The id of the shown frame under the point, or ''.
function getFrameAtLocation(x, y) {
  for (var i = 0; i < shown.length; i++) {
    var f = frameForPage(shown[i]);
    if (!f) continue;
    var at = framePlace[f.id];
    if (!at) continue;
    var left = at.left, top = at.top, k = at.scale;
    var size = pageSize(f);
    if (x >= left && x < left + size.width * k && y >= top && y < top + size.height * k) return f.id;
  }
  return '';
}
