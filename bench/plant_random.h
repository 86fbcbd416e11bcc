#pragma once

#include <QList>
#include <QtGlobal>
#include <cmath>

// A small random source of our own (splitmix64), so that a seed gives the same plant with every compiler and
// standard library.
class PlantRandom {
  public:
    explicit PlantRandom(quint64 seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // In [low, high], both included.
    int between(int low, int high) { return low + int(next() % quint64(high - low + 1)); }
    double between(double low, double high) { return low + uniform() * (high - low); }
    bool chance(double probability) { return uniform() < probability; }
    // An index drawn by the weights given.
    int weighted(const QList<double>& weights) {
        double total = 0;
        for (double w : weights) total += w;
        double at = uniform() * total;
        for (int i = 0; i < weights.size(); ++i) {
            if (at < weights[i]) return i;
            at -= weights[i];
        }
        return int(weights.size()) - 1;
    }

  private:
    quint64 state_;
};
