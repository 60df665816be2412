// Reading many small files on a few threads at once: most of such a load is
// the system's work per file, which runs side by side on several cores. Each
// thread takes the next block of files and keeps state of its own (buffers
// reused from one file to the next), so that the threads share nothing but
// the counter of the next block, or the queue of the blocks listed so far.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// The threads for ACount files: one more per FilesPerFileThread files, up to
// AMost and the cores there are (AMost 0: up to four).
inline constexpr size_t FilesPerFileThread = 256;

// The most threads a load takes: AMost, or with AMost 0 up to four and the
// cores there are.
inline size_t MostFileThreads(size_t AMost = 0) {
    constexpr size_t DefaultMost = 4;
    const size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    return AMost == 0 ? std::min(cores, DefaultMost) : AMost;
}

inline size_t FileThreadCount(size_t ACount, size_t AMost = 0) {
    return std::min(MostFileThreads(AMost), ACount / FilesPerFileThread + 1);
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

// Calls AWork(block, state) for every block of files AList hands out, while
// AList still lists the next ones: the calling thread runs AList(push), which
// calls push(block, files) with each block as soon as it is listed (the block
// stays where it is until this returns), and works on the blocks with the
// others once AList returns. Up to AMost threads in all (0: as MostFileThreads
// chooses): the first helper starts with the first block, and one more for
// every FilesPerHelper files listed, since a folder listed in several blocks
// is worth the threads. Each thread has a TState of its own and calls
// AFinish(state) after its last block; every block is worked on by one thread
// only.
template <typename TState, typename TBlock, typename TList, typename TWork, typename TFinish>
void ForEachListedOnFileThreads(size_t AMost, const TList& AList, const TWork& AWork,
                                const TFinish& AFinish) {
    constexpr size_t FilesPerHelper = 64;
    std::mutex lock;
    std::condition_variable listed;
    std::deque<TBlock*> blocks; // listed, not yet taken
    bool ended = false;
    const auto take = [&](bool AWait) -> TBlock* {
        std::unique_lock<std::mutex> guard(lock);
        if (AWait) {
            listed.wait(guard, [&] { return !blocks.empty() || ended; });
        }
        if (blocks.empty()) {
            return nullptr;
        }
        TBlock* block = blocks.front();
        blocks.pop_front();
        return block;
    };
    // The listing thread takes only once the listing is done: it never waits.
    const auto work = [&](bool AWait) {
        TState state;
        while (TBlock* block = take(AWait)) {
            AWork(*block, state);
        }
        AFinish(state);
    };
    const size_t mostHelpers = MostFileThreads(AMost) - 1;
    std::vector<std::thread> helpers;
    bool moreHelpers = mostHelpers > 0;
    size_t files = 0;
    const auto push = [&](TBlock* ABlock, size_t AFiles) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            blocks.push_back(ABlock);
        }
        listed.notify_one();
        files += AFiles;
        while (moreHelpers && helpers.size() < std::min(mostHelpers, files / FilesPerHelper + 1)) {
            try {
                helpers.emplace_back(work, true);
            } catch (const std::system_error&) {
                moreHelpers = false; // no more threads: the ones there share the rest
            }
        }
    };
    AList(push);
    {
        const std::lock_guard<std::mutex> guard(lock);
        ended = true;
    }
    listed.notify_all();
    work(false);
    for (std::thread& helper : helpers) {
        helper.join();
    }
}
