// The id list's operations. sortIds rebuilds the list by scanning for each
// id value in turn, so that repeated ids stay and zeros fall out; a count
// that is too low stops the scan early, as the scripts' direct writes allow.
#include "room/IdList.hpp"

bool IdList::add(int32_t id) {
    // The scripts write count directly: a negative one is refused like a full list.
    if (count < 0 || count >= capacity || id == 0) return false;
    slots[size_t(count)] = id;
    count += 1;
    return true;
}

void IdList::clear() {
    for (int32_t i = 0; i < capacity; ++i) slots[size_t(i)] = 0;
    count = 0;
}

void IdList::sortIds() {
    IdList sorted;
    for (int32_t v = 1; v <= 999; ++v) {
        if (sorted.count == capacity || count == 0) break;
        for (int32_t i = 0; i < capacity; ++i) {
            if (slots[size_t(i)] == v) {
                count -= 1;
                sorted.add(v);
                slots[size_t(i)] = 0;
            }
        }
    }
    slots = sorted.slots;
    slots.resize(size_t(capacity), 0);
    count = sorted.count;
}

int32_t IdList::countOf(int32_t v) const {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i)
        if (slots[size_t(i)] == v) ++n;
    return n;
}
