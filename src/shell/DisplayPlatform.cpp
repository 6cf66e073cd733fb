#include "shell/DisplayPlatform.h"

namespace vantrel {

QByteArray preferredPlatform(const QByteArray& qpaPlatform, const QByteArray& display,
                             const QList<QByteArray>& arguments)
{
    if (!qpaPlatform.isEmpty() || display.isEmpty())
        return {};
    // Qt takes "-platform NAME" from anywhere on the command line (the program name aside).
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            return {};
    }
    return QByteArrayLiteral("xcb;wayland");
}

PlatformArguments::PlatformArguments(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        arguments_.append(QByteArray(argv[i]));
    const QByteArray platform =
        preferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), arguments_);
    if (!platform.isEmpty()) {
        // After the program name, before the user's arguments: a parameter file named after it
        // stays the last argument.
        const qsizetype at = arguments_.isEmpty() ? 0 : 1;
        arguments_.insert(at, platform);
        arguments_.insert(at, QByteArrayLiteral("-platform"));
    }
    for (QByteArray& argument : arguments_)
        pointers_.push_back(argument.data());
    argc_ = static_cast<int>(arguments_.size());
    // QApplication may look for the end of the list.
    pointers_.push_back(nullptr);
}

}  // namespace vantrel
