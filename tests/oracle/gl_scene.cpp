// The mapping from Direct3D's conventions to OpenGL's:
// - Matrices: Direct3D's row-vector matrices loaded as they are are OpenGL's column-vector
//   matrices, so the modelview is World . View and the projection Projection . C . T in
//   Direct3D's order, C taking z from [0, w] to OpenGL's [-w, w] (z' = 2z - w), so that both
//   clip at the same near and far planes, and T moving the picture by half a pixel right and
//   down, because Direct3D's pixel centres lie on integers and OpenGL's on halves.
// - The viewport's y runs up from the bottom in OpenGL; rows are read back top first.
// - Lights and clip planes are given while the modelview is the view matrix, so that they are in
//   world space as in Direct3D. A directional light's position is the negated direction.
// - Culling: both name the winding as it looks on the screen; OpenGL's back faces (with
//   counter-clockwise front faces) are the ones Direct3D calls clockwise.
#include "gl_scene.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qm::oracle {

// Everything one renderer owns: the EGL display and context, the framebuffer object that takes the
// place of a window, the texture, and the entry points that have to be looked up at run time.
// Create fills it, and ~GlRenderer releases the handles.
struct GlRenderer::Context {
  EGLDisplay Display = EGL_NO_DISPLAY;
  EGLContext Gl = EGL_NO_CONTEXT;
  GLuint Framebuffer = 0, Colour = 0, Texture = 0;
  // Size of the current colour storage. It starts at 0 by 0, so the first Resize to a real picture
  // size allocates.
  int Width = 0, Height = 0;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLPROVOKINGVERTEXPROC ProvokingVertex = nullptr;

  // Keeps the framebuffer while the size stays the same and rebuilds it otherwise. The early
  // return binds nothing, so callers bind Framebuffer themselves afterwards. Only a colour buffer
  // is attached, which is enough because the pictures are drawn without a depth test.
  void Resize(int width, int height) {
    if (width == Width && height == Height) return;
    if (Framebuffer) {
      DeleteFramebuffers(1, &Framebuffer);
      DeleteRenderbuffers(1, &Colour);
    }
    GenFramebuffers(1, &Framebuffer);
    BindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
    GenRenderbuffers(1, &Colour);
    BindRenderbuffer(GL_RENDERBUFFER, Colour);
    RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Colour);
    Width = width;
    Height = height;
  }
};

// Makes a context and leaves it current on the calling thread; the drawing methods and the
// destructor do not make it current again, so they rely on that. A failure at any step gives null.
// The order matters: the display must be initialised before a context is created, and the texture
// calls need that context current.
std::unique_ptr<GlRenderer> GlRenderer::Create() {
  auto getDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) return nullptr;
  auto c = std::make_unique<Context>();
  c->Display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (c->Display == EGL_NO_DISPLAY || !eglInitialize(c->Display, &major, &minor)) return nullptr;
  if (!eglBindAPI(EGL_OPENGL_API)) return nullptr;
  // No attributes are passed, so no core profile is asked for, and the fixed-function calls used
  // below stay available.
  c->Gl = eglCreateContext(c->Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
  // Current without any surface: there is no default framebuffer to draw to, so every picture goes
  // to the framebuffer object made in Resize.
  if (c->Gl == EGL_NO_CONTEXT || !eglMakeCurrent(c->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, c->Gl))
    return nullptr;
  auto load = [](const char* name) { return eglGetProcAddress(name); };
  c->GenFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(load("glGenFramebuffers"));
  c->BindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(load("glBindFramebuffer"));
  c->GenRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(load("glGenRenderbuffers"));
  c->BindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(load("glBindRenderbuffer"));
  c->RenderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(load("glRenderbufferStorage"));
  c->FramebufferRenderbuffer =
      reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(load("glFramebufferRenderbuffer"));
  c->DeleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(load("glDeleteFramebuffers"));
  c->DeleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(load("glDeleteRenderbuffers"));
  c->ProvokingVertex = reinterpret_cast<PFNGLPROVOKINGVERTEXPROC>(load("glProvokingVertex"));
  if (!c->GenFramebuffers || !c->BindFramebuffer || !c->GenRenderbuffers || !c->BindRenderbuffer ||
      !c->RenderbufferStorage || !c->FramebufferRenderbuffer || !c->DeleteFramebuffers ||
      !c->DeleteRenderbuffers || !c->ProvokingVertex)
    return nullptr;
  std::vector<uint8_t> texels;
  for (int y = 0; y < TextureSize; ++y)
    for (int x = 0; x < TextureSize; ++x) {
      const DWORD t = TextureTexel(x, y);
      // GL_RGBA with GL_UNSIGNED_BYTE reads bytes in memory order, so the packed texel is taken
      // apart as red, green, blue, alpha. For example 0x80FF4020 becomes FF, 40, 20, 80.
      const uint8_t rgba[4] = {static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t),
                               static_cast<uint8_t>(t >> 24)};
      texels.insert(texels.end(), rgba, rgba + 4);
    }
  glGenTextures(1, &c->Texture);
  glBindTexture(GL_TEXTURE_2D, c->Texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TextureSize, TextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // Only level 0 is loaded. OpenGL's default minifying filter wants mipmaps, and with it the
  // texture would be incomplete and have no effect.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // The constructor is private, so std::make_unique cannot call it; this static member can.
  std::unique_ptr<GlRenderer> renderer(new GlRenderer);
  renderer->Gl = std::move(c);
  return renderer;
}

// The texture and framebuffer names belong to the context, so they are deleted while it is still
// current; then it is released, destroyed, and the display closed. Framebuffer is still 0 if
// nothing was ever drawn.
GlRenderer::~GlRenderer() {
  if (!Gl) return;
  if (Gl->Texture) glDeleteTextures(1, &Gl->Texture);
  if (Gl->Framebuffer) {
    Gl->DeleteFramebuffers(1, &Gl->Framebuffer);
    Gl->DeleteRenderbuffers(1, &Gl->Colour);
  }
  eglMakeCurrent(Gl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(Gl->Display, Gl->Gl);
  eglTerminate(Gl->Display);
}

namespace {

// With row vectors the result applies a first and then b. The sum is built in a local matrix, so
// out may be one of the inputs, as in the calls that extend projection in place.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  *out = r;
}

void SetColour(GLenum light, GLenum what, const D3DCOLORVALUE& c) {
  const GLfloat v[4] = {c.r, c.g, c.b, c.a};
  glLightfv(light, what, v);
}

}  // namespace

// Per-vertex lighting, read back in feedback mode. Here camera space is mirrored in z on its way
// to OpenGL's eye space (modelview World . View . F, projection F . Projection . C, lights under
// View . F), so that the viewer OpenGL puts at infinity on its +z axis is Direct3D's at (0, 0, -1)
// of camera space; every dot product of the lighting equation is unchanged by the mirror.
std::vector<int64_t> GlRenderer::Light(const Scene& s) {
  Gl->Resize(s.Width, s.Height);
  // Needed even though only feedback is read: without a surface this is the only framebuffer there
  // is to draw to.
  Gl->BindFramebuffer(GL_FRAMEBUFFER, Gl->Framebuffer);
  glViewport(0, 0, s.Width, s.Height);
  glDisable(GL_TEXTURE_2D);
  // Draw may have left texture generation enabled, and this state lives on in the context between
  // calls.
  for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) glDisable(gen);
  // The mirror stands at the end of the modelview and again at the start of the projection, so the
  // two cancel and points are clipped where Direct3D clips them. Draw's half-pixel shift is left
  // out because only colours are read here, not positions.
  D3DMATRIX mirror{}, depth{}, viewMirrored, projection, modelview;
  mirror._11 = mirror._22 = mirror._44 = 1;
  mirror._33 = -1;
  depth._11 = depth._22 = depth._44 = 1;
  // For a row vector this gives z' = 2z - w. With w = 4, z = 0 goes to -4, z = 2 to 0 and z = 4 to
  // 4, which is OpenGL's whole depth range.
  depth._33 = 2;
  depth._43 = -1;
  Multiply(mirror, s.Projection, &projection);
  Multiply(projection, depth, &projection);
  Multiply(s.View, mirror, &viewMirrored);
  Multiply(s.World, viewMirrored, &modelview);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&projection.m[0][0]);
  glMatrixMode(GL_MODELVIEW);
  // OpenGL transforms a light's position and spot direction by the modelview that is current when
  // they are set. The view alone must therefore be loaded here, and the world matrix joins it only
  // after the lights are done.
  glLoadMatrixf(&viewMirrored.m[0][0]);
  // Switches off lights left by an earlier scene. Eight is the number every OpenGL implementation
  // offers, so a scene with more lights may not be drawable.
  for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
  for (size_t i = 0; i < s.Lights.size(); ++i) {
    const D3DLIGHT8& l = s.Lights[i];
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
    glEnable(light);
    SetColour(light, GL_DIFFUSE, l.Diffuse);
    SetColour(light, GL_AMBIENT, l.Ambient);
    SetColour(light, GL_SPECULAR, l.Specular);
    const bool directional = l.Type == D3DLIGHT_DIRECTIONAL;
    // The fourth component tells the kinds apart: 0 puts the light infinitely far away in the
    // given direction, 1 makes it a point in space.
    const GLfloat position[4] = {directional ? -l.Direction.x : l.Position.x, directional ? -l.Direction.y : l.Position.y,
                                 directional ? -l.Direction.z : l.Position.z, directional ? 0.0f : 1.0f};
    glLightfv(light, GL_POSITION, position);
    glLightf(light, GL_CONSTANT_ATTENUATION, directional ? 1 : l.Attenuation0);
    glLightf(light, GL_LINEAR_ATTENUATION, directional ? 0 : l.Attenuation1);
    glLightf(light, GL_QUADRATIC_ATTENUATION, directional ? 0 : l.Attenuation2);
    const GLfloat direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    // Phi is the full cone angle in radians, while OpenGL wants half the angle in degrees: a Phi
    // of 1.5708 gives 0.7854 * 57.2958, or 45 degrees. The special value 180 means no cone at all.
    // Exponent 0 keeps the light even across the cone, so it ends in a hard edge.
    glLightf(light, GL_SPOT_CUTOFF, l.Type == D3DLIGHT_SPOT ? l.Phi * 0.5f * 57.29577951f : 180.0f);
    glLightf(light, GL_SPOT_EXPONENT, 0);
  }
  // User planes are left out here, so a point can be lost only to the view volume.
  for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
  glLoadMatrixf(&modelview.m[0][0]);
  glEnable(GL_LIGHTING);
  // Red comes from bits 16 to 23, green from 8 to 15, blue from 0 to 7: 0x00FF8000 gives 1, 0.502
  // and 0.
  const GLfloat ambient[4] = {static_cast<float>((s.Ambient >> 16) & 0xFF) / 255.0f,
                              static_cast<float>((s.Ambient >> 8) & 0xFF) / 255.0f,
                              static_cast<float>(s.Ambient & 0xFF) / 255.0f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, s.LocalViewer ? GL_TRUE : GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  // Specular is added into the one vertex colour, so the colour that feedback returns already
  // holds the sum.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
  const D3DMATERIAL8& m = s.Material;
  const GLfloat diffuse[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
  const GLfloat matAmbient[4] = {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a};
  const GLfloat emissive[4] = {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a};
  const GLfloat specular[4] = {m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a};
  // While colour tracking is on, glMaterialfv cannot change the tracked property. An earlier scene
  // may have left it on, so it goes off before the material is set.
  glDisable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, matAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.Power);
  if (s.DiffuseFromVertex) {
    // The mode is chosen before enabling. The other way round, the current colour would at once be
    // copied into whatever the previous mode tracks, by default the ambient colour too.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  }
  // Normals pass through the modelview, so a scaling world matrix changes their length and with it
  // the brightness; GL_NORMALIZE restores unit length after the transform.
  if (s.NormalizeNormals) glEnable(GL_NORMALIZE);
  else glDisable(GL_NORMALIZE);

  // Each vertex a point, tagged with its number; a point outside the view volume leaves its
  // tag alone in the buffer.
  std::vector<GLfloat> feedback(s.Vertices.size() * 10 + 16);
  // A vertex writes at most 10 values: 2 for its tag (token and number) and 8 for its point
  // (token, x, y, z, r, g, b, a). Three vertices need up to 30 of the 46 allocated. The buffer has
  // to be given before feedback mode is entered.
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D_COLOR, feedback.data());
  glRenderMode(GL_FEEDBACK);
  for (size_t i = 0; i < s.Vertices.size(); ++i) {
    const SceneVertex& v = s.Vertices[i];
    // glPassThrough is not allowed between glBegin and glEnd, which is why each point has a pair
    // of its own.
    glPassThrough(static_cast<GLfloat>(i));
    glBegin(GL_POINTS);
    glColor4ub(static_cast<GLubyte>(v.color >> 16), static_cast<GLubyte>(v.color >> 8),
               static_cast<GLubyte>(v.color), static_cast<GLubyte>(v.color >> 24));
    glNormal3f(v.nx, v.ny, v.nz);
    glVertex3f(v.x, v.y, v.z);
    glEnd();
  }
  // Leaving feedback mode returns the number of values written, or a negative number if the buffer
  // overflowed. In that case the loop below does not run and every vertex stays at -1.
  const GLint values = glRenderMode(GL_RENDER);
  // 64 bits wide so that -1 cannot be confused with a colour: even 0xFFFFFFFF stays positive.
  std::vector<int64_t> colours(s.Vertices.size(), -1);
  int64_t current = -1;
  for (GLint k = 0; k < values;) {
    const GLint token = static_cast<GLint>(feedback[static_cast<size_t>(k)]);
    if (token == GL_PASS_THROUGH_TOKEN) {
      current = static_cast<int64_t>(feedback[static_cast<size_t>(k) + 1]);
      k += 2;
    } else if (token == GL_POINT_TOKEN) {
      // Skips the token and x, y, z to reach r, g, b, a.
      const GLfloat* c = &feedback[static_cast<size_t>(k) + 4];
      // Clamps before scaling, then rounds to the nearest level with halves going up: 0.5 gives
      // 127.5 and so 128, and 1.3 gives 255.
      auto byte = [](GLfloat x) { return static_cast<int64_t>(std::lround(std::fmin(std::fmax(x, 0.0f), 1.0f) * 255)); };
      if (current >= 0 && current < static_cast<int64_t>(colours.size()))
        colours[static_cast<size_t>(current)] = byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
      k += 8;
    } else {
      break;  // nothing else is drawn
    }
  }
  glDisable(GL_LIGHTING);
  return colours;
}

// Sets the state of a scene, draws its triangles in one batch and reads the picture back. The
// modelview is loaded up to three times because OpenGL applies it at the moment of each call: the
// view for lights and planes, the identity for eye planes, and world with view for the vertices.
// Since state outlives a call, each switch that matters is set both ways.
std::vector<uint32_t> GlRenderer::Draw(const Scene& s) {
  Gl->Resize(s.Width, s.Height);
  Gl->BindFramebuffer(GL_FRAMEBUFFER, Gl->Framebuffer);
  // glClear obeys the scissor, and an earlier Draw leaves it on at its own viewport; without this
  // line only that rectangle would be cleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const D3DVIEWPORT8& vp = s.Viewport;
  // The viewport's lower edge, counted from the bottom of the picture. In a picture 40 high, Y = 5
  // and Height = 20 give 40 - 25 = 15.
  const GLint bottom = s.Height - static_cast<GLint>(vp.Y + vp.Height);
  glViewport(static_cast<GLint>(vp.X), bottom, static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
  glScissor(static_cast<GLint>(vp.X), bottom, static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
  glEnable(GL_SCISSOR_TEST);
  glDepthRange(vp.MinZ, vp.MaxZ);
  glDisable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);

  D3DMATRIX depth{}, shift{}, projection;
  depth._11 = depth._22 = depth._44 = 1;
  depth._33 = 2;
  depth._43 = -1;
  shift._11 = shift._22 = shift._33 = shift._44 = 1;
  // The viewport spans 2 units of normalised coordinates, so half a pixel is 1 / Width: for 64
  // pixels, 1/64 * 32 = 0.5. Standing in the fourth row, the term is multiplied by w and so
  // survives the perspective divide unchanged. The y term is negative because OpenGL's y points
  // up.
  shift._41 = 1.0f / static_cast<float>(vp.Width);
  shift._42 = -1.0f / static_cast<float>(vp.Height);
  Multiply(s.Projection, depth, &projection);
  Multiply(projection, shift, &projection);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&projection.m[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&s.View.m[0][0]);

  // Lights and planes in world space.
  for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
  for (size_t i = 0; i < s.Lights.size(); ++i) {
    const D3DLIGHT8& l = s.Lights[i];
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
    glEnable(light);
    SetColour(light, GL_DIFFUSE, l.Diffuse);
    SetColour(light, GL_AMBIENT, l.Ambient);
    // This picture has no specular part, here or in the material; Light covers specular.
    SetColour(light, GL_SPECULAR, {0, 0, 0, 0});
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      const GLfloat position[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0};
      glLightfv(light, GL_POSITION, position);
      glLightf(light, GL_CONSTANT_ATTENUATION, 1);
      glLightf(light, GL_LINEAR_ATTENUATION, 0);
      glLightf(light, GL_QUADRATIC_ATTENUATION, 0);
    } else {
      const GLfloat position[4] = {l.Position.x, l.Position.y, l.Position.z, 1};
      glLightfv(light, GL_POSITION, position);
      glLightf(light, GL_CONSTANT_ATTENUATION, l.Attenuation0);
      glLightf(light, GL_LINEAR_ATTENUATION, l.Attenuation1);
      glLightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
    }
    if (l.Type == D3DLIGHT_SPOT) {
      const GLfloat direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
      glLightfv(light, GL_SPOT_DIRECTION, direction);
      glLightf(light, GL_SPOT_CUTOFF, l.Phi * 0.5f * 57.29577951f);
      glLightf(light, GL_SPOT_EXPONENT, 0);
    } else {
      glLightf(light, GL_SPOT_CUTOFF, 180);
    }
  }
  for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
  for (size_t i = 0; i < s.Planes.size(); ++i) {
    const GLdouble plane[4] = {s.Planes[i][0], s.Planes[i][1], s.Planes[i][2], s.Planes[i][3]};
    glClipPlane(GL_CLIP_PLANE0 + static_cast<GLenum>(i), plane);
    glEnable(GL_CLIP_PLANE0 + static_cast<GLenum>(i));
  }
  // Texture coordinates. Eye planes are given under an identity modelview: camera space itself.
  // Direct3D ignores the fourth component of a non-projected transform's output, so the fourth
  // column of the texture matrix becomes what keeps OpenGL's q at 1.
  const GLenum coordinates[3] = {GL_S, GL_T, GL_R};
  const GLenum generators[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
  for (GLenum gen : generators) glDisable(gen);
  if (s.Textured) {
    glEnable(GL_TEXTURE_2D);
    if (s.TexGeneration != 0) {
      glLoadIdentity();
      for (int k = 0; k < 3; ++k) {
        // TexGeneration is the index, so it must lie in 1 to 3 here; entry 0 only fills the place
        // of the case that the enclosing test excludes.
        const GLint modes[4] = {0, GL_NORMAL_MAP, GL_EYE_LINEAR, GL_REFLECTION_MAP};
        glTexGeni(coordinates[k], GL_TEXTURE_GEN_MODE, modes[s.TexGeneration]);
        // Plane k picks out one axis, so in GL_EYE_LINEAR mode s, t and r become camera-space x, y
        // and z. The other modes do not use the plane.
        const GLfloat plane[4] = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f, 0.0f};
        glTexGenfv(coordinates[k], GL_EYE_PLANE, plane);
        glEnable(generators[k]);
      }
    }
    D3DMATRIX texture{};
    texture._11 = texture._22 = texture._33 = texture._44 = 1;
    if (s.TexTransformed) {
      texture = s.TexMatrix;
      for (int i = 0; i < 4; ++i) texture.m[i][3] = 0;
      // The row with the 1 is the input component known to be 1. Generated coordinates arrive as
      // (s, t, r, 1), so it is row 3; a vertex's own set arrives as (u, v, 1, 0), so it is row 2.
      // The wrong row would divide the coordinates by something else.
      texture.m[s.TexGeneration != 0 ? 3 : 2][3] = 1;
    }
    // Loaded even for an untransformed texture, as the identity, so that an earlier scene's matrix
    // does not stay in effect.
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(&texture.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  // A vertex's set goes in as (u, v, 1, 0) for a texture matrix (Direct3D's extension of a 2D
  // set), as (u, v, 0, 1) otherwise.
  const bool setThroughMatrix = s.Textured && s.TexTransformed && s.TexGeneration == 0;

  D3DMATRIX modelview;
  Multiply(s.World, s.View, &modelview);
  glLoadMatrixf(&modelview.m[0][0]);

  if (s.Lighting) {
    glEnable(GL_LIGHTING);
    const GLfloat ambient[4] = {static_cast<float>((s.Ambient >> 16) & 0xFF) / 255.0f,
                                static_cast<float>((s.Ambient >> 8) & 0xFF) / 255.0f,
                                static_cast<float>(s.Ambient & 0xFF) / 255.0f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // The viewer's place only enters the specular term, which is zero here, so this choice does
    // not change the picture.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const D3DMATERIAL8& m = s.Material;
    const GLfloat diffuse[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
    const GLfloat matAmbient[4] = {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a};
    const GLfloat emissive[4] = {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a};
    const GLfloat none[4] = {0, 0, 0, 1};
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, matAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    if (s.DiffuseFromVertex) {
      glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      glEnable(GL_COLOR_MATERIAL);
    }
  } else {
    glDisable(GL_LIGHTING);
  }
  if (s.NormalizeNormals) glEnable(GL_NORMALIZE);
  else glDisable(GL_NORMALIZE);
  if (s.CullMode == D3DCULL_NONE) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(s.CullMode == D3DCULL_CW ? GL_BACK : GL_FRONT);
  }

  // Flat shading takes OpenGL's first vertex when asked to; each triangle is turned (keeping its
  // winding) so that Direct3D's flat vertex comes first.
  glShadeModel(s.Flat ? GL_FLAT : GL_SMOOTH);
  // OpenGL takes a flat triangle's colour from its last vertex by default.
  if (Gl->ProvokingVertex) Gl->ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  std::vector<uint32_t> triangles = SceneTriangles(s);
  // Only a flat vertex at place 1 needs a turn: (a, b, c) becomes (b, c, a). A cyclic turn keeps
  // the winding, so culling is unaffected, whereas swapping two vertices would reverse it.
  if (s.Flat)
    for (size_t t = 0; t * 3 < triangles.size(); ++t)
      if (FlatVertexOf(s, t) == 1) std::rotate(triangles.begin() + 3 * t, triangles.begin() + 3 * t + 1, triangles.begin() + 3 * t + 3);
  // Triangles with two vertices at one place draw nothing on either side; they are left out,
  // because after one of them Mesa's immediate mode was seen to drop the triangles before it.
  auto same = [&](uint32_t a, uint32_t b) {
    const SceneVertex &p = s.Vertices[a], &q = s.Vertices[b];
    return p.x == q.x && p.y == q.y && p.z == q.z;
  };
  std::vector<uint32_t> drawn;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (same(a, b) || same(b, c) || same(a, c)) continue;
    drawn.insert(drawn.end(), {a, b, c});
  }
  glBegin(GL_TRIANGLES);
  for (uint32_t k : drawn) {
    const SceneVertex& v = s.Vertices[k];
    // glVertex3f sends the vertex with whatever colour, normal and texture coordinates are
    // current, so those come first.
    glColor4ub(static_cast<GLubyte>(v.color >> 16), static_cast<GLubyte>(v.color >> 8),
               static_cast<GLubyte>(v.color), static_cast<GLubyte>(v.color >> 24));
    glNormal3f(v.nx, v.ny, v.nz);
    glTexCoord4f(v.u, v.v, setThroughMatrix ? 1.0f : 0.0f, setThroughMatrix ? 0.0f : 1.0f);
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();

  std::vector<uint8_t> rgba(static_cast<size_t>(s.Width) * s.Height * 4);
  // Rows are packed without padding, to match the index computed below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.Width, s.Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint32_t> pixels(static_cast<size_t>(s.Width) * s.Height);
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x) {
      // OpenGL's row 0 is the lowest one: with Height 40, the top row y = 0 is read from row 39.
      const uint8_t* p = &rgba[(static_cast<size_t>(s.Height - 1 - y) * s.Width + x) * 4];
      // Alpha is dropped: bytes 12, 34, 56 in hexadecimal give 0x00123456.
      pixels[static_cast<size_t>(y) * s.Width + x] = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }
  return pixels;
}

std::vector<uint32_t> GlRenderer::DrawLines(const std::vector<float>& ends, int width, int height) {
  Gl->Resize(width, height);
  Gl->BindFramebuffer(GL_FRAMEBUFFER, Gl->Framebuffer);
  // Saves the state changed below, so that a line picture leaves Draw's and Light's settings as
  // they were. Matrix contents are not part of it, hence the separate glPushMatrix calls.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_FOG);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
  glLineWidth(1.0f);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glViewport(0, 0, width, height);
  // Window x = x + 1/2 and window y = height - 1/2 - y: OpenGL's pixel centres sit on halves.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Passing the larger y as the bottom turns the axis over. With height 40, the point (0, 0) lands
  // at window (0.5, 39.5), the centre of the top left pixel.
  glOrtho(-0.5, width - 0.5, height - 0.5, -0.5, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glColor4ub(255, 255, 255, 255);
  glBegin(GL_LINES);
  // Four floats make a line; an incomplete group at the end is ignored.
  for (size_t k = 0; k + 3 < ends.size(); k += 4) {
    glVertex2f(ends[k], ends[k + 1]);
    glVertex2f(ends[k + 2], ends[k + 3]);
  }
  glEnd();
  // Each matrix stack is popped under its own mode. glPopAttrib comes later and brings back the
  // caller's matrix mode.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glPopAttrib();
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
      pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }
  return pixels;
}

}  // namespace qm::oracle
