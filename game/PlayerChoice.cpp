// One frame of the player's choice: the offered objects glitter together
// every 180 frames, the object under the cursor is named in the text box,
// and a click records it as the day's choice. The room frame draws the
// rest of the screen and handles the Log button and calendar after this.
#include "effects/Effects.hpp"
#include "game/Game.hpp"

namespace {

// The furniture record of slot i when that slot offers an object, else null.
const RoomObject* offered(const Game& g, int32_t i) {
    const int32_t id = g.availableObjects.slots[size_t(i)];
    if (id <= 0 || size_t(id) >= g.furnitureTable.size()) return nullptr;
    const RoomObject& r = g.furnitureTable[size_t(id)];
    return r.visible ? &r : nullptr;
}

}  // namespace

void runPlayerChoice(Game& g) {
    if (g.dayIndex < 0 || g.dayIndex >= g.dayChoices.capacity) return;
    const int32_t slotsLooked = 7;

    if (g.frameCounter % 180 == 0) {
        for (int32_t i = 0; i < slotsLooked; ++i) {
            const RoomObject* r = offered(g, i);
            if (!r) continue;
            const s3d::Rect box = r->bounds(g.roomGrid);
            addEffGlitter(g.roomEffects, box.center(), s3d::Color(255, 255, 255, 255), g.m.windowScale / 3.0);
        }
    }

    for (int32_t i = 0; i < slotsLooked; ++i) {
        const RoomObject* r = offered(g, i);
        if (!r || !s3d::mouseOver(r->bounds(g.roomGrid))) continue;
        const int32_t id = g.availableObjects.slots[size_t(i)];
        TypewriterBox& box = g.m.textBox;
        box.clear();
        const s3d::String name = size_t(id) < g.objectNames.size() ? g.objectNames[size_t(id)] : s3d::String();
        box.setText(u"Soll ich " + name + u" wählen?");
        box.shown = box.speed * int32_t(box.text.size());
        if (s3d::mouseLeftClicked()) {
            box.clear();
            g.dayChoices.slots[size_t(g.dayIndex)] = id;
            g.dayChoices.count += 1;
            g.availableObjects.slots[size_t(i)] = 0;
        }
        break;
    }
}
