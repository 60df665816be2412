#include "data/ByteBlocksUnit.h"
#include "data/FileThreadsUnit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct TCountedBlock {
    int Files = 0;
    std::atomic<int> Worked = 0;
    std::thread::id By;
};

struct TCounted {
    int Blocks = 0;
};

// Blocks listed while the first ones are worked on: each is worked on once,
// each thread finishes once with what it did, and there are never more
// threads than asked for; with one thread all is done by the calling one.
TEST(FileThreads, EveryListedBlockIsWorkedOnOnce) {
    for (const size_t most : {size_t(1), size_t(2), size_t(4)}) {
        std::deque<TCountedBlock> blocks;
        std::mutex lock;
        std::set<std::thread::id> threads;
        std::atomic<int> finished = 0;
        std::atomic<int> finishedBlocks = 0;
        ForEachListedOnFileThreads<TCounted, TCountedBlock>(
            most,
            [&](const auto& APush) {
                for (int b = 0; b < 40; ++b) {
                    TCountedBlock& block = blocks.emplace_back();
                    block.Files = 32;
                    APush(&block, size_t(block.Files));
                }
            },
            [&](TCountedBlock& ABlock, TCounted& AState) {
                ++ABlock.Worked;
                ABlock.By = std::this_thread::get_id();
                ++AState.Blocks;
                const std::lock_guard<std::mutex> guard(lock);
                threads.insert(ABlock.By);
            },
            [&](TCounted& AState) {
                ++finished;
                finishedBlocks += AState.Blocks;
            });
        for (const TCountedBlock& block : blocks) {
            EXPECT_EQ(block.Worked, 1) << most;
        }
        EXPECT_EQ(finishedBlocks, 40) << most;
        EXPECT_LE(threads.size(), most);
        EXPECT_GE(size_t(finished), threads.size());
        EXPECT_LE(size_t(finished), most);
        if (most == 1) {
            EXPECT_EQ(threads, std::set{std::this_thread::get_id()});
        }
    }
}

// The pieces cut from a thread's blocks keep their bytes, apart from one
// another, after the blocks' maker is gone; only what was kept of a room is
// used up, and a file too large to share a block gets memory of its own.
TEST(ByteBlocks, PiecesKeepTheirBytesApart) {
    std::vector<TKeptBytes> pieces;
    std::vector<QByteArray> expected;
    {
        TByteBlocks blocks;
        for (int i = 0; i < 3000; ++i) {
            const qsizetype size = i % 500 == 7 ? 300000 : 1 + i % 1500;
            char* room = blocks.Room(size);
            std::memset(room, 'a' + i % 26, size_t(size));
            // Half of every other room is kept: the rest is the next room's.
            const qsizetype kept = i % 2 ? size / 2 : size;
            pieces.push_back(blocks.Keep(kept));
            expected.push_back(QByteArray(kept, char('a' + i % 26)));
        }
        TByteBlocks unused;
        EXPECT_EQ(unused.Keep(0).View().size(), 0);
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_EQ(pieces[i].View(), expected[i]) << i;
    }
    EXPECT_EQ(pieces[4].First(3).View(), expected[4].first(3));
    EXPECT_EQ(pieces[4].First(100000).View(), expected[4]);
    EXPECT_EQ(TKeptBytes::Own(QByteArray("abcdef"), 4).View(), "abcd");
    EXPECT_TRUE(TKeptBytes().IsNull());
}

} // namespace
