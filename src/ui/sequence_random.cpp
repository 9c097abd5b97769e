// A shuffle bag: an empty bag is refilled from its length before a draw.

#include "ui/sequence_random.h"

#include "engine/engine.h"

namespace sr {

void SequenceRandom::InitilizeRandom(int length) {
    initlength = length;
    Rand.clear();
    for (int i = 0; i < length; ++i) Rand.push_back(i);
}

int SequenceRandom::getSequenceRandom() {
    if (Rand.empty()) InitilizeRandom(initlength);
    if (Rand.empty()) return -1;
    int pos = Rand::Range(0, int(Rand.size()));
    int v = Rand[size_t(pos)];
    Rand.erase(Rand.begin() + pos);
    return v;
}

void SequenceRandom::AddIndex(bool reset, int index) {
    if (reset)
        Rand.clear();
    else
        Rand.push_back(index);
}

}  // namespace sr
