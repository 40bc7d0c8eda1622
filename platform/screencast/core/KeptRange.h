#pragma once

namespace screencast {

// The part of a recording the user keeps, in seconds from its start.
struct KeptRange {
    double beginS = 0.0;
    double endS = 0.0;
};

} // namespace screencast
