// The program's help object: the help file, the settings of the next request and the display
// operations, shown in the one shared HelpWindow. Its messages go through the message seam
// (title "HTML Help Class", no owner window).
#pragma once

#include "help/HelpContent.h"
#include "help/HelpSeam.h"
#include "model/UiSeam.h"

#include <QObject>
#include <QPointer>

namespace vantrel {

class HelpWindow;

class HelpService : public QObject, public HelpSeam {
    Q_OBJECT
public:
    explicit HelpService(MessagePrompt& messages, QObject* parent = nullptr);
    ~HelpService() override;

    // Properties of the next request.
    QString CHMFile;
    bool HHShowOnTop = false;
    QString HHTopicURL;
    QString HHWindow;
    QString HHKeyword;
    QString HHDefaultURL;
    QString HHMsgText;
    QString HHMsgTitle;
    int HHPopupType = 0;
    QString HHPopupText;

    void HHDisplayTopicURL(QWidget* callingForm);
    void HHDisplayContents(QWidget* callingForm);
    void HHDisplayIndex(QWidget* callingForm);
    void HHDisplaySearch(QWidget* callingForm);
    void HHDisplayKeyword(QWidget* callingForm);
    void HHDisplayPopup(QWidget* callingForm);
    void HHInvokeWhatsThisHelp(QWidget* callingForm);
    // Closes and deletes the help window; nothing happens when none is open.
    void HHClose();

    // The help window of the last request; warns and returns null when there is none.
    HelpWindow* HHWndHandle();
    // The help engine is part of the program.
    bool HHInstalled() const { return true; }
    static QString HHSetHelpFile(int intSelHelpFile);

    // The help back-end is compiled in, so it cannot be too old: always true, no message.
    bool HHVerifyMinConfig(int minHHVersion, int minIEVersion);
    // There is no separate component to measure.
    QString HHVersion() const;
    QString IEVersion() const;
    QString HHFriendlyName() const;
    QString IEFriendlyName() const;

    // Completes a bare file name with the program's folder, in place; warns when the file is missing.
    bool EnsureFileExists(QString& fileToFind);

    // The seam: a window's Help button and F1.
    void showTopic(QWidget* caller, const QString& topic) override;

    // What the last display request asked for: the target ("file" or "file>window") and owner.
    struct Request {
        QString target;
        QWidget* owner = nullptr;
    };
    const Request& lastRequest() const { return lastRequest_; }
    // The open help window, if any (no message).
    HelpWindow* window() const { return window_; }

private:
    enum class Command { Topic, Contents, Index, Search, Keyword };
    void display(QWidget* callingForm, Command command);
    bool IsHelpFileName(const QString& file);
    HelpWindow* windowFor(QWidget* owner);
    void ShowWarningMessage(const QString& text);

    MessagePrompt& messages_;
    HelpLibrary library_;
    QPointer<HelpWindow> window_;
    Request lastRequest_;
};

}  // namespace vantrel
