#include "link/serial/NetworkConnection.h"

#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace vantrel {

namespace {

MakeNetworkConnection loadModule(QString* error)
{
    static MakeNetworkConnection make = nullptr;
    if (make)
        return make;
    // The program's own folder, whichever program asks (the program, vantrel-cli, a test):
    // the build puts the module beside them, an install in ../lib/vantrel.
    const QString dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QStringList places{dir + QStringLiteral("/vantrel_network.so"),
                             dir + QStringLiteral("/../lib/vantrel/vantrel_network.so")};
    QString reason;
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        QLibrary module(place);
        make = reinterpret_cast<MakeNetworkConnection>(module.resolve(MakeNetworkConnectionSymbol));
        if (make)
            return make;
        reason = module.errorString();
    }
    *error = QStringLiteral("the program's network module cannot be loaded: %1")
                 .arg(reason.isEmpty() ? QStringLiteral("%1 is not there").arg(places.first()) : reason);
    return nullptr;
}

}  // namespace

std::unique_ptr<NetworkConnection> makeNetworkConnection(QString* error)
{
    const MakeNetworkConnection make = loadModule(error);
    return make ? std::unique_ptr<NetworkConnection>(make()) : nullptr;
}

}  // namespace vantrel
