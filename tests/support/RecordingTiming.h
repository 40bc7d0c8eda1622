#pragma once

// How far a recording's streams may lie from the time it recorded, for tests of
// the real engine, in seconds. Each bound follows from the frame interval, never
// from how fast a machine happens to be.
namespace recordingtiming {

// A picture takes the frame slot its capture time rounds to, moved by less than
// a slot so that a stretch of pictures begins on a slot: it shows up to a slot
// before its capture, half a slot after it at most.
constexpr double pictureOffsetS(int frameRate)
{
    return 1.0 / frameRate;
}

// The picture stream ends where the recorded time rounds to among those slots,
// and its last picture lasts a whole slot.
constexpr double pictureEndSlackS(int frameRate)
{
    return 1.5 / frameRate;
}

// A stretch after a pause whose first picture falls in the slot the stretch
// before ended in starts in the next slot: its pictures lie up to a slot later.
constexpr double resumedStretchLateS(int frameRate)
{
    return 1.0 / frameRate;
}

// The sound track starts one AAC frame early, which moves the sound's end by as much.
constexpr double AacFrameS = 1024.0 / 48000;

// Sound and picture of one file end together this closely.
constexpr double streamEndsApartS(int frameRate)
{
    return pictureEndSlackS(frameRate) + AacFrameS;
}

// A file keeps a picture's time in its own time base, which splits a frame slot
// finely (a hundredth of a second in a GIF, whose rates are whole hundredths).
constexpr double fileTimestampS(int frameRate)
{
    return 0.1 / frameRate;
}

} // namespace recordingtiming
