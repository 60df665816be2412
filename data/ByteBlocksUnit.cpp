#include "data/ByteBlocksUnit.h"

#include <QtGlobal>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace {

// A huge page on most systems: one fault takes in all of a block.
constexpr qsizetype BlockSize = qsizetype(2) << 20;
// A file larger than this gets memory of its own, so that a block is never
// left half empty by a large file.
constexpr qsizetype MostShared = BlockSize / 16;

// A new block of BlockSize bytes, aligned to its size so that the system can
// give it as one huge page.
std::shared_ptr<char> NewBlock() {
#if defined(Q_OS_UNIX) && defined(MADV_HUGEPAGE)
    // Twice the size, so that an aligned block lies inside; the rest goes back.
    void* const mapped = ::mmap(nullptr, size_t(2 * BlockSize), PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
        char* const start = static_cast<char*>(mapped);
        char* const block =
            reinterpret_cast<char*>((reinterpret_cast<quintptr>(start) + quintptr(BlockSize) - 1) &
                                    ~(quintptr(BlockSize) - 1));
        if (block > start) {
            ::munmap(start, size_t(block - start));
        }
        if (char* const end = start + 2 * BlockSize; end > block + BlockSize) {
            ::munmap(block + BlockSize, size_t(end - block - BlockSize));
        }
        ::madvise(block, size_t(BlockSize), MADV_HUGEPAGE);
        return std::shared_ptr<char>(block,
                                     [](char* ABlock) { ::munmap(ABlock, size_t(BlockSize)); });
    }
#endif
    return std::shared_ptr<char>(new char[size_t(BlockSize)], std::default_delete<char[]>());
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
    if (!FBlock || FBlockSize - FUsed < ASize) {
        FBlock = NewBlock();
        FBlockSize = BlockSize;
        FUsed = 0;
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
