#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>

// A watermark's drop shadow; copied by value wherever it goes.
struct ShadowParam {
    bool m_bShadow = false;
    QColor m_clrShadow = QColor(0, 0, 0, 255);
    int m_OffsetX = 2;
    int m_OffsetY = 2;
    int m_Blur = 2;
};

// One watermark of the library: a picture, or text rendered to a picture, with its place in the
// recorded frame, its size, opacity and shadow.
class WaterMarkData {
public:
    // The default picture watermark. Makes sure the library's default picture WaterMark.png exists
    // (copied from the program's resources), so every record names a picture that loads.
    WaterMarkData();

    // Compares every field; a text watermark's picture path is a rendering of its text, so two
    // text watermarks that differ only there are equal.
    bool operator==(const WaterMarkData& other) const;
    bool operator!=(const WaterMarkData& other) const { return !(*this == other); }

    QString m_strWaterMarkName;
    bool m_bPic = true;
    // Top, right, bottom, left; -1 leaves that side free. Always four entries.
    QList<int> m_lstMargin { -1, 60, 60, -1 };
    // Invalid: the picture's own size.
    QSize m_ItemSize;
    QString m_strWatermarkText;
    QFont m_font;
    QColor m_clrTextWatermark;
    QString m_strWaterMarkPath;
    // Per cent, 0..100.
    int m_nOpacity = 100;
    ShadowParam m_shadowParam;
};
