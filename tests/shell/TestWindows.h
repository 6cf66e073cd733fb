// Stand-ins for the program's windows in the main-window tests: each records its load (the
// constructor), the argument it read and its close handler, in one shared journal.
#pragma once

#include <QCloseEvent>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

namespace vantrel::test {

struct WindowJournal {
    QStringList loads;   // caption of each window as it loads
    QStringList closes;  // caption of each window whose close handler ran
};

class TestWindow : public QWidget {
public:
    TestWindow(WindowJournal& journal, const QString& caption, int argument = -1)
        : journal_(journal), argument_(argument)
    {
        setWindowTitle(caption);
        resize(200, 120);
        journal_.loads.append(caption);
    }
    int argument() const { return argument_; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        journal_.closes.append(windowTitle());
        event->accept();
    }

private:
    WindowJournal& journal_;
    int argument_;
};

// A numbered window's load handler: reads the argument and makes its caption from it.
inline QWidget* numberedWindow(WindowJournal& journal, const QString& base, const std::uint8_t& formArgument,
                               bool lettered = false)
{
    const QString suffix = lettered ? QString(QChar(u'A' + formArgument)) : QString::number(formArgument);
    return new TestWindow(journal, base + suffix, formArgument);
}

}  // namespace vantrel::test
