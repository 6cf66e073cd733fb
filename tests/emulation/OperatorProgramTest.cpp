// The virtual operator in the whole program, in this process through the same entry function as
// main(), offline and offscreen: Tools > Virtual Operator answered Yes, Signal B set up through
// the setup dialog with Bias 0 and Gain 15.00 on a percentage, then its up arrow and the trough
// above its thumb clicked: the destination rises each time.
#include "app/Program.h"
#include "model/ParameterModel.h"
#include "shell/MainWindow.h"
#include "support/ScrollBarParts.h"
#include "support/ModalAnswers.h"
#include "support/TempHome.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

std::filesystem::path executableDir()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

constexpr int kDestination = 48;  // Analog Input 1 Bias: a percentage with two decimals

// Fills the setup dialog as a user would: Signal B, the destination, Bias and Gain, then OK.
void setUpSignalB(QWidget* dialog)
{
    auto* input = dialog->findChild<QComboBox*>(QStringLiteral("ComboInput"));
    auto* destination = dialog->findChild<QComboBox*>(QStringLiteral("ComboDestination"));
    auto* bias = dialog->findChild<QLineEdit*>(QStringLiteral("TextBiasGain(0)"));
    auto* gain = dialog->findChild<QLineEdit*>(QStringLiteral("TextBiasGain(1)"));
    ASSERT_TRUE(input && destination && bias && gain);
    input->setCurrentIndex(1);
    destination->setCurrentIndex(destination->findText(QString::number(kDestination) + QLatin1Char(' '),
                                                       Qt::MatchStartsWith));
    ASSERT_EQ(destination->currentText().section(QLatin1Char(' '), 0, 0), QString::number(kDestination));
    bias->selectAll();
    QTest::keyClicks(bias, QStringLiteral("0"));
    gain->selectAll();
    QTest::keyClicks(gain, QStringLiteral("15.00"));
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("CommandOK")), Qt::LeftButton);
}

TEST(OperatorProgram, TheUpArrowAndAClickAboveTheThumbRaiseTheDestination)
{
    TemporaryHome home;
    home.writeSettings("[Options]\nCommPort=5\nShow Tips at Startup=False\n");
    const std::string program = (executableDir() / "operator_program_tests").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    int argc = 1;

    std::vector<QString> questions;
    bool setupShown = false;
    std::vector<std::int32_t> values;  // the destination after each step
    QString offline;

    ProgramHooks hooks;
    hooks.started = [&] {
        // The modal windows, answered as they come: the mode dialog Offline, the unassign
        // question Yes, "Save changes?" at the exit No, and the setup dialog filled in.
        answerModalWindows([&](QWidget& window) {
            QWidget* modal = &window;
            if (chooseCommMode(window, false)) {
            } else if (modal->objectName() == QLatin1String("FormVirtualOperatorSetup") && !setupShown) {
                setupShown = true;
                setUpSignalB(modal);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions.push_back(box->windowTitle());
                const bool unassign = box->windowTitle() == QLatin1String("Unassign inputs?");
                box->button(unassign ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        });
    };
    hooks.ready = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            offline = window.panel(1)->text();
            const ParameterModel& model = *window.parameterModel();
            window.action(QStringLiteral("mnuToolsVirtualOperator"))->trigger();
            QWidget* panel = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("FormVirtualOperator") && w->isVisible())
                    panel = w;
            if (panel) {
                QTest::mouseClick(panel->findChild<QAbstractButton*>(QStringLiteral("CommandSetup")), Qt::LeftButton);
                values.push_back(model.record(kDestination).Value);
                auto* bar = panel->findChild<QScrollBar*>(QStringLiteral("VScrollSignal(1)"));
                for (const QStyle::SubControl part : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarSubPage}) {
                    QTest::mouseClick(bar, Qt::LeftButton, {}, scrollBarPartRect(bar, part).center());
                    values.push_back(model.record(kDestination).Value);
                }
            }
            window.close();
        });
    };

    EXPECT_EQ(runProgram(argc, argv.data(), hooks), 0);
    EXPECT_EQ(offline, QStringLiteral("OffLine"));
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.front(), QStringLiteral("Unassign inputs?"));
    EXPECT_TRUE(setupShown);
    // At the Bias, then one step up, then a large change (a tenth of 15.00 %) further up.
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 1, 151}));
}

}  // namespace
}  // namespace vantrel::test
