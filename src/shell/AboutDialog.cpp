/*
 * Builds the About box in its constructor: an icon beside a column of title, version, contact text
 * and credit line split by etched rules, with OK and System Info buttons below. OK accepts the
 * dialog. System Info calls the launcher, which is SystemInfoLauncher::start when none is passed,
 * and a false result shows a message through the MessagePrompt. That prompt is held by reference,
 * so it must outlive the dialog.
 */
#include "shell/AboutDialog.h"

#include "Version.h"
#include "desktop/MakerInfo.h"
#include "desktop/ProgramIcon.h"
#include "desktop/SystemInfoLauncher.h"
#include "model/ParameterModel.h"
#include "widgets/FixedFrame.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {
namespace {

// A sunken horizontal frame used as a separator rule; the name lets it be found by objectName. It
// has no parent until the layout it joins takes it.
QFrame* etchedLine(const QString& name)
{
    auto* line = new QFrame;
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

QString AboutDialog::versionText(int major, int minor, int revision)
{
    // Each arg fills the lowest placeholder left, so versionText(2, 5, 17) gives "Version 2.5.17".
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

AboutDialog::AboutDialog(MessagePrompt& messages, QWidget* parent, Launcher launcher)
    : QDialog(parent), messages_(messages), launcher_(launcher ? std::move(launcher) : Launcher(&SystemInfoLauncher::start))
{
    useFixedFrame(*this);
    const QString title = kAppTitle;
    setWindowTitle(QStringLiteral("About ") + title);
    const QIcon icon = programIcon();
    setWindowIcon(icon);

    auto* picIcon = new QLabel;
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(icon.pixmap(48, 48));
    picIcon->setAlignment(Qt::AlignTop);

    auto* lblTitle = new QLabel(title);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    // Scaled from the label's own size, so the title stays 1.6 times whatever font labels get: 9
    // pt becomes 14.4 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    // The suffix follows the revision directly, with no separator.
    auto* lblVersion = new QLabel(versionText(version::kMajor, version::kMinor, version::kRevision) + QLatin1String(version::kSuffix));
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    // Each CR LF pair in the contact block becomes a single newline before the label shows it.
    auto* lblDescription = new QLabel(maker::contactBlock().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* lblDisclaimer = new QLabel(QString::fromUtf8(maker::kCreditLine));
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."));
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));

    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addWidget(etchedLine(QStringLiteral("Line1_2")));
    text->addWidget(lblDescription);
    text->addWidget(etchedLine(QStringLiteral("Line1_3")));
    text->addWidget(lblDisclaimer);

    auto* top = new QHBoxLayout;
    top->addWidget(picIcon);
    // Stretch factor 1: the text column takes any spare width, and the icon keeps its own.
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &AboutDialog::StartSysInfo);
}

void AboutDialog::StartSysInfo()
{
    // The message appears only when the launcher returns false.
    if (!launcher_())
        messages_.message(kAppTitle, QStringLiteral("System Information Is Unavailable At This Time"),
                          MessageIcon::None, MessageButtons::Ok);
}

}  // namespace vantrel
