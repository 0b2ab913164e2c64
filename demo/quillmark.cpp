// The program entry: one demo application, started, run until its window closes, destroyed.
// Every orderly end, a failed start-up included (its failure has already been shown to the user),
// leaves with exit code 0.
#include <windows.h>

#include "demo/my_d3d_app.h"

int main() {
  CMyD3DApplication* application = new CMyD3DApplication();
  if (SUCCEEDED(application->Startup(GetModuleHandleA(nullptr)))) {
    application->Run();
    delete application;
  }
  // After a failed start-up the object is left to the end of the process: the failure may have
  // been reported from inside a half-built window, and nothing it holds outlives the process.
  return 0;
}
