// A spawned character drawn and cut into its pieces, remembered for the next
// spawn of the same character. Drawing the glyph and cutting it costs as much
// as the rest of a spawn, while a song spawns the same few characters in the
// same font and colour again and again; the pieces depend on nothing else, so a
// remembered cut is the very cut that drawing anew would give.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

#include <array>

// One character on its base image and its pieces, row by row.
struct TEffectCut {
    static constexpr int PieceRows = 4;
    static constexpr int PieceCount = PieceRows * PieceRows;
    static constexpr int BaseSize = 64;

    QImage Base; // the character on opaque white, BaseSize square
    int TextWidth = 0;
    int TextHeight = 0;
    // Every pixel opaque or wholly transparent (white made so), so drawing is a
    // plain copy; null when the character is too small to cut.
    std::array<QImage, PieceCount> Pieces;
};

class TEffectCuts {
public:
    // The cut of AChar in AFont and AColor: drawn and cut the first time, from
    // memory after. The memory is emptied when it holds a good many cuts.
    const TEffectCut& Cut(const QFont& AFont, const QColor& AColor, const QString& AChar);

private:
    struct TKey {
        QFont Font;
        quint64 Color = 0; // as 64-bit RGBA
        QString Char;
        friend bool operator==(const TKey&, const TKey&) = default;
        friend size_t qHash(const TKey& AKey, size_t ASeed = 0) {
            return qHashMulti(ASeed, AKey.Font, AKey.Color, AKey.Char);
        }
    };
    QHash<TKey, TEffectCut> FCuts;
};
