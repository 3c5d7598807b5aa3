#pragma once
// Comparisons of a cost against its baseline. Both sides are timed in the same
// benchmark run, alternately, so machine load hits both alike. Each comparison
// reports `ratio` (cost over baseline, per unit of work; lower is better) next
// to `goal` (the bound the ratio must stay under), and the two sides' costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace solvane::bench {

// Nanoseconds one call of `f` takes.
template <class F>
double TimeNs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

class Comparison {
 public:
  // Times `f` as one more run of `units` units of work on the measured side.
  template <class F>
  double Cost(F&& f, double units = 1) {
    return Add(cost_, TimeNs(f), units);
  }
  template <class F>
  double Baseline(F&& f, double units = 1) {
    return Add(baseline_, TimeNs(f), units);
  }
  void AddCost(double ns, double units = 1) { Add(cost_, ns, units); }
  void AddBaseline(double ns, double units = 1) { Add(baseline_, ns, units); }

  double costNsPerUnit() const { return cost_.PerUnit(); }
  double baselineNsPerUnit() const { return baseline_.PerUnit(); }
  double ratio() const { return baseline_.PerUnit() > 0 ? cost_.PerUnit() / baseline_.PerUnit() : 0; }

  // Sets `ratio` and `goal`, and the two sides as "<name>_us" per unit.
  void Report(benchmark::State& state, double goal, const std::string& costName,
              const std::string& baselineName) const {
    state.counters["ratio"] = ratio();
    state.counters["goal"] = goal;
    state.counters[costName + "_us"] = cost_.PerUnit() / 1000.0;
    state.counters[baselineName + "_us"] = baseline_.PerUnit() / 1000.0;
  }

 private:
  struct Side {
    double ns = 0;
    double units = 0;
    double PerUnit() const { return units > 0 ? ns / units : 0; }
  };
  static double Add(Side& side, double ns, double units) {
    side.ns += ns;
    side.units += units;
    return ns;
  }
  Side cost_, baseline_;
};

}  // namespace solvane::bench
