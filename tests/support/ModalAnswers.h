// The program's modal windows answered as a user would, for tests that run the whole program:
// a timer of the application hands each modal window to the test's answer while it is open.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace vantrel::test {

// Call once the application exists (ProgramHooks::started).
inline void answerModalWindows(std::function<void(QWidget& modal)> answer)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [answer = std::move(answer)] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(*modal);
    });
    timer->start(20);
}

// Select Comm Mode at start-up: Online or Offline chosen and OK pressed. False for another window.
inline bool chooseCommMode(QWidget& modal, bool online)
{
    if (modal.objectName() != QLatin1String("FormSelectCommMode"))
        return false;
    modal.findChild<QRadioButton*>(QLatin1String(online ? "OptionSerialCommMode0" : "OptionSerialCommMode1"))->click();
    modal.findChild<QAbstractButton*>(QStringLiteral("CommandOK"))->click();
    return true;
}

// A file dialog answered with a name typed and Return pressed, as a user saves. False for
// another window.
inline bool saveFileAs(QWidget& modal, const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    if (!dialog)
        return false;
    QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    return true;
}

// A message box answered No where it offers No, else with its default button; "title: text" goes
// to the log. False for another window.
inline bool answerMessageNo(QWidget& modal, std::vector<QString>& log)
{
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (!box)
        return false;
    log.push_back(box->windowTitle() + QStringLiteral(": ") + box->text());
    if (QAbstractButton* no = box->button(QMessageBox::No))
        no->click();
    else
        box->defaultButton() ? box->defaultButton()->click() : box->reject();
    return true;
}

}  // namespace vantrel::test
