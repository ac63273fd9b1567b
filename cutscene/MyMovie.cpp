// Script stepping and drawing of the cut-scene player. Each picture is
// decoded from the archive when its line is reached and written into the
// one dynamic texture. A picture that cannot be read draws nothing in its
// place (the texture is cleared to transparent); one of another size than
// the first is scaled to the first picture's size.
#include "cutscene/MyMovie.hpp"

#include "text/Number.hpp"

namespace {
s3d::Texture transparentPixel() { return s3d::Texture(s3d::Image(1, 1, s3d::Color(255, 255, 255, 0))); }
}  // namespace

MyMovie::MyMovie(s3d::FileArchive& archive_, const s3d::String& folder_, const s3d::String& prefix_,
                 const s3d::String& extension_, s3d::Vec2 position_)
    : folder(folder_), position(position_), prefix(prefix_), extension(extension_), overlay(transparentPixel()),
      archive(archive_) {
    script.load(archive, folder + u"delay.txt");
}

bool MyMovie::folderMissing() { return !s3d::pathExists(folder); }

bool MyMovie::isFinished() { return script.cursor >= script.count && waitCounter >= delay; }

void MyMovie::pause() { paused = true; }

void MyMovie::resume() { paused = false; }

void MyMovie::update() {
    if (stopRequested && waitCounter >= delay - 1) {
        paused = true;
        stopRequested = false;
    }
    if (!paused && waitCounter < delay) waitCounter += 1;
    if (waitCounter >= delay && script.cursor < script.count) {
        waitCounter = 0;
        const s3d::String line = script.getLines(1);
        currentLine = line;
        const size_t p = line.find(u' ');
        if (p == 0) {
            delay = readInteger(line);
            if (delay < 1) delay = defaultDelay;
        } else if (p == s3d::String::npos) {
            delay = defaultDelay;
        } else {
            frameName = line.substr(0, p);
            const s3d::String rest = line.substr(p + 1);
            delay = readInteger(rest);
            if (delay < 1) {
                delay = defaultDelay;
                if (rest.compare(0, 4, u"stop") == 0) {
                    stopRequested = true;
                    const s3d::String next = script.peekLine();
                    if (!next.empty() && next[0] == u' ') {
                        delay = readInteger(script.getLines(1));
                        if (delay < 1) delay = defaultDelay;
                    }
                }
            }
            const s3d::Image picture(archive.load(folder + prefix + frameName + u"." + extension));
            if (frame.isEmpty()) {
                if (!picture.isEmpty()) frame.fill(picture);
            } else if (picture.isEmpty()) {
                frame.fill(s3d::Image(frame.width(), frame.height(), s3d::Color(0, 0, 0, 0)));
            } else if (picture.width() != frame.width() || picture.height() != frame.height()) {
                frame.fill(picture.scaled(frame.width(), frame.height()));
            } else {
                frame.fill(picture);
            }
        }
    }
    const s3d::Sampler saved = s3d::getSampler();
    if (pointSampling) s3d::setSampler(s3d::Sampler::Point);
    frame.scaled(scale, scale).drawAt(position);
    overlay.scaled(scale, scale).drawAt(position);
    s3d::setSampler(saved);
}
