// Tip unlocking, the last stage of every ending: two scans over the ten
// tips unlock up to two of them by the choices made during the week, each
// new tip is announced with its title typed into a blank line of the
// announcement, and the flags are then saved.
#include "game/Endings.hpp"
#include "game/SaveFile.hpp"

namespace {

// Whether tip `tip`'s condition on the week's choices holds.
bool tipConditionHolds(int32_t tip, const IdList& dc) {
    const auto day = [&](size_t d) { return d < dc.slots.size() ? dc.slots[d] : 0; };
    switch (tip) {
        case 0: return day(4) == Shelf && day(5) == Radio;
        case 1: return true;
        case 2: return day(5) != Radio;
        case 3: return dc.countOf(TrashCan) > 0;
        case 4: return dc.countOf(Backpack) > 0;
        case 5: return true;
        case 6: return dc.countOf(CdCase) > 0;
        case 7: return day(4) == Shelf;
        case 8: return dc.countOf(Doll) > 0;
        case 9: return dc.countOf(Mirror) > 0;
        default: return false;
    }
}

}  // namespace

s3d::String makeSpaces(int32_t n) { return n <= 0 ? s3d::String() : s3d::String(size_t(n), u' '); }

bool containsQuoteMark(const s3d::String& text) { return text.find(u"\n\u201E  ") != s3d::String::npos; }

int32_t findTipToUnlock(const IdList& tipFlags, const IdList& dayChoices) {
    for (int32_t tip = 0; tip < 10 && size_t(tip) < tipFlags.slots.size(); ++tip)
        if (tipFlags.slots[size_t(tip)] == 0 && tipConditionHolds(tip, dayChoices)) return tip;
    return -1;
}

void announceTip(Game& g, int32_t tip) {
    MainState& m = g.m;
    const s3d::String title = size_t(tip) < m.tipTitles.size() ? m.tipTitles[size_t(tip)] : s3d::String();
    const int32_t titleLength = int32_t(title.size());

    // The main text keeps a blank line where the title box types the title.
    m.textBox.clear();
    m.textBox.setText(u"Hinweis \n" + title + u"\nwurde freigeschaltet.");
    if (!title.empty()) {
        const size_t at = m.textBox.text.find(title);
        if (at != s3d::String::npos) m.textBox.text.replace(at, title.size(), makeSpaces(titleLength));
    }
    TypewriterBox tipTitleBox;
    tipTitleBox.setText(u"    \n" + title + u"\n             ");

    const int32_t n = m.textBox.speed * int32_t(m.textBox.text.size());
    int32_t j = n + 240;
    const s3d::Point c = s3d::windowCenter();

    s3d::frameStep();
    s3d::sleepMs(1000);
    while (s3d::frameStep()) {
        j -= 1;
        if (j < 1) break;
        if (j >= n + 180) continue;  // the first 60 frames show only the background
        if (j == n + 179) playSoundEffectVoice(u"seGetTips");
        const s3d::Rect r = tipTitleBox.region(m.textFont, c);
        m.textBox.update(m.textFont, s3d::Point{r.x, r.y}, m.textColor, false);
        tipTitleBox.update(m.textFont, c, m.tipTitleColor, true);
        if (tip == 2 && containsQuoteMark(tipTitleBox.visibleText()))
            m.accentFont.drawCentered(u"   \u266A" + makeSpaces(titleLength - 6), s3d::Vec2{double(c.x), double(c.y)},
                                      m.tipTitleColor);
        if (j < 60) fillScreen(m, 255 - 4 * j);
    }
    s3d::sleepMs(500);
}

void unlockTips(Game& g) {
    MainState& m = g.m;
    for (int32_t scan = 0; scan < 2; ++scan) {
        const int32_t tip = findTipToUnlock(m.tipFlags, g.dayChoices);
        if (tip < 0) continue;
        m.tipFlags.slots[size_t(tip)] = 1;
        announceTip(g, tip);
    }
    writeTipFlags(m.tipFlags);
}
