#pragma once
// The process environment the desktop runner sets before GTK and WebKit
// start. The caller's own settings always win: a variable already set, even
// to an empty text, is left as it is.
namespace shell {

// - WEBKIT_DISABLE_DMABUF_RENDERER=1: on many desktops (NVIDIA drivers, some
//   Wayland compositors and Mesa stacks) WebKitGTK's DMA-BUF renderer draws
//   nothing and the page stays blank; WEBKIT_DISABLE_DMABUF_RENDERER=0 turns
//   it back on.
// - GTK_A11Y=none, WEBKIT_A11Y_BUS_ADDRESS= and NO_AT_BRIDGE=1: no warnings
//   about a missing accessibility bus on screenless machines.
void prepareEnvironment();

}  // namespace shell
