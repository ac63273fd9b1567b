// The cut-scene player: a sequence of still pictures from the archive,
// timed in updates by the "delay.txt" script of its folder. A "stop" entry
// pauses the player on its picture so that the caller can run dialogue.
#pragma once

#include "kit/s3d.hpp"
#include "text/TextLines.hpp"

#include <cstdint>

struct MyMovie {
    s3d::String folder;            // cut-scene folder inside the archive, ending in "/"
    TextLines script;              // the lines of folder + "delay.txt"
    s3d::Vec2 position;            // window point the picture and overlay are centred on
    s3d::String prefix;            // first part of every picture's file name
    s3d::String extension;         // picture extension without the dot
    int32_t waitCounter = 0;       // updates since the current line was read
    int32_t delay = 0;             // updates the current line lasts
    int32_t defaultDelay = 1;      // delay for a line without a usable number
    s3d::String frameName;         // name part of the current picture
    double scale = 3.0;            // drawing scale of picture and overlay
    bool pointSampling = true;     // draw with point sampling
    s3d::DynamicTexture frame;     // the current picture
    bool paused = false;           // while set, waitCounter does not advance
    bool stopRequested = false;    // a "stop" line waits for its count to run out
    s3d::String currentLine;       // the script line last read
    s3d::Texture overlay;          // drawn over every picture
    s3d::FileArchive& archive;     // not owned; must outlive the player

    MyMovie(s3d::FileArchive& archive, const s3d::String& folder, const s3d::String& prefix,
            const s3d::String& extension, s3d::Vec2 position);
    virtual ~MyMovie() = default;
    virtual bool folderMissing();  // no file or folder at `folder` on the disk
    virtual bool isFinished();     // script read and the last count run out
    virtual void pause();
    virtual void resume();
    virtual void update();         // advances the script by one update and draws
};
