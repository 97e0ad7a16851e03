#pragma once
// The messages by which the web-process extension tells the UI process what
// the frames of a page hold. WebKit's navigation policy names no frame that
// asks for a navigation, so whoever must know which documents a page is
// made of learns it here. Shared, header-only, by the engine and the
// extension.
//
// From the page to its view, on the connection that also carries the
// page's navigation requests, so a document's report arrives before any
// navigation that document asks for:
//   kDocument "(tss)": a subframe holds a new document: the frame's id, the
//       document's origin ("null" when opaque; a document with no address
//       of its own, such as about:blank or srcdoc, has its creator's) and
//       its address.
//   kGone "t": the frame with that id has gone.
// From the view to the page, answered by the page:
//   kSurvey: every subframe of the page at this moment, in tree order, as
//       "a(ss)": origin and address; the origin is empty for a frame whose
//       document cannot be told (a sandboxed frame without scripts reports
//       nothing of itself and cannot be read from outside). No parameters
//       in the answer: the page could not be surveyed.
namespace engine::frame_messages {

inline constexpr const char* kDocument = "frame-document";
inline constexpr const char* kGone = "frame-gone";
inline constexpr const char* kSurvey = "frame-survey";

}  // namespace engine::frame_messages
