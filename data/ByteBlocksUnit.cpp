#include "data/ByteBlocksUnit.h"

#include <QtGlobal>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace {

// Large enough that a thread's share of a large folder takes a few blocks.
constexpr qsizetype BlockSize = qsizetype(2) << 20;
// A file larger than this gets memory of its own, so that a block is never
// left half empty by a large file.
constexpr qsizetype MostShared = BlockSize / 16;

// A new block straight from the system, apart from the heap: a thread's heap
// grows a step at a time, each step a system call that holds up the other
// threads' page faults. Its pages are made ready as rooms are cut from it
// (MakeReady), so that what is never used costs nothing.
std::shared_ptr<char> NewBlock() {
#ifdef Q_OS_UNIX
    void* const block = ::mmap(nullptr, size_t(BlockSize), PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block != MAP_FAILED) {
        return std::shared_ptr<char>(static_cast<char*>(block),
                                     [](char* ABlock) { ::munmap(ABlock, size_t(BlockSize)); });
    }
#endif
    return std::shared_ptr<char>(new char[size_t(BlockSize)], std::default_delete<char[]>());
}

// A block's pages are made ready this many bytes at a time, ahead of the
// rooms cut from them: one system call for the lot instead of a page fault for
// each page, and never much more than is used.
constexpr qsizetype ReadyStep = qsizetype(64) << 10;

#if defined(Q_OS_LINUX) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older systems refuse it, and the pages fault in
#endif

// Makes ASize bytes of a block at ABlock ready to be written.
void MakeReady(char* ABlock, qsizetype ASize) {
#ifdef Q_OS_LINUX
    ::madvise(ABlock, size_t(ASize), MADV_POPULATE_WRITE);
#else
    Q_UNUSED(ABlock);
    Q_UNUSED(ASize);
#endif
}

} // namespace

TKeptBytes TKeptBytes::Own(QByteArray&& ABytes, qsizetype ASize) {
    const qsizetype size = std::min(ASize, ABytes.size());
    auto owner = std::make_shared<const QByteArray>(std::move(ABytes));
    const char* const data = owner->constData();
    return TKeptBytes(std::shared_ptr<const char>(std::move(owner), data), size);
}

char* TByteBlocks::Room(qsizetype ASize) {
    if (ASize > MostShared) {
        FLarge = std::shared_ptr<char>(new char[size_t(std::max<qsizetype>(ASize, 1))],
                                       std::default_delete<char[]>());
        return FLarge.get();
    }
    FLarge.reset();
    if (!FBlock || BlockSize - FUsed < ASize) {
        FBlock = NewBlock();
        FUsed = 0;
        FReady = 0;
    }
    while (FReady < FUsed + ASize) {
        const qsizetype step = std::min(ReadyStep, BlockSize - FReady);
        MakeReady(FBlock.get() + FReady, step);
        FReady += step;
    }
    return FBlock.get() + FUsed;
}

TKeptBytes TByteBlocks::Keep(qsizetype ASize) {
    if (FLarge) {
        return TKeptBytes(std::move(FLarge), ASize);
    }
    const qsizetype at = FUsed;
    FUsed += ASize;
    return TKeptBytes(std::shared_ptr<const char>(FBlock, FBlock.get() + at), ASize);
}
