// Child frames of a document: each iframe element of a frame's document
// gets a frame of its own (asked of the frame's loader client), attached
// to the frame's tree and loaded from the element's source through the
// same loader as a main frame (FrameLoader::load with the resource hook;
// nothing is read any other way).
//
// Limits: a frame element nested deeper than kMaxFrameDepth, one past
// kMaxFramesPerPage frames, or one whose source is the URL of its own
// document or of a document above it gets no frame; the refusal goes to
// the client (dispatchDidRefuseFrame), so that a page that nests frames
// or loads itself ends instead of looping.
//
// Threads: the engine's thread.
#pragma once

namespace WebCore {

class Element;
class Frame;

class SubframeLoader {
 public:
  explicit SubframeLoader(Frame* frame) : frame_(frame) {}

  // Gives every iframe element of the frame's document that has no child
  // frame one, in document order; child frames whose elements left the
  // document are detached first.
  void loadSubframes();

  // Loads the frame element's source (about:blank when it has none) into
  // its child frame, made when it has none. False when the element got no
  // frame or the load failed.
  bool loadFrame(Element& owner);

 private:
  bool refuse(Element& owner, int code, const char* why);
  Frame* frame_;
};

// The child frame that shows a frame element, or null.
Frame* contentFrame(const Element& owner);

}  // namespace WebCore
