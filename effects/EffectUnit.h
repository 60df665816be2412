// The effect pool: every completed character is drawn into an image, cut into
// 4 x 4 pieces, and each piece is moved step by step by the active effect
// script. A ring of 64 items, created once and reused by every spawn.
#pragma once

#include "effects/EffectCutUnit.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <array>
#include <memory>

class QPainter;
class TPSScript;

// One piece of a spawned character.
struct TEffectData {
    QImage Img; // one of the cut's pieces
    qint32 EnableTime = 0;
    double X = 0;
    double Y = 0;
    double DX = 0;
    double DY = 0;
};

// One spawned character: its base image and its 16 pieces.
class TEffectItem {
public:
    static constexpr int PieceRows = TEffectCut::PieceRows;
    static constexpr int PieceCount = TEffectCut::PieceCount;
    static constexpr int BaseSize = TEffectCut::BaseSize;

    explicit TEffectItem(TPSScript* APSScript);

    // Prepares the item anew from the cut of its character, with the text cell's
    // top-left corner at (AX, AY) (all former content is dropped), and makes it
    // live.
    void SetData(int AX, int AY, const TEffectCut& ACut);
    // Draws the live pieces, then moves them one step on.
    void Draw(QPainter& ACanvas);
    // Draws the live pieces where they stand.
    void Paint(QPainter& ACanvas) const;
    // Moves the live pieces one step on; the item ends when a piece's life is up.
    void Step();
    // Ends the item at once.
    void Clear() { FNum = 0; }
    bool Enable() const { return FNum >= 1; }

    // Read access for the window's tests and the benchmarks.
    int Num() const { return FNum; }
    const TEffectData& Data(int AIndex) const { return FData[AIndex]; }
    const QImage& BaseImg() const { return FBaseImg; }
    int BaseX() const { return FBaseX; }
    int BaseY() const { return FBaseY; }

private:
    TPSScript* FPSScript; // borrowed
    int FNum = 0;
    std::array<TEffectData, PieceCount> FData;
    QImage FBaseImg;
    int FBaseX = 0;
    int FBaseY = 0;
};

// The pool: a ring of items; a spawn takes the next slot whether it is free or not.
class TEffect {
public:
    static constexpr int ItemCount = 64;

    // Seeds the program's random generator from the clock.
    explicit TEffect(TPSScript* APSScript);
    ~TEffect();

    void Add(int AX, int AY, const QFont& AFont, const QColor& AColor, const QString& AChar);
    // Draws every live item in slot order and moves each one step on.
    void Draw(QPainter& ACanvas);
    // Draws every live item in slot order where it stands.
    void Paint(QPainter& ACanvas) const;
    // Moves every live item one step on, in slot order.
    void Step();
    // Whether any item is live.
    bool Live() const;
    // Off while no effect script is loaded: Add spawns nothing, and the items live
    // when it goes off end at once. On from the start.
    void SetActive(bool AActive);
    bool Active() const { return FActive; }

    int Index() const { return FIndex; }
    const TEffectItem& Item(int AIndex) const { return *FItem[AIndex]; }

private:
    TPSScript* FPSScript; // borrowed
    int FIndex = 0;
    bool FActive = true;
    std::array<std::unique_ptr<TEffectItem>, ItemCount> FItem;
    TEffectCuts FCuts;
};
