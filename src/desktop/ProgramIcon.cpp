/*
 * Serves the compiled-in SVG as the window icon and as raw bytes, which are empty when the
 * resource cannot be opened.
 */
#include "desktop/ProgramIcon.h"

#include <QFile>

namespace vantrel {
namespace {

const QString kResource = QStringLiteral(":/icons/vantrel.svg");

}  // namespace

QIcon programIcon()
{
    return QIcon(kResource);
}

QByteArray programIconSvg()
{
    QFile file(kResource);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace vantrel
