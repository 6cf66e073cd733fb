// The serial port the program talks to the drive on, as the user names it: "Com1".."Com16" for
// the first sixteen standard ports (ComN is /dev/ttyS(N-1)), or the absolute path of any other
// device (a USB adapter, a pseudo-terminal). The settings store keeps the number of a ComN port
// and the path of any other.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vantrel {

inline constexpr int CommPortCount = 16;

class CommPort {
public:
    // Com1, the port the program starts with.
    CommPort() = default;
    static CommPort com(int number);  // 1..CommPortCount
    static CommPort device(const QString& absolutePath);

    // What the user types or picks: "ComN" (any letter case, N 1..16) or an absolute path.
    // Blanks around the text do not count. Anything else is no port.
    static std::optional<CommPort> fromText(QStringView text);
    // "Options"/"CommPort": the number of a ComN port, or a path. Anything else is no port.
    static std::optional<CommPort> fromSettingsText(QStringView text);

    QString text() const;          // "Com5" or "/dev/ttyUSB0"
    QString settingsText() const;  // "5" or "/dev/ttyUSB0"
    QString devicePath() const;    // "/dev/ttyS4" or "/dev/ttyUSB0"
    int number() const { return number_; }  // 0 for a device path

    friend bool operator==(const CommPort&, const CommPort&) = default;

private:
    int number_ = 1;
    QString path_;
};

// "Com1".."Com16", the names every port list starts with.
QStringList standardCommPortNames();

// The paths of the devices found (QSerialPortInfo's system locations) that are not one of the
// standard ports, in the order found and without repeats.
QStringList extraCommPortDevices(const QStringList& foundDevices);

// The refusal of a text that names no port.
QString notASerialPortText(const QString& text);

}  // namespace vantrel
