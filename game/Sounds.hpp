// The game's two kinds of sound: the six music tracks, each a VolumeSound
// that remembers its base volume so it can be faded in over frames, and
// the ten named sound effects, registered with the kit and loaded from the
// archive by a preload callback.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>

// A music track and its base volume.
struct VolumeSound {
    s3d::Sound sound;      // the decoded music
    double volume = 0.0;   // base volume, never negative

    VolumeSound() = default;
    VolumeSound(s3d::FileArchive& archive, const s3d::String& path, double volume);
    bool fadeInPlay(int32_t n);  // plays from silence to `volume` over n frame steps (blocks n + 1 steps)
    void loopWhole();            // loops from 0 s to 0.01 s before the end
};

// The preload callback's captured state: where a sound effect comes from.
struct ArchivedSoundPreload {
    s3d::String archivePath;   // archive to open ("/1010")
    s3d::String filePath;      // file inside the archive
    bool loop = false;         // the kit's loop setting; always off here
    int32_t soundMode = 0;     // sample format 0: 16-bit stereo

    bool operator()(s3d::SoundAssetData& record) const;  // loads the sound into the record; true when not empty
};

s3d::SoundAssetData makeArchivedSoundData(const s3d::String& archivePath, const s3d::String& filePath, bool loop,
                                          const std::vector<s3d::String>& tags);

// Registers the ten named sound effects in their order and sets each one's volume.
void registerSoundEffects(const s3d::String& archivePath);

// Plays a named sound effect with a fade-in of 0 s.
void playSoundEffect(const s3d::String& name);
// Plays a named sound effect as an extra, overlapping voice at volume 0.3.
void playSoundEffectVoice(const s3d::String& name);

// Music file paths and base volumes, in the order of creation.
struct MusicTrack {
    const char16_t* path;
    double volume;
};
extern const MusicTrack kTitleMusic, kRoomMusic, kBadEndMusic, kEndingMusic, kTipsMusic, kCreditsMusic;
