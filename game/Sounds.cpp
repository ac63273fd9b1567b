// Music tracks and sound effects: how they are made from the archive, the
// blocking fade-in, and the table of the ten named effects.
#include "game/Sounds.hpp"

#include <algorithm>

const MusicTrack kTitleMusic{u"GerAssets/sound/original/original/tsuki.mp3", 0.4};
const MusicTrack kRoomMusic{u"GerAssets/sound/original/original/oyasumi.mp3", 0.45};
const MusicTrack kBadEndMusic{u"GerAssets/sound/original/original/tolvane.mp3", 0.2};
const MusicTrack kEndingMusic{u"GerAssets/sound/original/original/kaze.wav", 0.35};
const MusicTrack kTipsMusic{u"GerAssets/sound/original/original/estate.mp3", 0.45};
const MusicTrack kCreditsMusic{u"GerAssets/sound/original/original/r.mp3", 0.45};

namespace {

// Every sound is made with the loop off, sample format 0 and a highest
// playback-rate ratio of 2.0; looping is set afterwards where wanted.
s3d::Sound makeSound(const s3d::ArchivedFileReader& reader, bool loop, int32_t soundMode) {
    return s3d::Sound(reader, loop, soundMode, 2.0);
}

// The name is the key an effect is registered under and later played by; the file is its path
// inside the archive.
struct EffectRow {
    const char16_t* name;
    const char16_t* file;
    double volume;
};

// A changed name must change at its callers too, such as "seChose" in the tips list. The size is
// fixed at ten: with fewer rows the rest would hold null pointers, and registerSoundEffects would
// still walk over them.
const EffectRow kEffects[10] = {
    {u"seDiary", u"GerAssets/sound/se_old_pack00/paper01.wav", 1.0},
    {u"seChoseMenu", u"GerAssets/sound/freeSound/game01/game01/button01b.mp3", 0.3},
    {u"seTrashcan", u"GerAssets/sound/se_old_pack00/puu40.wav", 0.4},
    {u"seShelf", u"GerAssets/sound/se_old_pack00/drag01.wav", 1.0},
    {u"seRadio", u"GerAssets/sound/se_old_pack00/crash14.wav", 0.2},
    {u"seRadio1", u"GerAssets/sound/original/SE/gatyan2.wav", 0.1},
    {u"seCloset", u"GerAssets/sound/original/SE/osiire.wav", 0.3},
    {u"seGetTips", u"GerAssets/sound/pocketsound/soundlogo38.mp3", 0.5},
    {u"seChose", u"GerAssets/sound/freeSound/game01/game01/button03b.mp3", 0.2},
    {u"seNeighbor", u"GerAssets/sound/pocketsound/cancel7.mp3", 0.7},
};

}  // namespace

// The body's `volume` is the member, already raised to 0 if the argument was negative, so the
// sound and the stored fade target agree.
VolumeSound::VolumeSound(s3d::FileArchive& archive, const s3d::String& path, double volume_)
    : sound(makeSound(archive.load(path), false, 0)), volume(std::max(volume_, 0.0)) {
    sound.setVolume(volume);
}

// The volume drops to 0 before play starts, so no full-volume frame is heard. The result is true
// on every path, also when frameStep ends the fade early. With n below 1 the loop is skipped and
// the sound stays at volume 0.
bool VolumeSound::fadeInPlay(int32_t n) {
    sound.setVolume(0.0);
    sound.play(0.0);
    if (!s3d::frameStep()) return true;
    for (int32_t k = 1; k <= n; ++k) {
        // For volume 0.45 and n = 10 the steps are 0.045, 0.09 and so on up to 0.45 at k = n.
        sound.setVolume(double(k) * volume / double(n));
        if (!s3d::frameStep()) return true;
    }
    return true;
}

void VolumeSound::loopWhole() {
    sound.setLoopRangeToEnd(0.0, 0.01);
}

// Opens the archive anew from the stored path, so the callback depends on no archive object
// staying alive.
bool ArchivedSoundPreload::operator()(s3d::SoundAssetData& record) const {
    s3d::FileArchive archive(archivePath);
    s3d::ArchivedFileReader reader = archive.load(filePath);
    record.sound = makeSound(reader, loop, soundMode);
    return !record.sound.isEmpty();
}

// Loads nothing itself: the strings are copied into the callback, which reads the file when it is
// run.
s3d::SoundAssetData makeArchivedSoundData(const s3d::String& archivePath, const s3d::String& filePath, bool loop,
                                          const std::vector<s3d::String>& tags) {
    s3d::SoundAssetData data;
    data.tags = tags;
    data.onPreload = ArchivedSoundPreload{archivePath, filePath, loop, 0};
    return data;
}

// Must run before any effect is played, because the play functions find effects by name alone.
void registerSoundEffects(const s3d::String& archivePath) {
    for (const EffectRow& row : kEffects) {
        {
            s3d::SoundAssetData data = makeArchivedSoundData(archivePath, row.file, false, {});
            s3d::SoundAsset::Register(row.name, data);
        }
        // Comes after Register, since the asset is looked up by the name just registered.
        s3d::SoundAsset(row.name).setVolume(row.volume);
    }
}

void playSoundEffect(const s3d::String& name) {
    s3d::SoundAsset(name).play(0.0);
}

void playSoundEffectVoice(const s3d::String& name) {
    s3d::SoundAsset(name).playMulti(0.3, 1.0);
}
