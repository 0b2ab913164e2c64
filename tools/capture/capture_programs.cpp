#include "tools/capture/capture_programs.h"

#include "demo/my_d3d_app.h"
#include "samples/scene/scene_app.h"

namespace qm::capture {

namespace {

template <typename Application>
CD3DApplication* Create() {
  return new Application();
}

// A program on the framework joins the tool with one row here (and its library in CMakeLists.txt).
constexpr CaptureProgram Programs[] = {
    {"demo", Create<CMyD3DApplication>},
    {"scene", Create<CSceneApplication>},
};

}  // namespace

const CaptureProgram* FindCaptureProgram(const std::string& name) {
  for (const CaptureProgram& program : Programs) {
    if (name == program.Name) return &program;
  }
  return nullptr;
}

std::string CaptureProgramNames() {
  std::string names;
  for (const CaptureProgram& program : Programs) {
    if (!names.empty()) names += ", ";
    names += program.Name;
  }
  return names;
}

}  // namespace qm::capture
