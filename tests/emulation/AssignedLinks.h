// Every input destination, output source, internal link and the min/max source of the shipped
// table pointed at a valid tag, so that one tick runs every instance's whole formula.
#pragma once

#include "model/ModelState.h"

namespace vantrel::test {

inline void assignEveryLink(ModelState& state)
{
    auto set = [&state](int tag, int value) { state.Params.at(static_cast<std::size_t>(tag)).Value = value; };
    // Digital inputs drive the threshold inputs, resets and the auxiliary PI.
    const int digital[] = {177, 183, 311, 322, 413, 350, 351};
    for (int n = 1; n <= 7; ++n)
        set(n, digital[n - 1]);
    // Analog inputs feed the current, velocity and field loops.
    const int analog[] = {97, 98, 129, 194, 342};
    for (int n = 1; n <= 5; ++n)
        set(22 + n, analog[n - 1]);
    set(63, 195);   // frequency input into TFB
    set(81, 193);   // analog outputs show the velocity feedback and the final current demand
    set(82, 101);
    set(89, 352);   // frequency/digital output and relays watch the PI error and the inputs
    set(69, 139);
    set(70, 164);
    set(71, 352);
    for (int k = 1; k <= 20; ++k) {
        set(364 + 2 * k, 139 + (k - 1) % 5);
        set(365 + 2 * k, 200 + k);
    }
    set(412, 193);  // min/max of the velocity feedback
}

}  // namespace vantrel::test
