// The strip's texts remembered as the pixels their drawing changed, with the
// metrics the drawing asks for. Shaping a text and blending its glyphs costs tens
// of microseconds a line, while most texts stand still from one redraw to the
// next: a text drawn again in the same font, colour and place over the same pixels
// is copied from memory, which gives the very pixels that drawing it would give.
// It is a memo only: what appears is what the painter draws.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

class TTextCache {
public:
    enum class TUse {
        Remember,    // texts and metrics are kept between redraws
        DrawEachTime // every text is shaped and drawn anew (the reference picture)
    };

    explicit TTextCache(TUse AUse = TUse::Remember) : FUse(AUse) {}

    // Draws AText with the painter's font and pen so that its cell's top-left
    // corner is at (AX, AY), the way Windows places text, just as drawing it with
    // the painter would.
    void TextOut(QPainter& APainter, int AX, int AY, const QString& AText);
    // The text's advance and the font's line height, as QFontMetrics gives them.
    int TextWidth(const QFont& AFont, const QString& AText);
    int TextHeight(const QFont& AFont);

    // Ends a redraw: what it did not use is forgotten, so that the memory holds
    // about one picture's texts.
    void EndFrame();

private:
    struct TFontMetrics {
        int Ascent = 0;
        int Height = 0;
        quint64 Frame = 0;
    };
    struct TWidthKey {
        QFont Font;
        QString Text;
        friend bool operator==(const TWidthKey&, const TWidthKey&) = default;
        friend size_t qHash(const TWidthKey& AKey, size_t ASeed = 0) {
            return qHashMulti(ASeed, AKey.Font, AKey.Text);
        }
    };
    struct TWidth {
        int Width = 0;
        quint64 Frame = 0;
    };
    struct TTextKey {
        QFont Font;
        QString Text;
        QRgb Color = 0;
        QPoint Place;
        int Ratio = 1; // the device's pixels per drawing unit
        friend bool operator==(const TTextKey&, const TTextKey&) = default;
        friend size_t qHash(const TTextKey& AKey, size_t ASeed = 0) {
            return qHashMulti(ASeed, AKey.Font, AKey.Text, AKey.Color, AKey.Place.x(),
                              AKey.Place.y(), AKey.Ratio);
        }
    };
    // What one drawing of a text changed: the pixels of Area before and after.
    struct TPatch {
        QRect Area; // device pixels; empty when the text left every pixel as it was
        QImage Before;
        QImage After;
        bool Kept = false; // false: the text reached too far to be remembered
        quint64 Frame = 0;
    };

    const TFontMetrics& Metrics(const QFont& AFont);
    // Draws the text with the painter and remembers what the drawing changed.
    void DrawAndKeep(QPainter& APainter, QImage& ATarget, const TTextKey& AKey, TPatch& APatch);

    TUse FUse;
    quint64 FFrame = 1;
    QHash<QFont, TFontMetrics> FMetrics;
    QHash<TWidthKey, TWidth> FWidths;
    QHash<TTextKey, TPatch> FPatches;
};
