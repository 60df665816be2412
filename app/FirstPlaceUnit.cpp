/*
 * Computes opening rectangles from the screen area and the window sizes, keeping no state, then
 * copies just their corners into the configuration.
 */
#include "app/FirstPlaceUnit.h"

#include "data/ConfigUnit.h"

namespace {

// Room between two windows, and for a window manager's title bar above a framed
// window (the strip has none).
constexpr int Gap = 8;
constexpr int FrameAllowance = 32;

} // namespace

TFirstPlaces FirstPlaces(const QRect& AArea, const QSize& AStrip, const QSize& ATitleForm,
                         const QSize& AScoreForm) {
    TFirstPlaces places;
    places.Strip = QRect(AArea.topLeft(), AStrip);
    // QRect::bottom() is the last row inside, hence the + 1: a strip 100 high at y 0 has bottom
    // 99, so the list starts at 108.
    const int belowY = places.Strip.bottom() + 1 + Gap;
    const bool roomBelow = belowY + FrameAllowance + ATitleForm.height() <= AArea.bottom() + 1;
    const bool roomBeside =
        places.Strip.right() + 1 + Gap + ATitleForm.width() <= AArea.right() + 1;
    // Below wins when both places fit and also when neither does, in which case the list reaches
    // past the area's edge.
    if (roomBelow || !roomBeside)
        places.TitleForm = QRect(QPoint(AArea.left(), belowY), ATitleForm);
    else
        places.TitleForm = QRect(QPoint(places.Strip.right() + 1 + Gap, AArea.top()), ATitleForm);
    // No room test here: the score window may start or end beyond the right edge.
    places.ScoreForm =
        QRect(QPoint(places.TitleForm.right() + 1 + Gap, places.TitleForm.top()), AScoreForm);
    return places;
}

void SetFirstPlaces(TConfig& AConfig, const QRect& AArea) {
    const TFirstPlaces places =
        FirstPlaces(AArea, QSize(AConfig.Width(), AConfig.Height()),
                    QSize(AConfig.TitleFormWidth(), AConfig.TitleFormHeight()),
                    QSize(AConfig.ScoreFormWidth(), AConfig.ScoreFormHeight()));
    AConfig.SetX(places.Strip.x());
    AConfig.SetY(places.Strip.y());
    AConfig.SetTitleFormX(places.TitleForm.x());
    AConfig.SetTitleFormY(places.TitleForm.y());
    AConfig.SetScoreFormX(places.ScoreForm.x());
    AConfig.SetScoreFormY(places.ScoreForm.y());
}
