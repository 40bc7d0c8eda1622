#pragma once

#include <QString>

namespace screencast {

// The zoom tip's text: each "%d" of format, in turn, becomes width, height, left
// and top; any other text stays as it is, so a translated format can never read
// what is not there. An empty format gives "%d x %d\nLeft:%d Top:%d".
QString FormatZoomTip(const QString& format, int width, int height, int left, int top);

} // namespace screencast
