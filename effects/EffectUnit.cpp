#include "effects/EffectUnit.h"

#include "effects/PSScriptUnit.h"
#include "effects/PlainCanvasUnit.h"
#include "effects/ScriptUnit.h"

#include <QPainter>

#include <cmath>

namespace {

// Runs the script once for one piece. A run that never ends is cut off by the
// engine's step limit only after a good fraction of a second, and a full pool runs
// the script a thousand times a redraw: the first such run halts the script until it
// is loaded again, so the pieces then stand still instead of freezing the game. A
// script that would hold more memory than it may is halted the same way.
void RunPiece(TPSScript* AScript) {
    if (!AScript->Execute() && (AScript->StepLimitExceeded() || AScript->MemoryLimitExceeded()))
        AScript->Halt();
}

// The steps that all runs of one drawing, or of one spawn, may take together: well
// under a tenth of a second, however the script spends them.
constexpr qint64 BatchSteps = 2'500'000;

// Gives the runs of one drawing or spawn their allowance, and takes it back after.
class TBatch {
public:
    explicit TBatch(TPSScript* AScript) : FScript(AScript) {
        FScript->SetStepAllowance(BatchSteps);
    }
    ~TBatch() { FScript->SetStepAllowance(-1); }
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;

private:
    TPSScript* FScript;
};

// Rounds a piece position to whole pixels, a half to the even neighbour (the
// default rounding mode). A position that is not finite or lies far beyond any
// canvas is not drawn: it would be invisible anyway, and converting it to int
// is undefined.
bool RoundPos(double AValue, int& AResult) {
    constexpr double Limit = 1 << 24;
    if (!(AValue > -Limit && AValue < Limit))
        return false;
    AResult = static_cast<int>(std::nearbyint(AValue));
    return true;
}

// The image a piece can be copied onto as the painter would draw it over: a
// piece's pixels are opaque or wholly transparent (premultiplied zero), and over
// an opaque or premultiplied image at one device pixel a unit the painter gives
// the opaque ones as they are and leaves the image under the transparent ones.
QImage* PieceCanvas(QPainter& APainter) {
    int ratio = 0;
    QImage* image = PlainCanvas(APainter, ratio);
    if (!image || ratio != 1 ||
        (image->format() != QImage::Format_RGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    return image;
}

// Puts the opaque pixels of APiece onto ACanvas with its top-left corner at
// (AX, AY), as far as the canvas reaches.
void CopyPiece(QImage& ACanvas, int AX, int AY, const QImage& APiece) {
    const QRect area = QRect(AX, AY, APiece.width(), APiece.height()).intersected(ACanvas.rect());
    if (area.isEmpty())
        return;
    // Whole rows are reached from the first, so that the image is asked for its
    // pixels once.
    const qsizetype canvasLine = ACanvas.bytesPerLine();
    const qsizetype pieceLine = APiece.bytesPerLine();
    uchar* dstRow = ACanvas.bits() + area.top() * canvasLine + area.left() * 4;
    const uchar* srcRow =
        APiece.constBits() + (area.top() - AY) * pieceLine + (area.left() - AX) * 4;
    const int width = area.width();
    for (int y = 0; y < area.height(); ++y, dstRow += canvasLine, srcRow += pieceLine) {
        const auto* src = reinterpret_cast<const QRgb*>(srcRow);
        auto* dst = reinterpret_cast<QRgb*>(dstRow);
        for (int x = 0; x < width; ++x)
            dst[x] = src[x] != 0 ? src[x] : dst[x];
    }
}

} // namespace

TEffectItem::TEffectItem(TPSScript* APSScript)
    : FPSScript(APSScript), FBaseImg(BaseSize, BaseSize, QImage::Format_RGB32) {
    FBaseImg.fill(Qt::white);
}

void TEffectItem::SetData(int AX, int AY, const TEffectCut& ACut) {
    FNum = PieceCount;
    FBaseImg = ACut.Base;
    const int w = ACut.TextWidth / PieceRows;
    const int h = ACut.TextHeight / PieceRows;
    FBaseX = AX + ACut.TextWidth / 2;
    FBaseY = AY + ACut.TextHeight / 2;

    TScriptVariables& vars = ScriptVariables;
    const TBatch batch(FPSScript);
    for (int row = 0; row < PieceRows; ++row) {
        for (int column = 0; column < PieceRows; ++column) {
            TEffectData& data = FData[row * PieceRows + column];
            data.Img = ACut.Pieces[row * PieceRows + column];
            const double x = AX + column * w;
            const double y = AY + row * h;
            // EnableTime, DX and DY keep what the previous run left.
            vars.State = 0;
            vars.X = x;
            vars.Y = y;
            vars.BaseX = FBaseX;
            vars.BaseY = FBaseY;
            RunPiece(FPSScript);
            // The start position is the host's: what the script wrote to X and Y is dropped.
            data.EnableTime = vars.EnableTime;
            data.DX = vars.DX;
            data.DY = vars.DY;
            data.X = x;
            data.Y = y;
        }
    }
}

void TEffectItem::Draw(QPainter& ACanvas) {
    Paint(ACanvas);
    Step();
}

void TEffectItem::Paint(QPainter& ACanvas) const {
    QImage* canvas = FNum > 0 ? PieceCanvas(ACanvas) : nullptr;
    for (int i = 0; i < FNum; ++i) {
        const TEffectData& data = FData[i];
        int x = 0;
        int y = 0;
        if (data.Img.isNull() || !RoundPos(data.X, x) || !RoundPos(data.Y, y))
            continue;
        if (canvas)
            CopyPiece(*canvas, x, y, data.Img);
        else
            ACanvas.drawImage(QPoint(x, y), data.Img);
    }
}

void TEffectItem::Step() {
    if (!Enable())
        return;
    TScriptVariables& vars = ScriptVariables;
    for (int i = 0; i < FNum; ++i) {
        TEffectData& data = FData[i];
        // EnableTime, BaseX and BaseY hold what the last run, of any piece, left.
        vars.State = 1;
        vars.X = data.X;
        vars.Y = data.Y;
        vars.DX = data.DX;
        vars.DY = data.DY;
        RunPiece(FPSScript);
        // The lifetime was fixed at birth: EnableTime written now is not taken.
        data.X = vars.X;
        data.Y = vars.Y;
        data.DX = vars.DX;
        data.DY = vars.DY;
        if (data.EnableTime == 0) {
            FNum = 0;
            return;
        }
        // A negative lifetime counts away from 0 and wraps like a 32-bit integer.
        data.EnableTime = static_cast<qint32>(static_cast<quint32>(data.EnableTime) - 1u);
    }
}

TEffect::TEffect(TPSScript* APSScript) : FPSScript(APSScript) {
    for (auto& item : FItem)
        item = std::make_unique<TEffectItem>(FPSScript);
    Randomize();
}

TEffect::~TEffect() = default;

void TEffect::Add(int AX, int AY, const QFont& AFont, const QColor& AColor, const QString& AChar) {
    if (!FActive)
        return;
    FItem[FIndex]->SetData(AX, AY, FCuts.Cut(AFont, AColor, AChar));
    FIndex = (FIndex + 1) % ItemCount;
}

void TEffect::Draw(QPainter& ACanvas) {
    // An item's drawing reads only its own pieces: all drawn first, then all moved,
    // is the same as each drawn and moved in turn.
    Paint(ACanvas);
    Step();
}

void TEffect::Paint(QPainter& ACanvas) const {
    for (const auto& item : FItem)
        if (item->Enable())
            item->Paint(ACanvas);
}

void TEffect::Step() {
    const TBatch batch(FPSScript);
    for (auto& item : FItem)
        if (item->Enable())
            item->Step();
}

bool TEffect::Live() const {
    for (const auto& item : FItem)
        if (item->Enable())
            return true;
    return false;
}

void TEffect::SetActive(bool AActive) {
    FActive = AActive;
    if (!FActive)
        for (auto& item : FItem)
            item->Clear();
}
