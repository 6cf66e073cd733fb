// The program icon: an SVG compiled into the program. It is every window's icon and, installed
// per user into the hicolor theme, the "vantrel" icon that the desktop entry names.
#pragma once

#include <QByteArray>
#include <QIcon>

namespace vantrel {

QIcon programIcon();
// The SVG file's bytes, as installed into the icon theme.
QByteArray programIconSvg();

}  // namespace vantrel
