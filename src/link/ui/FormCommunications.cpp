/*
 * Dialog that picks the drive's comm port and names the drive. The editable port list holds the
 * standard names, devices found on the system, the current port and, after setRecentPorts(),
 * recent ports that parse as a CommPort. OK refuses text that names no port while offline. done()
 * runs however the dialog closes: it stores the name through its callback, and while offline it
 * also stores the port on the controller and updates the recent list.
 */
#include "link/ui/FormCommunications.h"

#include "help/ui/HelpKey.h"
#include "link/OnlineController.h"
#include "widgets/FixedFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>

namespace vantrel {

const QString FormCommunications::kHelpTopic = QStringLiteral("Communications.htm");

namespace {
// Long enough for a plant's naming ("Line 4 / Press 2 / Main drive"), short enough for a column.
constexpr int kDriveNameMaxLength = 64;
}  // namespace

// System locations of the serial ports Qt finds, for use as findDevices.
QStringList availableSerialDevices()
{
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    return devices;
}

FormCommunications::FormCommunications(OnlineController& online, HelpSeam* help, QWidget* parent,
                                       const std::function<QStringList()>& findDevices)
    : QDialog(parent),
      online_(online),
      help_(help)
{
    useFixedFrame(*this);
    setObjectName(QStringLiteral("FormCommunications"));
    setWindowTitle(QStringLiteral("Select Comm Settings"));

    label_ = new QLabel(QStringLiteral("Com Port:"), this);
    label_->setObjectName(QStringLiteral("LabelCommPort"));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("ComboCommPort"));
    // Editable so a device path or network URL can be typed; NoInsert keeps typed text out of the
    // list.
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMinimumContentsLength(16);
    label_->setBuddy(combo_);

    QStringList items = standardCommPortNames();
    items << extraCommPortDevices(findDevices ? findDevices() : QStringList());
    const QString current = online_.commPort().text();
    // The current port is always an item, so indexOf() below never gives -1.
    if (!items.contains(current))
        items << current;
    combo_->addItems(items);
    combo_->setCurrentIndex(items.indexOf(current));
    // The port can only change offline; the drive name stays editable.
    combo_->setEnabled(!online_.isOnline());

    driveNameLabel_ = new QLabel(QStringLiteral("Drive &Name:"), this);
    driveNameLabel_->setObjectName(QStringLiteral("LabelDriveName"));
    driveName_ = new QLineEdit(this);
    driveName_->setObjectName(QStringLiteral("TextDriveName"));
    driveName_->setMaxLength(kDriveNameMaxLength);
    driveName_->setPlaceholderText(QStringLiteral("e.g. Line 4 drive 2"));
    driveNameLabel_->setBuddy(driveName_);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("CommandOK"));
    ok_->setDefault(true);
    helpButton_ = new QPushButton(QStringLiteral("Help"), this);
    helpButton_->setObjectName(QStringLiteral("CommandHelp"));
    connect(ok_, &QPushButton::clicked, this, &FormCommunications::commandOk);
    connect(helpButton_, &QPushButton::clicked, this, &FormCommunications::showHelp);
    if (help_)
        installHelpKey(this, kHelpTopic, *help_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label_, 0, 0);
    layout->addWidget(combo_, 0, 1, 1, 2);
    layout->addWidget(driveNameLabel_, 1, 0);
    layout->addWidget(driveName_, 1, 1, 1, 2);
    layout->addWidget(ok_, 2, 1);
    layout->addWidget(helpButton_, 2, 2);
}

void FormCommunications::setRecentPorts(const QStringList& recent, std::function<void(const QStringList&)> keep)
{
    recent_ = recent;
    keepRecent_ = std::move(keep);
    const QString current = combo_->currentText();
    for (const QString& text : recent) {
        // Texts that parse as no port, and duplicates, are skipped.
        if (CommPort::fromText(text) && combo_->findText(text) < 0)
            combo_->addItem(text);
    }
    // Adding items can move the selection, so the earlier text is selected again.
    combo_->setCurrentIndex(combo_->findText(current));
}

void FormCommunications::setDriveName(const QString& name, std::function<void(const QString&)> keep)
{
    driveName_->setText(name);
    keepDriveName_ = std::move(keep);
}

void FormCommunications::commandOk()
{
    const QString text = combo_->currentText();
    // Online, the disabled port combo is not checked. Offline, an unusable text shows a message
    // and the dialog stays open with focus on the port.
    if (!online_.isOnline() && !CommPort::fromText(text)) {
        if (MessagePrompt* prompt = online_.model().seam().messages)
            prompt->message(kAppTitle, notASerialPortText(text), MessageIcon::Exclamation, MessageButtons::Ok);
        combo_->setFocus();
        return;
    }
    accept();
}

// Covers accept and reject alike, so Escape still keeps a valid edit.
void FormCommunications::done(int result)
{
    // A text that names no port closes with the previous port and drops the edit with it.
    if (keepDriveName_ && (online_.isOnline() || CommPort::fromText(combo_->currentText())))
        keepDriveName_(driveName_->text().trimmed());
    // Online, the port is left as it is.
    if (!online_.isOnline()) {
        if (const std::optional<CommPort> port = CommPort::fromText(combo_->currentText())) {
            online_.setCommPort(*port);
            if (keepRecent_)
                keepRecent_(rememberedPorts(recent_, *port));
        }
    }
    QDialog::done(result);
}

// Without a help seam the button does nothing.
void FormCommunications::showHelp()
{
    if (help_)
        help_->showTopic(this, kHelpTopic);
}

}  // namespace vantrel
