// The pictures of the virtual operator's command buttons, painted at the given size: RUN on a
// green disc, STOP on a red octagon, JOG on a green plate.
#pragma once

#include <QPixmap>

namespace vantrel {

enum class CommandPicture { Run, Stop, Jog };

QPixmap commandPicture(CommandPicture picture, int size);

}  // namespace vantrel
