// The kit's random numbers: one Mersenne Twister per thread with a fixed
// default seed, so that a run is repeatable. The mapping to ranges is our
// own code so that the sequence is the same with every standard library.
#include "kit/s3d.hpp"

#include <random>

namespace s3d {

namespace {

constexpr uint64_t kDefaultSeed = 20161225;

std::mt19937_64& generator() {
    thread_local std::mt19937_64 engine(kDefaultSeed);
    return engine;
}

}  // namespace

void seedRandom(uint64_t seed) { generator().seed(seed); }

int32_t randomInt(int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
    const uint64_t span = uint64_t(int64_t(b) - int64_t(a)) + 1;  // 1 .. 2^32
    // Reject the top values that would make some results more likely.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1) % span;  // last accepted value
    auto& g = generator();
    uint64_t x = g();
    while (x > limit) x = g();
    return int32_t(int64_t(a) + int64_t(x % span));
}

double randomDouble(double a, double b) {
    const double u = double(generator()() >> 11) * 0x1.0p-53;  // 53 random bits in [0, 1)
    return a + (b - a) * u;
}

}  // namespace s3d
