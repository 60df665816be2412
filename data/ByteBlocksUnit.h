// Memory for the bytes of many small files that are all kept for a while (the
// titles' lyrics until they are shown): taken from the system a large block
// at a time, cut into one piece per file with no room between the pieces, and
// each block given back with the last of its pieces.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <memory>

// Bytes kept from a file: a piece of memory that lives as long as some piece
// of its block is kept.
class TKeptBytes {
public:
    TKeptBytes() = default;
    // The first ASize bytes of ABytes, which the piece then owns.
    static TKeptBytes Own(QByteArray&& ABytes, qsizetype ASize);

    bool IsNull() const { return !FData; }
    // The first ASize bytes (at most all), sharing the memory.
    TKeptBytes First(qsizetype ASize) const { return TKeptBytes(FData, std::min(ASize, FSize)); }
    QByteArrayView View() const { return QByteArrayView(FData.get(), FSize); }

private:
    friend class TByteBlocks;
    TKeptBytes(std::shared_ptr<const char> AData, qsizetype ASize)
        : FData(std::move(AData)), FSize(ASize) {}

    std::shared_ptr<const char> FData;
    qsizetype FSize = 0;
};

// The pieces of one thread: not to be shared between threads (the pieces it
// gave are, and their blocks are freed on any thread).
class TByteBlocks {
public:
    // Room for ASize bytes, valid until the next call; only what Keep keeps of
    // it is used up.
    char* Room(qsizetype ASize);
    // The first ASize bytes of the last room (at most its size), kept.
    TKeptBytes Keep(qsizetype ASize);

private:
    std::shared_ptr<char> FBlock; // the block rooms are cut from
    qsizetype FUsed = 0;          // kept from the block so far
    qsizetype FReady = 0;         // of the block, its pages made ready
    std::shared_ptr<char> FLarge; // the last room too large to share a block
};
