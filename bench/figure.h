#pragma once
// One printed line per figure: "name: value unit (goal ...)". A figure with a
// goal says whether it met it; the benchmark's exit code sums that up:
// 0 every goal met, 1 a goal missed, 2 a figure could not be measured.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zel::bench {

enum class Goal { None, AtMost, AtLeast };

class Figures {
 public:
  // A figure without a goal of its own (context for the others).
  void Report(const std::string& name, double value, const char* unit, int decimals = 1) {
    Print(name, value, unit, decimals, " (no goal)");
  }
  // A figure with a goal: `value` must stay at or below (AtMost) or reach
  // (AtLeast) `limit`.
  void Check(const std::string& name, double value, const char* unit, int decimals, Goal goal,
             double limit) {
    const bool met = goal == Goal::AtMost ? value <= limit : value >= limit;
    if (!met) missed_ = true;
    char text[96];
    std::snprintf(text, sizeof text, " (goal %s %.*f%s%s, %s)",
                  goal == Goal::AtMost ? "<=" : ">=", decimals, limit, *unit ? " " : "", unit,
                  met ? "met" : "MISSED");
    Print(name, value, unit, decimals, text);
  }
  // The figure cannot be measured: says why and ends with exit code 2.
  [[noreturn]] static void Fail(const std::string& what) {
    std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(2);
  }
  int ExitCode() const { return missed_ ? 1 : 0; }

 private:
  static void Print(const std::string& name, double value, const char* unit, int decimals,
                    const char* goal) {
    std::printf("%s: %.*f%s%s%s\n", name.c_str(), decimals, value, *unit ? " " : "", unit, goal);
    std::fflush(stdout);
  }
  bool missed_ = false;
};

}  // namespace zel::bench
