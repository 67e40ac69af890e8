/*
 * Makes an OpenGL or OpenGL ES context that needs no window and draws into a framebuffer of its
 * own, whose pixels can be read back. create() goes from display to config to context, makes the
 * context current and then has allocate() build the framebuffer. resize() runs allocate() again
 * for new storage. GL calls act on whichever context is current on the thread, so with several
 * contexts makeCurrent() must come before drawing or readPixels().
 */
#include "platform/render/egl/offscreen_gl.h"

// epoxy first: it declares the Khronos types that the EGL headers would otherwise clash with.
#include <epoxy/gl.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstring>

namespace tr {

namespace {

EGLDisplay surfacelessDisplay() {
  // The default display needs a window system; surfaceless works with none.
  const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // Asked of EGL_NO_DISPLAY, the query lists the extensions of EGL itself; it returns null where
  // EGL has no such list.
  if (!ext || !std::strstr(ext, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

// Each failure fills `error` and returns null; on success `error` is left untouched.
std::unique_ptr<OffscreenGl> OffscreenGl::create(int width, int height, std::string& error,
                                                 Api api) {
  const bool es = api == Api::Es30;
  EGLDisplay display = surfacelessDisplay();
  if (display == EGL_NO_DISPLAY) {
    error = "no surfaceless EGL display (Mesa's EGL_MESA_platform_surfaceless)";
    return nullptr;
  }
  EGLint major = 0, minor = 0;
  // Initialising a display that is already initialised is allowed, so later contexts can take this
  // same path.
  if (!eglInitialize(display, &major, &minor)) {
    error = "eglInitialize failed";
    return nullptr;
  }
  // eglCreateContext makes a context for the API bound on this thread, so this must come first.
  if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
    error = es ? "EGL has no OpenGL ES" : "EGL has no desktop OpenGL";
    return nullptr;
  }
  // No pbuffer is made, but the surface type must be named: its default is EGL_WINDOW_BIT, which
  // would ask for configs that can draw to a window.
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                  EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // The call also succeeds when no config matches, so the count has to be tested too.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
    error = es ? "no EGL config for OpenGL ES 3" : "no EGL config for desktop OpenGL";
    return nullptr;
  }
  const EGLint desktopAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                   3,
                                   EGL_CONTEXT_MINOR_VERSION,
                                   3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                   EGL_NONE};
  const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context =
      eglCreateContext(display, config, EGL_NO_CONTEXT, es ? esAttribs : desktopAttribs);
  if (context == EGL_NO_CONTEXT) {
    error = es ? "cannot make an OpenGL ES 3.0 context" : "cannot make an OpenGL 3.3 core context";
    return nullptr;
  }
  std::unique_ptr<OffscreenGl> gl(new OffscreenGl);
  // From here `gl` owns the context, so the early returns below destroy it through the destructor.
  gl->display_ = display;
  gl->context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = "cannot make the surfaceless context current";
    return nullptr;
  }
  // A framebuffer attachment of zero width or height is incomplete, so a request for 0 × 720
  // becomes 1 × 720.
  gl->width_ = std::max(1, width);
  gl->height_ = std::max(1, height);
  gl->allocate();
  // Checks the framebuffer that allocate() has just left bound.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the offscreen framebuffer is incomplete";
    return nullptr;
  }
  return gl;
}

// Needs the context current. The GL names are made once, while fbo_ is still 0; later calls give
// the same renderbuffers new storage, which discards the old picture. The framebuffer is left
// bound, with the viewport covering all of it.
void OffscreenGl::allocate() {
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // Depth and stencil share one packed buffer, attached below to both points at once.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  glViewport(0, 0, width_, height_);
}

OffscreenGl::~OffscreenGl() {
  if (!display_) return;
  if (context_) {
    // The deletes act on the current context, which may be another one by now.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    if (fbo_) {
      glDeleteFramebuffers(1, &fbo_);
      glDeleteRenderbuffers(1, &colour_);
      glDeleteRenderbuffers(1, &depth_);
    }
    // A context that is still current is only marked for destruction, so it is released first. The
    // thread is left with no current context, even if another was current before.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  // The display stays initialised: it is one per process and the next context reuses it, and
  // terminating it unloads Mesa's driver, whose exit-time allocations could then not be traced
  // back to it by the leak checker.
}

void OffscreenGl::makeCurrent() {
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  // There is no surface and so no default framebuffer to draw to; this one must be bound.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void OffscreenGl::resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // An unchanged size keeps the picture and returns without making the context current, so callers
  // cannot rely on resize() for that.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  makeCurrent();
  allocate();
}

std::vector<uint8_t> OffscreenGl::readPixels() {
  // Four bytes a pixel, RGBA, with the bottom row first as GL returns it: a 4 × 2 picture takes 32
  // bytes and its top row starts at byte 16. Widening before the multiplication keeps large sizes
  // from overflowing int.
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  // Only the read binding changes; drawing continues into whatever framebuffer was bound for it.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::string OffscreenGl::renderer() const {
  const GLubyte* r = glGetString(GL_RENDERER);
  // std::string cannot be built from a null pointer, so a failed query gives an empty name.
  return r ? reinterpret_cast<const char*>(r) : "";
}

}  // namespace tr
