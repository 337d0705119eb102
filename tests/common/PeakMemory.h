#pragma once
// How much the resident memory of this process grows while something runs, sampled
// from /proc/self/statm on a thread of its own (the high-water mark of getrusage would
// hide growth below an earlier peak of the same process).

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>

namespace tvtest {

inline std::int64_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<std::int64_t>(resident) * ::sysconf(_SC_PAGESIZE);
}

// Runs work and returns the largest growth of resident memory seen meanwhile, in bytes.
inline std::int64_t PeakGrowthDuring(const std::function<void()> &work)
{
    const std::int64_t base = ResidentBytes();
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> peak{base};
    std::thread sampler([&] {
        while (!done.load()) {
            const std::int64_t now = ResidentBytes();
            std::int64_t seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    work();
    done = true;
    sampler.join();
    return std::max<std::int64_t>(0, std::max(peak.load(), ResidentBytes()) - base);
}

inline constexpr std::int64_t kHostileFileMemoryBound = 256LL * 1024 * 1024;

} // namespace tvtest
