/*
 * Opens the address with the given opener, or the desktop's when the opener is empty; when opening
 * fails, it shows a message with the address under the program's title.
 */
#include "shell/WebPage.h"

#include "model/ParameterModel.h"

#include <QDesktopServices>

namespace vantrel {

QString webFallbackText(const QString& address)
{
    return QStringLiteral("No web browser could be opened. The address is:\r\n\r\n") + address;
}

void showWebPage(const QString& address, MessagePrompt& messages, const UrlOpener& open)
{
    const QUrl url(address);
    const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
    if (!opened)
        messages.message(kAppTitle, webFallbackText(address), MessageIcon::Information, MessageButtons::Ok);
}

}  // namespace vantrel
