// The image under a painter, where what the painter draws can be worked out
// pixel by pixel without it: a 32-bit image in whole device pixels per unit,
// painted without a transformation, clip, opacity or composition other than
// drawing over, so that a pixel after a drawing depends on that pixel before it
// and on what is drawn alone.
#pragma once

class QImage;
class QPainter;

// The painter's image and its device pixels per unit; null for any other
// painter.
QImage* PlainCanvas(QPainter& APainter, int& ARatio);
