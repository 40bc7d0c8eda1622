#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace screencast {

// Private options of an FFmpeg encoder or muxer, by name.
using OptionList = std::vector<std::pair<const char*, QString>>;

} // namespace screencast
