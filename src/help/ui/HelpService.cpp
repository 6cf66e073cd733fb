#include "help/ui/HelpService.h"

#include "help/HelpVersion.h"
#include "help/ui/ChmBrowser.h"
#include "help/ui/HelpWindow.h"
#include "widgets/X11WindowManager.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QWhatsThis>

#include <optional>

namespace vantrel {
namespace {

const QString kMessageTitle = QStringLiteral("HTML Help Class");

}  // namespace

HelpService::HelpService(MessagePrompt& messages, QObject* parent) : QObject(parent), messages_(messages) {}

HelpService::~HelpService()
{
    HHClose();
}

void HelpService::ShowWarningMessage(const QString& text)
{
    messages_.message(kMessageTitle, text, MessageIcon::Exclamation, MessageButtons::Ok);
}

bool HelpService::IsHelpFileName(const QString& file)
{
    if (file.right(3).compare(u"chm", Qt::CaseInsensitive) == 0)
        return true;
    ShowWarningMessage(file + QStringLiteral(" is not a valid HTML Help file."));
    return false;
}

bool HelpService::EnsureFileExists(QString& fileToFind)
{
    // Without a help-file registry a bare name always means the program's own folder.
    if (!fileToFind.contains(u'/'))
        fileToFind = QCoreApplication::applicationDirPath() + u'/' + fileToFind;
    if (QFileInfo(fileToFind).isFile())
        return true;
    ShowWarningMessage(QStringLiteral("The file ") + fileToFind + QStringLiteral(" does not exist.") + u'\n'
                       + QStringLiteral("Please make sure the correct path and file name have been specified."));
    return false;
}

HelpWindow* HelpService::windowFor(QWidget* owner)
{
    if (!window_)
        window_ = new HelpWindow(owner);
    else if (window_->parentWidget() != owner)
        window_->setOwner(owner);  // hides it; shown again below
    return window_;
}

void HelpService::display(QWidget* callingForm, Command command)
{
    if (!IsHelpFileName(CHMFile))
        return;
    if (!EnsureFileExists(CHMFile))
        return;
    const QString windowType = HHWindow.trimmed();
    // Our viewer has one window, so a named window type opens in it too.
    lastRequest_.target = windowType.isEmpty() ? CHMFile : CHMFile + u'>' + windowType;
    // Owned by the window that asked: a widget inside a window cannot own one, its window does.
    // Help from a block window stays open when the block window closes.
    lastRequest_.owner = HHShowOnTop && callingForm ? callingForm->window() : nullptr;

    // An open help window keeps its frame, even when it changes owner, where that leaves the
    // window that asked free (see HelpWindow::placeOver); one that opens comes up over that window.
    std::optional<QRect> open;
    if (window_ && window_->isVisible())
        open = window_->screenFrame();
    QString error;
    auto content = library_.get(CHMFile, &error);
    HelpWindow* window = windowFor(lastRequest_.owner);
    window->setContent(content, error);
    switch (command) {
    case Command::Topic: window->showTopic(HHTopicURL); break;
    case Command::Contents: window->showContents(); break;
    case Command::Index: window->showIndex(); break;
    case Command::Search: window->showSearch(); break;
    case Command::Keyword:
        if (window->showKeyword(HHKeyword))
            break;
        if (!HHDefaultURL.isEmpty()) {
            window->showTopic(HHDefaultURL);
        } else if (!HHMsgText.isEmpty()) {
            messages_.message(HHMsgTitle, HHMsgText, MessageIcon::None, MessageButtons::Ok);
            if (!window->isVisible())
                delete window;
            return;
        } else if (content) {
            window->showTopic(content->defaultTopic());
        }
        break;
    }
    window->placeOver(callingForm, open);
    // Minimised by the user, it comes back: raising and activating alone leave it minimised
    // under some window managers (kwin_x11).
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    const bool stillShown = window->isVisible();
    window->show();
    window->raise();
    window->activateWindow();
    // An open window asked for again takes the keyboard as the user asked: a request of the
    // program alone may be refused while the window manager believes another window is in use.
    if (stillShown)
        x11::activateForTheUser(*window);
}

void HelpService::HHDisplayTopicURL(QWidget* callingForm) { display(callingForm, Command::Topic); }
void HelpService::HHDisplayContents(QWidget* callingForm) { display(callingForm, Command::Contents); }
void HelpService::HHDisplayIndex(QWidget* callingForm) { display(callingForm, Command::Index); }
void HelpService::HHDisplaySearch(QWidget* callingForm) { display(callingForm, Command::Search); }
void HelpService::HHDisplayKeyword(QWidget* callingForm) { display(callingForm, Command::Keyword); }

void HelpService::HHDisplayPopup(QWidget* callingForm)
{
    // Only literal text: our help has no popup text files or string resources.
    if (HHPopupType == 4 && !HHPopupText.isEmpty())
        QWhatsThis::showText(QCursor::pos(), HHPopupText, callingForm);
}

void HelpService::HHInvokeWhatsThisHelp(QWidget*)
{
    QWhatsThis::enterWhatsThisMode();
}

void HelpService::HHClose()
{
    if (window_) {
        window_->close();
        delete window_.data();
    }
}

HelpWindow* HelpService::HHWndHandle()
{
    if (!window_)
        ShowWarningMessage(QStringLiteral("No HTML Help window handle to retrieve."));
    return window_;
}

QString HelpService::HHSetHelpFile(int intSelHelpFile)
{
    switch (intSelHelpFile) {
    case 1: return QCoreApplication::applicationDirPath() + QStringLiteral("/Library.chm");
    case 2: return QStringLiteral("Library.txt");
    default: return {};
    }
}

bool HelpService::HHVerifyMinConfig(int, int)
{
    return true;
}

QString HelpService::HHVersion() const { return helpversion::kUnknown; }
QString HelpService::IEVersion() const { return helpversion::kUnknown; }
QString HelpService::HHFriendlyName() const { return helpversion::LookupHHFriendlyName(HHVersion()); }
QString HelpService::IEFriendlyName() const { return helpversion::LookupIEFriendlyName(IEVersion()); }

void HelpService::showTopic(QWidget* caller, const QString& topic)
{
    HHTopicURL = topic;
    HHDisplayTopicURL(caller);
}

}  // namespace vantrel
