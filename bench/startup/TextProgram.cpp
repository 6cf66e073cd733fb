// The second yardstick of the start-up benchmark: the minimal program with a line of text in its
// window, so that it also loads the fonts and lays out a label as the program does; it prints the
// same ready line at the same point, the first time its event loop goes idle.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("A minimal window showing text"), &window));
    window.show();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                   &window, [connection] {
                                       QObject::disconnect(*connection);
                                       std::fputs("ready\n", stdout);
                                       std::fflush(stdout);
                                       QCoreApplication::exit(0);
                                   });
    return QApplication::exec();
}
