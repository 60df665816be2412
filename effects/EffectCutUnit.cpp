#include "effects/EffectCutUnit.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Cuts beyond this many are forgotten all at once: a song's characters in a
// few fonts and colours fit many times over.
constexpr qsizetype MaxCuts = 512;

constexpr QRgb OpaqueWhite = 0xFFFFFFFFu;

// Copies the cell of ABase at (ALeft, ATop) onto the whole of APiece, with pure
// white made transparent once here so that drawing is a plain alpha copy. Where
// the cell lies outside the base image the piece is transparent.
void CutPiece(const QImage& ABase, int ALeft, int ATop, QImage& APiece) {
    const int w = APiece.width();
    const int h = APiece.height();
    for (int y = 0; y < h; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(APiece.scanLine(y));
        const int sy = ATop + y;
        if (sy >= ABase.height()) {
            std::fill(dst, dst + w, 0u);
            continue;
        }
        const QRgb* src = reinterpret_cast<const QRgb*>(ABase.constScanLine(sy));
        for (int x = 0; x < w; ++x) {
            const int sx = ALeft + x;
            const QRgb px = sx < ABase.width() ? (src[sx] | 0xFF000000u) : OpaqueWhite;
            dst[x] = px == OpaqueWhite ? 0u : px;
        }
    }
}

TEffectCut MakeCut(const QFont& AFont, const QColor& AColor, const QString& AChar) {
    TEffectCut cut;
    // The text cell is painted opaque white behind the glyphs; white is the
    // transparent colour of the pieces, so only the glyphs remain visible.
    cut.Base = QImage(TEffectCut::BaseSize, TEffectCut::BaseSize, QImage::Format_RGB32);
    cut.Base.fill(Qt::white);
    QPainter painter(&cut.Base);
    painter.setFont(AFont);
    const QFontMetrics metrics = painter.fontMetrics();
    cut.TextWidth = metrics.horizontalAdvance(AChar);
    cut.TextHeight = metrics.height();
    painter.setPen(AColor);
    painter.drawText(0, metrics.ascent(), AChar);
    painter.end();

    const int w = cut.TextWidth / TEffectCut::PieceRows;
    const int h = cut.TextHeight / TEffectCut::PieceRows;
    if (w <= 0 || h <= 0)
        return cut;
    for (int row = 0; row < TEffectCut::PieceRows; ++row)
        for (int column = 0; column < TEffectCut::PieceRows; ++column) {
            QImage& piece = cut.Pieces[row * TEffectCut::PieceRows + column];
            piece = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            CutPiece(cut.Base, column * w, row * h, piece);
        }
    return cut;
}

} // namespace

const TEffectCut& TEffectCuts::Cut(const QFont& AFont, const QColor& AColor, const QString& AChar) {
    const TKey key{AFont, AColor.rgba64(), AChar};
    auto it = FCuts.find(key);
    if (it != FCuts.end())
        return *it;
    if (FCuts.size() >= MaxCuts)
        FCuts.clear();
    return *FCuts.insert(key, MakeCut(AFont, AColor, AChar));
}
