#pragma once
// The GL entry points: libepoxy's loader on the desktop (GL 3.3 core, or GLES 3 through EGL);
// in the browser WebGL 2, which Emscripten offers as GLES 3.0.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace tr {

// True on desktop GL, false on GLES and WebGL (the shaders' #version line and precisions).
inline bool glIsDesktop() {
#if defined(__EMSCRIPTEN__)
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

// Whether linked programs can be handed out as binaries (GLES 3.0, desktop GL 4.1 or the
// extension); WebGL never can. The driver may still offer no formats.
inline bool glHasProgramBinaries() {
#if defined(__EMSCRIPTEN__)
  return false;
#else
  return !epoxy_is_desktop_gl() || epoxy_gl_version() >= 41 ||
         epoxy_has_gl_extension("GL_ARB_get_program_binary");
#endif
}

}  // namespace tr
