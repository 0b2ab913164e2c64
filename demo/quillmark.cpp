// The program entry: one demo application, started, run until its window closes, destroyed.
// Every orderly end, a failed start-up included (its failure has already been shown to the user),
// leaves with exit code 0.
#include <windows.h>

#include <new>

#include "demo/my_d3d_app.h"

int main() {
  // Without memory for the application object there is no title and no window to report with:
  // the program ends as after any failed start-up.
  CMyD3DApplication* application = new (std::nothrow) CMyD3DApplication();
  if (!application) return 0;
  if (SUCCEEDED(application->Startup(GetModuleHandleA(nullptr)))) {
    application->Run();
    delete application;
  }
  // After a failed start-up the object is left to the end of the process: the failure may have
  // been reported from inside a half-built window, and nothing it holds outlives the process.
  return 0;
}
