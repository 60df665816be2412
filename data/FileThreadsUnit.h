// Reading many small files on a few threads at once: most of such a load is
// the system's work per file, which runs side by side on several cores. Each
// thread takes the next block of files and keeps state of its own (buffers
// reused from one file to the next), so that the threads share nothing but
// the counter of the next block.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// The threads for ACount files: one more per FilesPerFileThread files, up to
// AMost and the cores there are (AMost 0: up to four).
inline size_t FileThreadCount(size_t ACount, size_t AMost = 0) {
    constexpr size_t FilesPerFileThread = 256;
    constexpr size_t DefaultMost = 4;
    const size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    return std::min(
        {AMost == 0 ? std::min(cores, DefaultMost) : AMost, ACount / FilesPerFileThread + 1});
}

// Calls AWork(i, state) for every i in 0 .. ACount - 1, on AThreads threads
// (the calling one among them), each thread with a TState of its own. Every
// i is worked on by one thread only. Fewer threads share the work when the
// system gives no more.
template <typename TState, typename TWork>
void ForEachOnFileThreads(size_t ACount, size_t AThreads, const TWork& AWork) {
    constexpr size_t Block = 32;
    std::atomic<size_t> next = 0;
    const auto run = [&] {
        TState state;
        for (size_t from = next.fetch_add(Block); from < ACount; from = next.fetch_add(Block)) {
            for (size_t i = from; i < std::min(from + Block, ACount); ++i) {
                AWork(i, state);
            }
        }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < AThreads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break; // no more threads: the ones there share the rest
        }
    }
    run();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}
