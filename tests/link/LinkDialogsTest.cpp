// The link's dialogs on the offscreen platform: the port dialog, the start-up mode dialog and the
// progress window.
#include "link/OnlineController.h"
#include "link/ui/FormCommunications.h"
#include "link/ui/FormProgressBar.h"
#include "link/ui/FormSelectCommMode.h"
#include "support/FakeSeam.h"
#include "support/RecordingHelp.h"
#include "support/link/ClockWaiter.h"
#include "support/link/FakeSerialPort.h"
#include "support/link/ManualClock.h"
#include "support/presets_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

namespace vantrel::test {
namespace {

// Wires a real OnlineController to a fake serial port, timers and a waiter that all run on one
// ManualClock. The dialogs under test act on this controller.
class LinkDialogs : public ::testing::Test {
protected:
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    ManualClock clock;
    ManualTimer scanTimer{clock}, replyTimer{clock}, pauseTimer{clock};
    FakeSerialPort port{clock};
    ClockWaiter waiter{clock};
    OnlineController online{model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, waiter};
    RecordingHelp help;

    void SetUp() override
    {
        InMemoryPresets presets(shippedPresets());
        model.InitGlobals(presets);
        // The seam's online pointer is aimed at the real controller so that dialogs reaching
        // through the seam see it. TearDown points it back at the fake and checks that every
        // queued message answer was used.
        fakes.seam.online = &online;
    }
    void TearDown() override
    {
        EXPECT_TRUE(fakes.messages.allAnswersUsed());
        fakes.seam.online = &fakes.online;
    }

    // The device list given to each form. /dev/ttyS0 is Com1's device, so only /dev/ttyUSB0 is
    // added after the sixteen Com entries.
    static QStringList devices() { return {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}; }
};

TEST_F(LinkDialogs, PortDialogListsThePortsAndPreselectsTheCurrentOne)
{
    // The combo holds Com1..Com16 plus /dev/ttyUSB0, 17 entries in all. Com5 sits at index 4, and
    // the help button opens Communications.htm.
    online.setCommPort(CommPort::com(5));
    FormCommunications form(online, &help, nullptr, devices);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Comm Settings"));
    QComboBox* combo = form.comboCommPort();
    ASSERT_EQ(combo->count(), 17);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Com1"));
    EXPECT_EQ(combo->itemText(15), QStringLiteral("Com16"));
    EXPECT_EQ(combo->itemText(16), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(combo->currentIndex(), 4);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(combo->isEditable());

    form.helpButton()->click();
    ASSERT_EQ(help.shown.size(), 1u);
    EXPECT_EQ(help.shown[0].second, QStringLiteral("Communications.htm"));
}

// While offline, OK, reject and close all store the selection; index 1 is Com2.
TEST_F(LinkDialogs, PortDialogSetsTheChoiceOnAnyCloseWhileOffline)
{
    struct Case {
        const char* how;
        std::function<void(FormCommunications&)> close;
    };
    const Case cases[] = {
        {"OK", [](FormCommunications& f) { f.okButton()->click(); }},
        {"reject", [](FormCommunications& f) { f.reject(); }},
        {"close", [](FormCommunications& f) { f.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        online.setCommPort(CommPort::com(5));
        FormCommunications form(online, &help, nullptr, devices);
        form.show();
        form.comboCommPort()->setCurrentIndex(1);
        c.close(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(online.commPort(), CommPort::com(2));
    }

    // A typed absolute path is taken as a device without any message.
    FormCommunications typed(online, &help, nullptr, devices);
    typed.show();
    typed.comboCommPort()->setEditText(QStringLiteral("/dev/pts/4"));
    typed.okButton()->click();
    EXPECT_EQ(online.commPort(), CommPort::device(QStringLiteral("/dev/pts/4")));
    EXPECT_TRUE(fakes.messages.shown().empty());
}

// Text that names no port keeps the dialog open with one message. Closing afterwards leaves the
// port at Com5.
TEST_F(LinkDialogs, PortDialogRefusesTextThatNamesNoPort)
{
    online.setCommPort(CommPort::com(5));
    FormCommunications form(online, &help, nullptr, devices);
    form.show();
    form.comboCommPort()->setEditText(QStringLiteral("ttyUSB0"));
    form.okButton()->click();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].text,
              QStringLiteral("ttyUSB0 is not a serial port. Choose one from the list or type its device path, for "
                             "example /dev/ttyUSB0."));
    EXPECT_EQ(fakes.messages.shown()[0].title, QStringLiteral("Vantrel"));

    form.close();
    EXPECT_EQ(online.commPort(), CommPort::com(5));
}

// The remembered ports follow the 17 standard entries. Com99 names no port and is left out, so the
// combo has 19 entries. The callback gets the new remembered list once a valid port is chosen.
TEST_F(LinkDialogs, PortDialogTakesANetworkPortTypedAndOffersTheLastOnesAgain)
{
    online.setCommPort(CommPort::com(5));
    FormCommunications form(online, &help, nullptr, devices);
    QStringList kept;
    form.setRecentPorts({QStringLiteral("rfc2217://[fe80::1]:2217"), QStringLiteral("/dev/ttyUSB3"), QStringLiteral("Com99")},
                        [&](const QStringList& ports) { kept = ports; });
    form.show();
    QComboBox* combo = form.comboCommPort();
    ASSERT_EQ(combo->count(), 19);
    EXPECT_EQ(combo->itemText(17), QStringLiteral("rfc2217://[fe80::1]:2217"));
    EXPECT_EQ(combo->itemText(18), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Com5"));

    // Types as a user does: select all, key clicks that replace the text, then a mouse click on
    // OK.
    const auto type = [&](const QString& text) {
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
    };
    // Port 70000 is out of range. The dialog stays open, and its message puts networkPortProblem's
    // text between the refusal and an example.
    type(QStringLiteral("socket://drive-server:70000"));
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].text,
              QStringLiteral("socket://drive-server:70000 is not a network port: the port number 70000 is not 1 to 65535. "
                             "Type socket://HOST:PORT or rfc2217://HOST:PORT, for example socket://192.168.1.20:4001."));

    // A valid network port closes the dialog and sets the port. It goes to the front of the
    // remembered list, and Com99 is not carried over.
    type(QStringLiteral("socket://drive-server.line4:4001"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(online.commPort(), CommPort::network(CommPort::Network::RawTcp, QStringLiteral("drive-server.line4"), 4001));
    EXPECT_EQ(kept, (QStringList{QStringLiteral("socket://drive-server.line4:4001"), QStringLiteral("rfc2217://[fe80::1]:2217"),
                                 QStringLiteral("/dev/ttyUSB3")}));
}

TEST_F(LinkDialogs, PortDialogChangesNothingWhileOnline)
{
    online.setCommPort(CommPort::com(5));
    ASSERT_TRUE(port.open(QStringLiteral("/dev/ttyS4")).ok);
    FormCommunications form(online, &help, nullptr, devices);
    form.show();
    EXPECT_FALSE(form.comboCommPort()->isEnabled());
    form.comboCommPort()->setCurrentIndex(1);
    form.okButton()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(online.commPort(), CommPort::com(5));
    port.close();
}

// The drive's name, typed as a user does, goes back to the caller on OK, online too; a port text
// that names nothing closes with the old port and the old name.
TEST_F(LinkDialogs, PortDialogHandsBackTheDrivesNameTyped)
{
    online.setCommPort(CommPort::com(5));
    QStringList kept;
    const auto open = [&](FormCommunications& form) {
        form.setDriveName(QStringLiteral("Line 4"), [&](const QString& name) { kept << name; });
        form.show();
        EXPECT_EQ(form.textDriveName()->text(), QStringLiteral("Line 4"));
        form.textDriveName()->setFocus();
        form.textDriveName()->selectAll();
        QTest::keyClicks(form.textDriveName(), QStringLiteral("  Press 2 main drive "));
    };
    {
        FormCommunications form(online, &help, nullptr, devices);
        open(form);
        // Return in the name field accepts the dialog, and the name comes back trimmed.
        QTest::keyClick(form.textDriveName(), Qt::Key_Return);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(kept, QStringList{QStringLiteral("Press 2 main drive")});

    {
        FormCommunications form(online, &help, nullptr, devices);
        open(form);
        // An invalid port text followed by close hands back no name.
        form.comboCommPort()->setEditText(QStringLiteral("ttyUSB0"));
        form.close();
    }
    EXPECT_EQ(kept.size(), 1) << "no port, no name";

    // With the port open, the name field stays enabled and OK hands the name back again, even
    // though the port can't change.
    ASSERT_TRUE(port.open(QStringLiteral("/dev/ttyS4")).ok);
    {
        FormCommunications form(online, &help, nullptr, devices);
        open(form);
        EXPECT_TRUE(form.textDriveName()->isEnabled());
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
    }
    port.close();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("Press 2 main drive"), QStringLiteral("Press 2 main drive")}));
}

// Choosing Offline changes the title and adds ModelRowHeight to the height. A second Offline click
// adds nothing more, and Online restores both.
TEST_F(LinkDialogs, ModeDialogGrowsByTheModelRowWhileOfflineIsChosen)
{
    FormSelectCommMode form(model, &help);
    form.show();
    QCoreApplication::processEvents();
    const int startHeight = form.height();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Comm Mode"));
    EXPECT_TRUE(form.onlineChosen());
    EXPECT_FALSE(form.comboModels()->isVisible());

    form.onlineOption()->click();  // already chosen: nothing moves
    EXPECT_EQ(form.height(), startHeight);

    form.offlineOption()->click();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Comm Mode & Model"));
    EXPECT_EQ(form.height(), startHeight + FormSelectCommMode::ModelRowHeight);
    EXPECT_TRUE(form.comboModels()->isVisible());
    form.offlineOption()->click();
    EXPECT_EQ(form.height(), startHeight + FormSelectCommMode::ModelRowHeight);

    form.onlineOption()->click();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Comm Mode"));
    EXPECT_EQ(form.height(), startHeight);

    form.helpButton()->click();
    ASSERT_EQ(help.shown.size(), 1u);
    EXPECT_EQ(help.shown[0].second, QStringLiteral("Select Comm Mode.htm"));
}

// Choosing Offline shows the model list and grows the dialog, and OK stays where it was: a click
// meant for OK lands on OK, not on the list.
TEST_F(LinkDialogs, ModeDialogKeepsOkInPlaceWhenTheModelListAppears)
{
    FormSelectCommMode form(model, &help);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // OK's and Help's places in form coordinates, taken before the model list appears.
    const QRect okBefore(form.okButton()->mapTo(&form, QPoint(0, 0)), form.okButton()->size());
    const QRect helpBefore(form.helpButton()->mapTo(&form, QPoint(0, 0)), form.helpButton()->size());

    // On its round mark, where a user clicks.
    QTest::mouseClick(form.offlineOption(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, form.offlineOption()->height() / 2));
    // Lets the layout settle before the positions are measured again.
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.comboModels()->isVisible());
    EXPECT_EQ(QRect(form.okButton()->mapTo(&form, QPoint(0, 0)), form.okButton()->size()), okBefore);
    EXPECT_EQ(QRect(form.helpButton()->mapTo(&form, QPoint(0, 0)), form.helpButton()->size()), helpBefore);
    const QRect list(form.comboModels()->mapTo(&form, QPoint(0, 0)), form.comboModels()->size());
    // The list must not cover OK's old place and must lie inside the form.
    EXPECT_FALSE(list.intersects(okBefore));
    EXPECT_TRUE(form.rect().contains(list));

    // The click where OK stood takes OK: offline, with the model shown.
    QWidget* under = form.childAt(okBefore.center());
    // The widget now at OK's old centre must be OK itself, so the click meant for OK accepts the
    // dialog offline.
    ASSERT_EQ(under, form.okButton());
    QTest::mouseClick(under, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.onlineChosen());
}

// The model combo has 20 entries, and TagDriveModel's value picks the current one: 0 and 99 give
// item 0, 3 gives 12, and 27 gives 6.
TEST_F(LinkDialogs, ModeDialogPreselectsTheTablesModel)
{
    struct Case {
        std::int32_t code;
        int item;
    };
    for (const Case c : {Case{0, 0}, Case{3, 12}, Case{27, 6}, Case{99, 0}}) {
        SCOPED_TRACE(c.code);
        state.Params[TagDriveModel].Value = c.code;
        FormSelectCommMode form(model, &help);
        EXPECT_EQ(form.comboModels()->count(), 20);
        EXPECT_EQ(form.comboModels()->currentIndex(), c.item);
    }
}

// OK with Offline stores code 23 (item 6) without a write flag. It sets TagMotorCurrent's Max from
// ModelCurrentRating at 23 & 15 = 7 and leaves FileChanged false.
TEST_F(LinkDialogs, ModeDialogOkOfflineStoresTheModelAndAppliesItsRule)
{
    state.FileChanged = false;
    FormSelectCommMode form(model, &help);
    form.show();
    form.offlineOption()->click();
    form.comboModels()->setCurrentIndex(6);  // code 23
    form.okButton()->click();
    EXPECT_FALSE(form.onlineChosen());
    EXPECT_EQ(state.Params[TagDriveModel].Value, 23);
    EXPECT_EQ(state.Params[TagDriveModel].WriteFlag, WriteFlagNone);
    EXPECT_EQ(state.Params[TagMotorCurrent].Max, state.ModelCurrentRating.at(23 & 15));
    EXPECT_FALSE(state.FileChanged);

    state.Params[TagDriveModel].Value = 0;
    // OK with Online leaves the stored model code as it was.
    FormSelectCommMode online(model, &help);
    online.show();
    online.okButton()->click();
    EXPECT_TRUE(online.onlineChosen());
    EXPECT_EQ(state.Params[TagDriveModel].Value, 0);
}

TEST_F(LinkDialogs, ProgressWindowShowsItsTransferAndCancels)
{
    // Opening the port and reporting the status change puts the controller online before any
    // transfer.
    ASSERT_TRUE(port.open(QStringLiteral("/dev/ttyS0")).ok);
    online.OnComStatusChange();
    // ParamsUB 300 gives a bar maximum of 301, one step for each of tags 0..300.
    state.ParamsUB = 300;
    for (const TransferMode mode : {TransferMode::ReadAll, TransferMode::WriteAll}) {
        SCOPED_TRACE(static_cast<int>(mode));
        if (mode == TransferMode::ReadAll)
            online.SetAllReadFlags(1);
        else
            online.SetAllWriteFlags(WriteFlagQueued);
        TransferMonitor monitor(online, mode);
        FormProgressBar form(monitor);
        EXPECT_EQ(form.windowTitle(), mode == TransferMode::ReadAll ? QStringLiteral("Reading Parameters from Drive")
                                                                    : QStringLiteral("Writing Parameters to Drive"));
        EXPECT_EQ(form.progressBar()->minimum(), 0);
        EXPECT_EQ(form.progressBar()->maximum(), 301);
        EXPECT_EQ(form.updateTimer()->interval(), 200);
        EXPECT_TRUE(form.updateTimer()->isActive());
        // The zero-delay click runs inside exec and cancels the transfer. The flags on tag 100
        // must then be cleared for both the read-all and the write-all.
        QTimer::singleShot(0, form.cancelButton(), &QPushButton::click);
        form.exec();
        EXPECT_TRUE(monitor.isClosed());
        EXPECT_EQ(state.Params[100].ReadFlag, 0);
        EXPECT_EQ(state.Params[100].WriteFlag, WriteFlagNone);
    }
    port.close();
    online.OnComStatusChange();
}

// The window opens right after "Select Comm Mode" closed with Enter: a repeat of that key, sent to
// the window or to its focused button, must not end the read-all.
TEST_F(LinkDialogs, ProgressWindowIgnoresEnter)
{
    ASSERT_TRUE(port.open(QStringLiteral("/dev/ttyS0")).ok);
    online.OnComStatusChange();
    online.SetAllReadFlags(1);
    TransferMonitor monitor(online, TransferMode::ReadAll);
    FormProgressBar form(monitor);
    bool openAfterEnter = false;
    // Sends both Enter keys to the window and to its focused Cancel button from inside exec. It
    // records whether the transfer is still open before Cancel ends it.
    QTimer::singleShot(0, &form, [&] {
        form.cancelButton()->setFocus();
        for (QWidget* target : {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.cancelButton())})
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
                QTest::keyPress(target, key, Qt::NoModifier);
        openAfterEnter = form.isVisible() && !monitor.isClosed();
        form.cancelButton()->click();
    });
    form.exec();
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(monitor.isClosed());
    port.close();
    online.OnComStatusChange();
}

TEST_F(LinkDialogs, ProgressWindowClosesWhenThePortCloses)
{
    ASSERT_TRUE(port.open(QStringLiteral("/dev/ttyS0")).ok);
    online.OnComStatusChange();
    online.SetAllReadFlags(1);
    TransferMonitor monitor(online, TransferMode::ReadAll);
    FormProgressBar form(monitor);
    // Closing the port before exec: the window must end by itself in under 2 s, with the transfer
    // not completed and tag 100's read flag dropped.
    port.close();
    QElapsedTimer elapsed;
    elapsed.start();
    form.exec();
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_FALSE(monitor.completed());
    EXPECT_EQ(state.Params[100].ReadFlag, 0);
    // Reports the closed port so the controller leaves its online state before the fixture is torn
    // down.
    online.OnComStatusChange();
}

}  // namespace
}  // namespace vantrel::test
