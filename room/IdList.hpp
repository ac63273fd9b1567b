// A fixed list of 40 integer ids with a fill count. The game keeps the
// day's choices, the objects still offered and the saved tip flags in such
// lists; 0 marks an empty slot, and scripts also write the slots directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct IdList {
    std::vector<int32_t> slots = std::vector<int32_t>(40, 0);  // `capacity` entries
    int32_t count = 0;      // ids added; `add` writes at slots[count]
    int32_t capacity = 40;  // number of slots

    IdList() = default;
    bool add(int32_t id);            // appends a non-zero id while 0 <= count < capacity
    void clear();                    // all slots 0, count 0
    void sortIds();                  // ids 1..999 to the front in ascending order
    int32_t countOf(int32_t v) const;  // slots equal to v, among all slots
};
