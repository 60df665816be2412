// Code page 932 (the Japanese Windows ANSI code page), the encoding of every
// file the program writes. The conversion itself is the system's: iconv on
// POSIX systems, the code page API on Windows.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Decodes code page 932 bytes. A byte sequence with no character in the code
// page becomes U+FFFD, one per byte, and clears *AExact.
QString Cp932Decode(QByteArrayView ABytes, bool* AExact = nullptr);
// The same into AText, whose memory is kept when it is large enough: a load of
// many files decodes each into one string.
void Cp932Decode(QByteArrayView ABytes, QString& AText, bool* AExact = nullptr);

// Whether ASCII text stands in the bytes as itself: each ASCII character of
// the decoded text is its own byte, and no other bytes decode to ASCII. An
// ASCII key is then found in the bytes exactly where it is in the text.
bool Cp932KeepsAscii();

// Makes the decoding table now, so that the first decoding does not wait for
// it; a load can make it while it lists its folder.
void Cp932Prepare();
// Whether the decoding table is made: a decoding now would not wait for it.
bool Cp932Prepared();

// Encodes text in code page 932, or nothing when some character would not come
// back unchanged from the bytes (an emoji, a Korean syllable, or a character
// the code page only approximates such as U+00A5 written as a backslash).
std::optional<QByteArray> Cp932Encode(QStringView AText);
