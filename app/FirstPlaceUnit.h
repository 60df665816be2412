// Where the windows open on a first start, when there is no settings file yet: the
// strip at the top left of the screen's free area, the title list below it when
// there is room for it there and beside it otherwise, the score window beside the
// list. No window covers another.
#pragma once

#include <QRect>

class TConfig;

struct TFirstPlaces {
    QRect Strip;
    QRect TitleForm;
    QRect ScoreForm;
};

// AArea: the screen's available area; the sizes are those the settings give. A
// window's top is where its frame starts.
TFirstPlaces FirstPlaces(const QRect& AArea, const QSize& AStrip, const QSize& ATitleForm,
                         const QSize& AScoreForm);

// Puts the places into the settings' window positions (sizes are kept).
void SetFirstPlaces(TConfig& AConfig, const QRect& AArea);
