// The port dialog "Select Comm Settings": Com1..Com16, then the other serial devices found when
// it opens, then the ports used before; a device path or a network port (socket://HOST:PORT,
// rfc2217://HOST:PORT) can be typed. Every way of closing it while offline sets the chosen
// port; while online the list is disabled and the port stays as it was. OK with a text that names
// no port says so and keeps the dialog open; closing another way with such a text keeps the
// previous port. Below the port, the drive's name: the name the change journal gives every value
// sent to this drive (kept by the caller beside the port), changed on OK or any other close.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

class HelpSeam;
class OnlineController;

// The system locations of the serial devices the system knows now.
QStringList availableSerialDevices();

class FormCommunications : public QDialog {
    Q_OBJECT
public:
    static const QString kHelpTopic;

    FormCommunications(OnlineController& online, HelpSeam* help, QWidget* parent = nullptr,
                       const std::function<QStringList()>& findDevices = availableSerialDevices);

    // Offers the ports used before (after the ones found) and hands the list back, the chosen
    // port first, when the dialog closes with one.
    void setRecentPorts(const QStringList& recent, std::function<void(const QStringList&)> keep);
    // Shows the drive's name and hands the edited one back (spaces at the ends taken off) when
    // the dialog closes with a port; online too, as the name changes nothing on the line.
    void setDriveName(const QString& name, std::function<void(const QString&)> keep);

    QComboBox* comboCommPort() const { return combo_; }
    QLineEdit* textDriveName() const { return driveName_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* helpButton() const { return helpButton_; }

    void done(int result) override;

private:
    void commandOk();
    void showHelp();

    OnlineController& online_;
    HelpSeam* help_;
    QLabel* label_;
    QComboBox* combo_;
    QLabel* driveNameLabel_;
    QLineEdit* driveName_;
    QPushButton* ok_;
    QPushButton* helpButton_;
    QStringList recent_;
    std::function<void(const QStringList&)> keepRecent_;
    std::function<void(const QString&)> keepDriveName_;
};

}  // namespace vantrel
