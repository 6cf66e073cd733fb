#include "link/UrlLogin.h"

#include <QUrl>

namespace vantrel {

QString withPasswordMasked(QStringView text)
{
    const qsizetype scheme = text.indexOf(u"://");
    if (scheme < 0)
        return text.toString();
    const qsizetype start = scheme + 3;
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < start)
        return text.toString();
    // An "@" in a URL's path (a topic level) is no login.
    const QUrl url(text.toString(), QUrl::StrictMode);
    if (url.isValid() && url.userInfo().isEmpty())
        return text.toString();
    const qsizetype colon = text.indexOf(u':', start);
    if (colon < 0 || colon > at)
        return text.toString();
    return text.first(colon + 1).toString() + QStringLiteral("***") + text.sliced(at).toString();
}

}  // namespace vantrel
