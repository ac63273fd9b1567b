// The line buffer through which the game reads the archive's text files:
// up to 1000 lines and a read cursor. Files end at a line starting
// "tag:fin"; empty lines separate paragraphs, which are read n lines at a time.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>
#include <vector>

struct TextLines {
    std::vector<s3d::String> lines = std::vector<s3d::String>(1000);  // line slots, sized once
    int32_t capacity = 1000;   // number of slots
    int32_t cursor = 0;        // index of the next line a reader takes
    int32_t count = 0;         // number of lines loaded

    TextLines() = default;
    TextLines(const TextLines& other) = default;
    TextLines& operator=(const TextLines& other) = default;

    bool load(s3d::FileArchive& archive, const s3d::String& path);  // appends one ".txt" file
    s3d::String getLines(int32_t n);   // next paragraph, at most n lines joined by "\n"
    s3d::String peekLine();            // what getLines(1) would return, cursor kept
    s3d::String joinAll() const;       // every loaded line followed by "\n"
    s3d::String getPart(int32_t k);    // one of k pages of whole paragraphs
};
