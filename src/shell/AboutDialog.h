// The About box: program title and version, the maker's contact block, the credit line and a
// button that starts the desktop's system information program.
#pragma once

#include "model/UiSeam.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace vantrel {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // Starts the system information program; false when there is none or it cannot start.
    using Launcher = std::function<bool()>;

    explicit AboutDialog(MessagePrompt& messages, QWidget* parent = nullptr, Launcher launcher = {});

    // "Version " and major.minor.revision.
    static QString versionText(int major, int minor, int revision);

    void StartSysInfo();

private:
    MessagePrompt& messages_;
    Launcher launcher_;
};

}  // namespace vantrel
