"""The table of every sound file the game loads from its archive: where it
lies, which source renders it, whether it loops, and the length it must
have. The build (make_sounds.py) and the checker (check.py) both read it."""

from dataclasses import dataclass


@dataclass(frozen=True)
class SoundFile:
    name: str                 # short name, for logs and previews
    path: str                 # path inside the archive (and under the stage)
    source: str               # module that renders it: "music_<name>" or "effects"
    func: str = "render"      # function of that module that returns the samples
    loop: bool = False        # loops from 0 s to 0.01 s before its end
    length_range: tuple = (0.05, 3.0)   # allowed length, seconds
    kbps: int = 112           # MP3 bit rate, kbit/s


MUSIC = "GerAssets/sound/original/original/"

TABLE = [
    # the six music tracks
    SoundFile("tsuki", MUSIC + "tsuki.mp3", "music_tsuki", loop=True, length_range=(30, 90)),
    SoundFile("oyasumi", MUSIC + "oyasumi.mp3", "music_oyasumi", loop=True, length_range=(30, 90)),
    SoundFile("tolvane", MUSIC + "tolvane.mp3", "music_tolvane", loop=True, length_range=(30, 90)),
    SoundFile("kaze", MUSIC + "kaze.wav", "music_kaze", loop=True, length_range=(30, 90)),
    SoundFile("estate", MUSIC + "estate.mp3", "music_estate", loop=True, length_range=(30, 90)),
    SoundFile("r", MUSIC + "r.mp3", "music_r", length_range=(20, 30)),
    # the ten sound effects
    SoundFile("paper01", "GerAssets/sound/se_old_pack00/paper01.wav", "effects", "paper", length_range=(0.3, 1.5)),
    SoundFile("button01b", "GerAssets/sound/freeSound/game01/game01/button01b.mp3", "effects", "button_menu",
              length_range=(0.05, 0.6), kbps=128),
    SoundFile("puu40", "GerAssets/sound/se_old_pack00/puu40.wav", "effects", "trash_can", length_range=(0.3, 1.5)),
    SoundFile("drag01", "GerAssets/sound/se_old_pack00/drag01.wav", "effects", "shelf_drag", length_range=(0.8, 1.3)),
    SoundFile("crash14", "GerAssets/sound/se_old_pack00/crash14.wav", "effects", "radio_crash", length_range=(0.4, 2.0)),
    SoundFile("gatyan2", "GerAssets/sound/original/SE/gatyan2.wav", "effects", "radio_clunk", length_range=(0.1, 1.0)),
    SoundFile("osiire", "GerAssets/sound/original/SE/osiire.wav", "effects", "closet_slide", length_range=(0.6, 1.6)),
    SoundFile("soundlogo38", "GerAssets/sound/pocketsound/soundlogo38.mp3", "effects", "tip_chime",
              length_range=(0.5, 2.5), kbps=128),
    SoundFile("button03b", "GerAssets/sound/freeSound/game01/game01/button03b.mp3", "effects", "button_tip",
              length_range=(0.05, 0.6), kbps=128),
    SoundFile("cancel7", "GerAssets/sound/pocketsound/cancel7.mp3", "effects", "neighbour", length_range=(0.8, 3.0),
              kbps=128),
]
