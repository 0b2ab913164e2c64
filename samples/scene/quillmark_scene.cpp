// The program entry: one scene application, started, run until its window closes, destroyed.
// Every orderly end, a failed start-up included (its failure has been shown already), leaves
// with exit code 0.
#include <windows.h>

#include <new>

#include "samples/scene/scene_app.h"

int main() {
  CSceneApplication* application = new (std::nothrow) CSceneApplication();
  if (!application) return 0;
  if (SUCCEEDED(application->Startup(GetModuleHandleA(nullptr)))) {
    application->Run();
    delete application;
  }
  // After a failed start-up the object is left to the end of the process, as the demo does: the
  // failure may have been reported from inside a half-built window.
  return 0;
}
