#include "link/CommPort.h"

namespace vantrel {

namespace {

std::optional<int> portNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    int n = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    if (n < 1 || n > CommPortCount)
        return std::nullopt;
    return n;
}

bool isAbsolutePath(QStringView text) { return text.size() > 1 && text.startsWith(u'/'); }

}  // namespace

CommPort CommPort::com(int number)
{
    CommPort port;
    port.number_ = number;
    return port;
}

CommPort CommPort::device(const QString& absolutePath)
{
    CommPort port;
    port.number_ = 0;
    port.path_ = absolutePath;
    return port;
}

std::optional<CommPort> CommPort::fromText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (isAbsolutePath(t))
        return device(t.toString());
    if (t.size() > 3 && t.first(3).compare(u"com", Qt::CaseInsensitive) == 0) {
        if (const std::optional<int> n = portNumber(t.sliced(3)))
            return com(*n);
    }
    return std::nullopt;
}

std::optional<CommPort> CommPort::fromSettingsText(QStringView text)
{
    if (isAbsolutePath(text))
        return device(text.toString());
    if (const std::optional<int> n = portNumber(text))
        return com(*n);
    return std::nullopt;
}

QString CommPort::text() const { return number_ > 0 ? QStringLiteral("Com%1").arg(number_) : path_; }

QString CommPort::settingsText() const { return number_ > 0 ? QString::number(number_) : path_; }

QString CommPort::devicePath() const
{
    return number_ > 0 ? QStringLiteral("/dev/ttyS%1").arg(number_ - 1) : path_;
}

QStringList standardCommPortNames()
{
    QStringList names;
    for (int n = 1; n <= CommPortCount; ++n)
        names << CommPort::com(n).text();
    return names;
}

QStringList extraCommPortDevices(const QStringList& foundDevices)
{
    QStringList standard;
    for (int n = 1; n <= CommPortCount; ++n)
        standard << CommPort::com(n).devicePath();
    QStringList extra;
    for (const QString& device : foundDevices) {
        if (!device.isEmpty() && !standard.contains(device) && !extra.contains(device))
            extra << device;
    }
    return extra;
}

QString notASerialPortText(const QString& text)
{
    return text + QStringLiteral(
                      " is not a serial port. Choose one from the list or type its device path, for example "
                      "/dev/ttyUSB0.");
}

}  // namespace vantrel
