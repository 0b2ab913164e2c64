// quillmark-gl-bench: the geometry benchmarks' frames (bench/geometry_scene.h) through OpenGL's
// fixed-function pipeline, for a side-by-side figure with Mesa's llvmpipe. No display: EGL on the
// surfaceless platform, a 1024 x 768 framebuffer object. One thread with LP_NUM_THREADS=0:
//
//     LP_NUM_THREADS=0 build/bench/quillmark-gl-bench
//
// Each frame is Clear, one glDrawElements of the lit, indexed height field from client arrays and
// a one-pixel glReadPixels, which waits until the frame is drawn (as Present does on our side).
#include "bench/geometry_scene.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace qm::bench;

bool MakeContext() {
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) return false;
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  // EGL starts out bound to OpenGL ES, so desktop OpenGL has to be bound before eglCreateContext;
  // an ES context would lack the matrix stack and lighting calls that SetUp uses.
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
    return false;
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
  // With no surface bound the context has no default framebuffer to draw to, which is why a
  // framebuffer object is built and left bound below.
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return false;
  auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
  auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
  auto genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
  auto bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
  auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
  auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
  if (!genFramebuffers || !bindFramebuffer || !genRenderbuffers || !bindRenderbuffer || !storage || !attach)
    return false;
  GLuint framebuffer = 0, colour = 0;
  genFramebuffers(1, &framebuffer);
  bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  genRenderbuffers(1, &colour);
  bindRenderbuffer(GL_RENDERBUFFER, colour);
  // Colour is the only attachment; that is enough because SetUp turns the depth test off.
  storage(GL_RENDERBUFFER, GL_RGBA8, SceneWidth, SceneHeight);
  attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  return true;
}

// The scene's states: Direct3D's row-vector matrices load as OpenGL's column-vector ones; the
// projection takes z from [0, w] to [-w, w]; lights are given in world space.
void SetUp(const Mesh& mesh, bool crossingNear) {
  const Camera camera = MakeCamera(crossingNear);
  // For a row vector this gives z' = 2z - w and leaves w alone, so the near plane's z = 0 becomes
  // -w and the far plane's z = w stays w.
  const float depth[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
  float projection[16] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) projection[i * 4 + j] += camera.Projection[i * 4 + k] * depth[k * 4 + j];
  glViewport(0, 0, SceneWidth, SceneHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  // The view must be loaded before the lights: OpenGL transforms a light's position and spot
  // direction by the modelview matrix current at the call. That also means the lights have to be
  // set again for each camera.
  glLoadMatrixf(camera.View);
  glEnable(GL_LIGHTING);
  for (int i = 0; i < 3; ++i) {
    const SceneLight& l = Lights[i];
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
    glEnable(light);
    const GLfloat diffuse[4] = {l.Diffuse[0], l.Diffuse[1], l.Diffuse[2], 1};
    glLightfv(light, GL_DIFFUSE, diffuse);
    // A directional light's vector says where the light travels, while OpenGL wants the direction
    // towards the light with w = 0, hence the sign change: (0.3, -1, 0.2) becomes (-0.3, 1, -0.2,
    // 0).
    const GLfloat position[4] = {l.Type == 3 ? -l.Direction[0] : l.Position[0],
                                 l.Type == 3 ? -l.Direction[1] : l.Position[1],
                                 l.Type == 3 ? -l.Direction[2] : l.Position[2], l.Type == 3 ? 0.0f : 1.0f};
    glLightfv(light, GL_POSITION, position);
    glLightf(light, GL_CONSTANT_ATTENUATION, l.Attenuation[0]);
    glLightf(light, GL_LINEAR_ATTENUATION, l.Attenuation[1]);
    glLightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation[2]);
    if (l.Type == 2) {
      glLightfv(light, GL_SPOT_DIRECTION, l.Direction);
      // OpenGL's cutoff is half the cone, in degrees: 1.2 radians gives 0.6, or about 34.4
      // degrees. The other lights keep the default cutoff of 180, which means no cone.
      glLightf(light, GL_SPOT_CUTOFF, l.Cone * 0.5f * 57.29578f);
    }
  }
  const GLfloat ambient[4] = {32 / 255.0f, 32 / 255.0f, 32 / 255.0f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  // The tracked property is chosen before tracking is enabled, because the default also covers
  // ambient and enabling it would at once overwrite the ambient material with the current colour.
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0x10 / 255.0f, 0x20 / 255.0f, 0x40 / 255.0f, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // OpenGL keeps these pointers and reads through them at each draw, so the mesh must outlive the
  // frames and its vertex vector must not be resized.
  glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), &mesh.Vertices[0].x);
  glNormalPointer(GL_FLOAT, sizeof(MeshVertex), &mesh.Vertices[0].nx);
  // Direct3D's colours are B, G, R, A in memory.
  glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(MeshVertex), &mesh.Vertices[0].color);
}

// The median frame time over a few seconds, in milliseconds.
double MedianFrame(const Mesh& mesh) {
  auto frame = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.Indices.size()), GL_UNSIGNED_INT, mesh.Indices.data());
    GLubyte pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  };
  // Three untimed frames keep first-use costs out of the samples.
  for (int i = 0; i < 3; ++i) frame();
  std::vector<double> times;
  const auto start = std::chrono::steady_clock::now();
  // Both limits must be met: frames of 500 ms go on to the tenth sample, about 5 seconds, while
  // frames of 10 ms give about 200 samples in 2 seconds.
  while (times.size() < 10 || std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  // There are at least ten samples, so the index is valid; for an even count this is the upper of
  // the two middle values.
  return times[times.size() / 2];
}

}  // namespace

int main() {
  if (!MakeContext()) {
    std::fprintf(stderr, "quillmark-gl-bench: no OpenGL context on the surfaceless EGL platform\n");
    return 1;
  }
  std::printf("%s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  const Mesh mesh = HeightField();
  for (bool crossingNear : {false, true}) {
    SetUp(mesh, crossingNear);
    const double ms = MedianFrame(mesh);
    // Vertices per millisecond divided by 1000 is millions per second: 100,172 vertices in 10 ms
    // print as 10.02M/s. Each vertex counts once, however many triangles index it.
    std::printf("%-28s %8.2f ms   vertices/s=%.2fM/s\n", crossingNear ? "GL/Geometry/Clip" : "GL/Geometry/Transform+Light",
                ms, static_cast<double>(mesh.Vertices.size()) / ms / 1000.0);
  }
  return 0;
}
