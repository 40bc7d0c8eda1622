#pragma once

#include <QImage>
#include <QLineF>
#include <QRect>
#include <QVector>

namespace screencast {

// Mosaic strengths the program offers; others are taken as the nearest of them.
constexpr int kMosaicStrengthMin = 1;
constexpr int kMosaicStrengthMax = 20;
// What a capture blurs with until the program says otherwise: its toolbar emits
// its first value before the program listens.
constexpr int kMosaicStrengthDefault = 10;

// The edge of a mosaic block in picture pixels: 4 at strength 1, 42 at 20.
int MosaicBlockPx(int strength);

// Replaces the pixels of picture inside area by the average colour of their
// block, each channel rounded to the nearest. Blocks lie on a grid of
// MosaicBlockPx(strength) squares from the picture's top-left corner, so areas
// mosaicked apart meet without a seam; a block cut by area's edge (or the
// picture's) averages only its pixels inside. 32-bit pictures only: any other
// is left as it is.
void Mosaic(QImage& picture, const QRect& area, int strength);

// The grid blocks of edge blockPx (see Mosaic) that a stroke of widthPx along
// segment touches: every block with a pixel centre within half the width of the
// segment, and always the blocks of its two ends. Unclipped; in no set order.
QVector<QRect> MosaicBlocksAlong(const QLineF& segment, double widthPx, int blockPx);

} // namespace screencast
