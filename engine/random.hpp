// One seedable source of whole numbers, uniform, both ends included.
#pragma once
#include <cstdint>
#include <random>

namespace eng {

class Random {
  public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }
    // A whole number in [lo, hi], both included (hi < lo gives lo).
    long long range(long long lo, long long hi) {
        if (hi <= lo) return lo;
        std::uniform_int_distribution<long long> d(lo, hi);
        return d(gen_);
    }
    // 1..n, as the game's draws are written.
    long long upto(long long n) { return range(1, n); }
    // A real number in [0, 1).
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

  private:
    std::mt19937 gen_;
};

}  // namespace eng
