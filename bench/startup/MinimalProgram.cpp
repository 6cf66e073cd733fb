// The yardstick of the start-up benchmark: a Qt Widgets program that shows an empty main window
// and prints the same ready line at the same point, the first time its event loop goes idle.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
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
