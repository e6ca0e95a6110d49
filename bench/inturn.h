// Two ways of doing the same work measured in turn, one after the other in
// every iteration, so that both see the same load of a shared machine: the
// way whose time the benchmark reports (`timed`) and the one it is set
// against (`other`, run first), each a call that does its work once and
// returns its wall seconds. The iteration time is the timed way's (register
// the benchmark with UseManualTime()); the counters give each way's mean in
// milliseconds under the name given (e.g. "frame ms") and their ratio.
#pragma once
#include <benchmark/benchmark.h>

// ratio is timed over other when timedOverOther, else other over timed.
template <class Timed, class Other>
void measureInTurn(benchmark::State& state, const char* timedName, Timed timed, const char* otherName, Other other,
                   bool timedOverOther) {
    double timedSum = 0, otherSum = 0;
    for (auto _ : state) {
        otherSum += other();
        const double t = timed();
        timedSum += t;
        state.SetIterationTime(t);
    }
    const double frames = double(state.iterations());
    state.counters[timedName] = timedSum / frames * 1000.0;
    state.counters[otherName] = otherSum / frames * 1000.0;
    const double num = timedOverOther ? timedSum : otherSum, den = timedOverOther ? otherSum : timedSum;
    state.counters["ratio"] = den > 0 ? num / den : 0;
}
