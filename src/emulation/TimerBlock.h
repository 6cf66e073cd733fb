// The timer block's emulation, which runs only while the Timer window is open: the window's
// refresh applies the reset and sets the output, and a one-second timer counts the timer value
// up. Both write Value only, like the block models of the emulation tick.
#pragma once

namespace vantrel {

class ParameterModel;

struct TimerBlock {
    // The refresh's step. Online it changes nothing; offline an active reset (Reset differs from
    // Reset Invert) holds the timer value at 0, and the output takes Greater Than while the timer
    // value lies above the threshold, else Less Than or Equal. True when the one-second timer
    // must run: offline with the reset inactive.
    static bool onRefresh(ParameterModel& model, bool online);

    // The one-second step: offline, a timer value below 2400 rises by 10; online nothing, so the
    // value stays at what the drive reports even in the moment before the next refresh stops the
    // timer.
    static void onSecond(ParameterModel& model, bool online);
};

}  // namespace vantrel
