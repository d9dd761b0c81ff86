#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Quib {

// Console output without colour codes, plus the real and processor time of
// every run by name, so that a program can print the ratio of two of them.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of a benchmark's repetitions (the least disturbed by other
    // load) when it repeated, else the time of its one run; 0 when it did
    // not run.
    double Time(const std::string& benchmark) const { return Find(times, benchmark); }
    double CpuTime(const std::string& benchmark) const { return Find(cpuTimes, benchmark); }
    // Prints "ratio NAME = ours / peer" when both ran.
    void PrintRatio(const std::string& name, const std::string& ours, const std::string& peer) const
    {
        const double a = Time(ours), b = Time(peer);
        if (a > 0 && b > 0)
            std::printf("ratio %s = %.3f\n", name.c_str(), a / b);
    }
    std::map<std::string, double> times, cpuTimes;

private:
    // The benchmark's median, else its run under its own name or with its
    // options after a slash.
    static double Find(const std::map<std::string, double>& in, const std::string& benchmark)
    {
        const auto named = [&](const std::string& key) {
            return key.size() > benchmark.size() && key.compare(0, benchmark.size(), benchmark) == 0 &&
                   (key[benchmark.size()] == '/' || key[benchmark.size()] == '_');
        };
        if (const auto it = in.find(benchmark + "_median"); it != in.end())
            return it->second; // repeated by --benchmark_repetitions
        for (const auto& [key, time] : in)
            if (key.size() > benchmark.size() + 7 && named(key) && key.compare(key.size() - 7, 7, "_median") == 0)
                return time;
        if (const auto it = in.find(benchmark); it != in.end())
            return it->second;
        for (const auto& [key, time] : in)
            if (named(key) && key[benchmark.size()] == '/')
                return time;
        return 0.0;
    }
};

} // namespace Quib
