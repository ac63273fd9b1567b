// The game's entry routine: start-up in its fixed order, the splash, and
// then the outer loop. Main ends by one of three roads: the archive did not
// open (A), a frame step failed between passes (B), or a scene left the
// program from inside a pass (C); the objects go in reverse order of making.
#include "game/MainState.hpp"
#include "game/SaveFile.hpp"

std::vector<s3d::String> makeTipTitles() {
    return {
        u"Imaginärer Freund",
        u"Männlicher Grundschulschüler fällt von Balkon einer Sozialwohnung.",
        u"\u201E    Arisas Zeit der Zufälligkeit \u2013 Sendung des 30. Dezember\u201C",
        u"Kinderarmut",
        u"Einige Kinder unterhalten sich",
        u"Vuzeruz ar ava Zurad \u2013 Gildenchat",
        u"Auszug aus Lyrics",
        u"Das Klopfen am Donnerstag",
        u"An meinen großen Bruder",
        u"Eine Geschichte über eine Mutter",
    };
}

void runOuterLoop(MainState& m);

void Main() {
    MainState m;
    m.windowScale = 3;
    s3d::setWindowTitle(u"Tolvane");
    s3d::setBackground(m.backgroundColor);
    m.frameThicknesses = {3, 1};
    m.assetArchive = s3d::FileArchive(m.archivePath);
    if (!m.assetArchive.isOpen()) {
        s3d::messageBox(u"Assets.s3a konnte nicht geladen werden.");
        return;  // road A
    }
    m.tipTitles = makeTipTitles();
    m.tipFlags = IdList();
    readTipFlags(m.tipFlags);

    m.titleMusic = VolumeSound(m.assetArchive, kTitleMusic.path, kTitleMusic.volume);
    m.titleMusic.loopWhole();
    m.roomMusic = VolumeSound(m.assetArchive, kRoomMusic.path, kRoomMusic.volume);
    m.roomMusic.loopWhole();
    m.badEndMusic = VolumeSound(m.assetArchive, kBadEndMusic.path, kBadEndMusic.volume);
    m.badEndMusic.loopWhole();
    m.endingMusic = VolumeSound(m.assetArchive, kEndingMusic.path, kEndingMusic.volume);
    m.endingMusic.loopWhole();
    m.tipsMusic = VolumeSound(m.assetArchive, kTipsMusic.path, kTipsMusic.volume);
    m.tipsMusic.loopWhole();
    m.creditsMusic = VolumeSound(m.assetArchive, kCreditsMusic.path, kCreditsMusic.volume);

    registerSoundEffects(m.archivePath);

    s3d::setWindowSize(240 * m.windowScale, 192 * m.windowScale);
    runSplash(m);
    if (!s3d::frameStep()) return;  // road B
    runOuterLoop(m);
}
