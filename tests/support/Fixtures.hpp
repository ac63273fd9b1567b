// Small helpers for tests: fixture archives written with the project's own
// archive packer, a scratch folder per test, and counts of drawn text's
// coverage.
#pragma once

#include "kit/s3d.hpp"

#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// A fresh empty folder under the system's temp folder, unique per call; removed
// when the test program ends unless TOLVANE_KEEP_SCRATCH is set.
std::string scratchDir(const std::string& tag);

// Writes an archive of (path, content) entries to a file and returns the file's path.
std::string writeArchive(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& tag);

// Opens such an archive as a FileArchive.
s3d::FileArchive openArchive(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& tag);

// The bytes of a PNG of one colour.
std::string pngBytes(int w, int h, s3d::Color c);

// The bytes of a 16-bit stereo 44.1 kHz WAV of a quiet tone, `seconds` long.
std::string wavBytes(double seconds);

// The game's archive paths of the six music tracks and ten sound effects.
std::vector<std::string> soundPaths();

// The text drawn in opaque white at (2, 2) into a clear 400 x 40 image: how
// many pixels are fully covered (first) and how many partly (second).
std::pair<int, int> coverageCounts(const s3d::Font& font, const s3d::String& text);

// Reads a whole file from disk ("" when missing).
std::string readFile(const std::string& path);

}  // namespace fixtures
