// Help > the maker's web page: the desktop's browser opens the address. When none can, a message
// gives the address on a line of its own, so it is read and copied whole, never broken.
#pragma once

#include "model/UiSeam.h"

#include <QUrl>

#include <functional>

namespace vantrel {

using UrlOpener = std::function<bool(const QUrl&)>;

// The message shown when no browser could be opened.
QString webFallbackText(const QString& address);

// Opens the address with the opener (the desktop's by default); on failure shows the message.
void showWebPage(const QString& address, MessagePrompt& messages, const UrlOpener& open = {});

}  // namespace vantrel
