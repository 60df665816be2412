#include "data/Cp932Unit.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

#ifndef Q_OS_WIN

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* HostUtf16 = "UTF-16LE";
#else
constexpr const char* HostUtf16 = "UTF-16BE";
#endif

// A conversion descriptor per direction and thread, opened on first use:
// opening one costs about as much as converting a whole title file, and a
// descriptor must not be shared between threads.
class TIconv {
public:
    TIconv(const char* ATo, const char* AFrom) : FHandle(iconv_open(ATo, AFrom)) {}
    ~TIconv() {
        if (Valid()) {
            iconv_close(FHandle);
        }
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    // The descriptor in its initial state.
    iconv_t Reset() const {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        return FHandle;
    }

private:
    iconv_t FHandle;
};

const TIconv& Decoder() {
    thread_local const TIconv decoder(HostUtf16, "CP932");
    return decoder;
}

const TIconv& Encoder() {
    thread_local const TIconv encoder("CP932", HostUtf16);
    return encoder;
}

// The code page as a table, made once from the system's converter: decoding
// the titles at start is a table lookup per character instead of a converter
// call per file, several times faster. Each byte decodes alone, starts a
// two-byte character, or has no character.
class TCp932Table {
public:
    TCp932Table() {
        FSingle.fill(ReplacementChar);
        FLead.fill(false);
        FDouble.fill(ReplacementChar);
        const TIconv& conv = Decoder();
        if (!conv.Valid()) {
            return;
        }
        FValid = true;
        for (int byte = 0; byte < 256; ++byte) {
            const char in[1] = {char(byte)};
            const std::optional<char16_t> c = Convert(conv, in, 1, &FLead[byte]);
            if (c) {
                FSingle[byte] = *c;
            }
        }
        for (int lead = 0; lead < 256; ++lead) {
            if (FLead[lead]) {
                ConvertRow(conv, lead);
            }
        }
        FAsciiIsItself = AsciiIsItself();
    }

    bool Valid() const { return FValid; }
    bool KeepsAscii() const { return FAsciiIsItself; }
    char16_t Single(unsigned char AByte) const { return FSingle[AByte]; }
    bool Lead(unsigned char AByte) const { return FLead[AByte]; }
    char16_t Double(unsigned char ALead, unsigned char ATrail) const {
        return FDouble[ALead << 8 | ATrail];
    }

private:
    // The one character ASize bytes decode to; AIncomplete tells a byte that
    // only starts a character.
    static std::optional<char16_t> Convert(const TIconv& AConv, const char* AIn, size_t ASize,
                                           bool* AIncomplete) {
        char16_t out[4];
        char* in = const_cast<char*>(AIn);
        size_t inLeft = ASize;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof(out);
        const size_t rc = iconv(AConv.Reset(), &in, &inLeft, &outPtr, &outLeft);
        *AIncomplete = rc == static_cast<size_t>(-1) && errno == EINVAL;
        if (rc == static_cast<size_t>(-1) || inLeft != 0 || sizeof(out) - outLeft != 2) {
            return std::nullopt;
        }
        return out[0];
    }

    // The two-byte characters that start with ALead. The second byte of every
    // character of the code page lies in 0x40 .. 0xFC, so only those pairs are
    // asked, and one conversion takes them all after one another, stopping
    // only at a pair without a character: the table is made at the start of
    // the first load, which a call per pair would hold up by half a millisecond.
    void ConvertRow(const TIconv& AConv, int ALead) {
        constexpr int FirstTrail = 0x40;
        constexpr int EndTrail = 0xFD;
        constexpr int Count = EndTrail - FirstTrail;
        std::array<char, 2 * Count> pairs;
        for (int i = 0; i < Count; ++i) {
            pairs[2 * i] = char(ALead);
            pairs[2 * i + 1] = char(FirstTrail + i);
        }
        std::array<char16_t, Count> out;
        int i = 0;
        while (i < Count) {
            char* const from = pairs.data() + 2 * i;
            char* in = from;
            size_t inLeft = size_t(2 * (Count - i));
            char* outPtr = reinterpret_cast<char*>(out.data());
            size_t outLeft = sizeof(out);
            iconv(AConv.Reset(), &in, &inLeft, &outPtr, &outLeft);
            const size_t consumed = size_t(in - from);
            const size_t produced = (sizeof(out) - outLeft) / 2;
            if (consumed % 2 != 0 || produced != consumed / 2) {
                // Not one character per pair: ask pair by pair from here on.
                for (; i < Count; ++i) {
                    ConvertPair(AConv, ALead, FirstTrail + i);
                }
                return;
            }
            for (size_t k = 0; k < produced; ++k, ++i) {
                FDouble[ALead << 8 | (FirstTrail + i)] = out[k];
            }
            if (i < Count) {
                // The pair the conversion stopped at, asked alone.
                ConvertPair(AConv, ALead, FirstTrail + i++);
            }
        }
    }

    void ConvertPair(const TIconv& AConv, int ALead, int ATrail) {
        const char in[2] = {char(ALead), char(ATrail)};
        bool incomplete = false;
        if (const std::optional<char16_t> c = Convert(AConv, in, 2, &incomplete)) {
            FDouble[ALead << 8 | ATrail] = *c;
        }
    }

    // Whether each ASCII byte decodes alone to itself and nothing else decodes
    // to ASCII.
    bool AsciiIsItself() const {
        for (int byte = 0; byte < 256; ++byte) {
            const bool ascii = byte < 0x80;
            if (ascii && (FLead[byte] || FSingle[byte] != byte)) {
                return false;
            }
            if (!ascii && FSingle[byte] < 0x80) {
                return false;
            }
        }
        return std::all_of(FDouble.begin(), FDouble.end(), [](char16_t c) { return c >= 0x80; });
    }

    bool FValid = false;
    bool FAsciiIsItself = false;
    std::array<char16_t, 256> FSingle;
    std::array<bool, 256> FLead;
    std::array<char16_t, 65536> FDouble;
};

// Set once the table is made, for those that would rather not wait for it.
std::atomic<bool> TableMade = false;

const TCp932Table& Table() {
    static const TCp932Table table;
    // Written once: the loading threads call this for every line, and a
    // store each time would pass the flag's cache line between them.
    if (!TableMade.load(std::memory_order_relaxed)) {
        TableMade.store(true, std::memory_order_release);
    }
    return table;
}

#endif

} // namespace

void Cp932Prepare() {
#ifndef Q_OS_WIN
    Table();
#endif
}

bool Cp932KeepsAscii() {
#ifdef Q_OS_WIN
    return true;
#else
    return Table().Valid() && Table().KeepsAscii();
#endif
}

bool Cp932Prepared() {
#ifdef Q_OS_WIN
    return true;
#else
    return TableMade.load(std::memory_order_acquire);
#endif
}

QString Cp932Decode(QByteArrayView ABytes, bool* AExact) {
    // Allocated to the size needed, not with room to grow.
    QString result(ABytes.size(), Qt::Uninitialized);
    Cp932Decode(ABytes, result, AExact);
    return result;
}

void Cp932Decode(QByteArrayView ABytes, QString& AText, bool* AExact) {
    if (AExact) {
        *AExact = true;
    }
    if (ABytes.isEmpty()) {
        AText.clear();
        return;
    }
    // Every character takes one or two bytes and one UTF-16 code unit. A
    // string of its own keeps its memory on resize.
    QString& result = AText;
    result.resize(ABytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    char16_t* const outBegin = out;
    bool exact = true;

#ifdef Q_OS_WIN
    const int size = static_cast<int>(ABytes.size());
    int written = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, ABytes.data(), size,
                                      reinterpret_cast<wchar_t*>(out), size);
    if (written == 0) {
        // Some bytes are not in the code page: let the system substitute them.
        exact = false;
        written =
            MultiByteToWideChar(932, 0, ABytes.data(), size, reinterpret_cast<wchar_t*>(out), size);
    }
    out += written;
#else
    const TCp932Table& table = Table();
    if (table.Valid()) {
        const auto* in = reinterpret_cast<const unsigned char*>(ABytes.data());
        const auto* const end = in + ABytes.size();
        while (in < end) {
            const unsigned char byte = *in++;
            char16_t c = table.Single(byte);
            if (table.Lead(byte) && in < end) {
                c = table.Double(byte, *in);
                if (c != ReplacementChar) {
                    ++in;
                }
            }
            // A byte with no character becomes one replacement, and decoding goes
            // on with the next byte, which may start a valid character.
            exact = exact && c != ReplacementChar;
            *out++ = c;
        }
        result.truncate(out - outBegin);
        if (AExact) {
            *AExact = exact;
        }
        return;
    }
    const TIconv& conv = Decoder();
    if (!conv.Valid()) {
        // No converter installed: keep ASCII, mark everything else as lost.
        for (char byte : ABytes) {
            const auto value = static_cast<unsigned char>(byte);
            *out++ = value < 0x80 ? char16_t(value) : ReplacementChar;
            exact = exact && value < 0x80;
        }
    } else {
        const iconv_t handle = conv.Reset();
        char* in = const_cast<char*>(ABytes.data());
        size_t inLeft = static_cast<size_t>(ABytes.size());
        while (inLeft > 0) {
            char* outPtr = reinterpret_cast<char*>(out);
            size_t outLeft = static_cast<size_t>(ABytes.size() - (out - outBegin)) * 2;
            const size_t rc = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
            out = reinterpret_cast<char16_t*>(outPtr);
            if (rc != static_cast<size_t>(-1)) {
                break;
            }
            // An invalid or truncated sequence: one replacement per byte, and go on
            // with the next byte, which may start a valid character.
            exact = false;
            *out++ = ReplacementChar;
            ++in;
            --inLeft;
            iconv(handle, nullptr, nullptr, nullptr, nullptr);
        }
    }
#endif

    result.truncate(out - outBegin);
    if (AExact) {
        *AExact = exact;
    }
}

std::optional<QByteArray> Cp932Encode(QStringView AText) {
    if (AText.isEmpty()) {
        return QByteArray();
    }
    QByteArray result(AText.size() * 2, Qt::Uninitialized);

#ifdef Q_OS_WIN
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS,
                                            reinterpret_cast<const wchar_t*>(AText.utf16()),
                                            static_cast<int>(AText.size()), result.data(),
                                            static_cast<int>(result.size()), nullptr, &usedDefault);
    if (written == 0 || usedDefault) {
        return std::nullopt;
    }
    result.truncate(written);
#else
    const TIconv& conv = Encoder();
    if (!conv.Valid()) {
        return std::nullopt;
    }
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(AText.utf16()));
    size_t inLeft = static_cast<size_t>(AText.size()) * 2;
    char* out = result.data();
    size_t outLeft = static_cast<size_t>(result.size());
    if (iconv(conv.Reset(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    result.truncate(out - result.data());
#endif

    // Some characters are written as a neighbour (U+301C as U+FF5E, U+00A5 as
    // a backslash); such text is not held by the code page.
    bool exact = false;
    if (Cp932Decode(result, &exact) != AText || !exact) {
        return std::nullopt;
    }
    return result;
}
