// The demo's picture against its reference frames (tests/capture/reference): each view of
// frames.txt captured again and its pixels compared byte for byte (the files themselves may differ
// with the PNG encoder's version). A mismatch leaves the new frame and a difference picture in the
// build folder, and the message says where.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/capture/capture_runner.h"
#include "tests/capture/png_reader.h"
#include "tools/capture/png_writer.h"

namespace {

using qm::testing::Capture;
using qm::testing::DecodedPng;
using qm::testing::FileBytes;

// Name serves twice: it labels the view in messages and is the stem of its picture files.
// Arguments stays one unsplit string for the capture tool's command line.
struct ReferenceFrame {
  std::string Name;
  std::string Arguments;
};

// A list that cannot be opened gives no frames and no error here; the size check in the test below
// turns that into a failure.
std::vector<ReferenceFrame> ReadFrameList() {
  std::vector<ReferenceFrame> frames;
  std::ifstream in(std::string(QM_REFERENCE_DATA) + "/frames.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    ReferenceFrame frame;
    // Extraction fails on a blank line, so Name[0] is read only when the name has at least one
    // character.
    if (!(fields >> frame.Name) || frame.Name[0] == '#') continue;
    // std::ws drops the gap after the name, and the rest of the line, inner spaces included,
    // becomes the arguments. A line holding only a name is kept with empty arguments.
    std::getline(fields >> std::ws, frame.Arguments);
    frames.push_back(frame);
  }
  return frames;
}

// Unchanged pixels dimmed to a quarter of the reference, changed ones magenta.
std::vector<uint32_t> DifferencePicture(const DecodedPng& reference, const DecodedPng& fresh, int* changed) {
  std::vector<uint32_t> picture(fresh.Pixels.size());
  *changed = 0;
  for (size_t i = 0; i < picture.size(); ++i) {
    if (i < reference.Pixels.size() && reference.Pixels[i] == fresh.Pixels[i]) {
      // The shift pushes each channel's low two bits into the channel below, and the mask clears
      // them: 0x00FF00 becomes 0x003FC0, then 0x003F00.
      picture[i] = (reference.Pixels[i] >> 2) & 0x3F3F3Fu;
    } else {
      picture[i] = 0xFF00FFu;
      ++*changed;
    }
  }
  return picture;
}

// What differs, in words, with the pictures written for a developer to look at.
std::string ExplainMismatch(const ReferenceFrame& frame, const std::string& referencePath,
                            const std::string& freshPath) {
  const std::string folder = std::string(QM_REFERENCE_OUT);
  std::filesystem::create_directories(folder);
  const std::string keptFrame = folder + "/" + frame.Name + ".png";
  const std::string differencePath = folder + "/" + frame.Name + "-difference.png";
  // The fresh frame sits in a temporary folder that goes when the process ends, so a copy is kept.
  // Without overwrite_existing, a copy left by an earlier failing run would make copy_file throw.
  std::filesystem::copy_file(freshPath, keptFrame, std::filesystem::copy_options::overwrite_existing);

  std::ostringstream text;
  text << "the capture of '" << frame.Name << "' (" << frame.Arguments << ") differs from " << referencePath
       << ".\n  new frame: " << keptFrame;
  // An exception from ReadPng becomes one more line of the message, so the path of the new frame
  // already written to the text is not lost.
  try {
    const DecodedPng reference = qm::testing::ReadPng(referencePath);
    const DecodedPng fresh = qm::testing::ReadPng(freshPath);
    if (reference.Width != fresh.Width || reference.Height != fresh.Height) {
      text << "\n  size " << fresh.Width << "x" << fresh.Height << " instead of " << reference.Width << "x"
           << reference.Height;
    } else {
      int changed = 0;
      const std::vector<uint32_t> picture = DifferencePicture(reference, fresh, &changed);
      std::string error;
      if (qm::capture::WritePng(differencePath, picture.data(), fresh.Width, fresh.Height, &error))
        text << "\n  difference (changed pixels magenta): " << differencePath;
      text << "\n  " << changed << " pixels changed";
    }
  } catch (const std::exception& e) {
    text << "\n  the reference cannot be read: " << e.what();
  }
  text << "\nIf the change is intended: tests/capture/reference/regenerate (see the README there).";
  return text.str();
}

TEST(ReferenceFrames, EveryViewIsByteForByteItsReference) {
  const std::vector<ReferenceFrame> frames = ReadFrameList();
  // An empty list would let the loop below pass without comparing anything.
  ASSERT_GE(frames.size(), 4u) << "frames.txt lists the default view and the D, X and C views";
  for (const ReferenceFrame& frame : frames) {
    const std::string referencePath = std::string(QM_REFERENCE_DATA) + "/" + frame.Name + ".png";
    const std::string freshPath = qm::testing::TempPath(frame.Name);
    ASSERT_EQ(Capture(frame.Arguments + " --output " + freshPath), 0) << frame.Name;
    // FileBytes returns an empty string for a file it cannot open, so a missing reference gets
    // this message instead of ReadPng's exception.
    ASSERT_FALSE(FileBytes(referencePath).empty()) << "no reference picture " << referencePath;
    const DecodedPng reference = qm::testing::ReadPng(referencePath);
    const DecodedPng fresh = qm::testing::ReadPng(freshPath);
    // The sizes are compared as well because equal pixel lists can have different shapes: 2x3 and
    // 3x2 both hold six. ADD_FAILURE lets the loop go on, so one run reports each view that
    // differs.
    if (fresh.Width != reference.Width || fresh.Height != reference.Height || fresh.Pixels != reference.Pixels)
      ADD_FAILURE() << ExplainMismatch(frame, referencePath, freshPath);
  }
}

}  // namespace
