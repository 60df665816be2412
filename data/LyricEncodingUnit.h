// The encodings of lyric files from other tools: a byte-order mark (UTF-8,
// UTF-16), UTF-8 without one, code page 932 or EUC-JP, told apart by their bytes.
#pragma once

#include <QByteArrayView>
#include <QString>

// EUC-JP through the code page 932 table, which holds the same JIS X 0208
// characters: each two-byte character is moved to its code page 932 place, a
// half-width katakana loses its prefix byte. A byte sequence with no character
// (JIS X 0212 among them) becomes U+FFFD and clears *AExact.
QString EucJpDecode(QByteArrayView ABytes, bool* AExact = nullptr);

// The text of a lyric file: its byte-order mark's encoding; else UTF-8 when the
// bytes are UTF-8; else code page 932 or EUC-JP, whichever decodes without a
// fault and reads more like Japanese (code page 932 when both do alike). The
// text ends at the first NUL character. *AExact is false when some bytes had no
// character in the encoding chosen.
QString DecodeLyricText(QByteArrayView ABytes, bool* AExact = nullptr);
