// Running the capture tool from a test: a temporary folder of this process's own for the
// pictures, the tool's exit code, and a file's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace qm::testing {

// A folder of this process's own, so runs side by side (a sanitized build beside the normal one)
// never read each other's pictures. The folder goes when the process ends.
struct OwnFolder {
  std::string Path;
  OwnFolder() {
    std::string pattern = ::testing::TempDir() + "quillmark_capture_XXXXXX";
    if (mkdtemp(pattern.data())) Path = pattern;
  }
  ~OwnFolder() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
};

inline const std::string& OutputFolder() {
  static const OwnFolder folder;
  static const std::string prefix = folder.Path.empty() ? ::testing::TempDir() : folder.Path + "/";
  return prefix;
}

inline std::string TempPath(const std::string& name) { return OutputFolder() + name + ".png"; }

// Runs the tool with the arguments (in the C locale unless the arguments' environment says
// otherwise); its exit code.
inline int Capture(const std::string& arguments, const std::string& environment = "LC_ALL=C") {
  const std::string command = "env " + environment + " " + std::string(QM_CAPTURE_TOOL) + " " + arguments +
                              " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qm::testing
