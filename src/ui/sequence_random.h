#pragma once
// A shuffle bag of indices.

#include <vector>

namespace sr {

// A shuffle bag: each index comes out once per cycle of `initlength` draws.
class SequenceRandom {
public:
    int initlength = 0;
    std::vector<int> Rand;

    void InitilizeRandom(int length);
    // -1 when there is nothing to draw (a bag of length 0).
    int getSequenceRandom();
    void AddIndex(bool reset, int index);
};

}  // namespace sr
