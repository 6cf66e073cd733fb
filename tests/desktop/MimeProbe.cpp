// Prints the MIME type and comment that this process's database gives each file name argument,
// one "name<TAB>type<TAB>comment" line per argument. Tests run it with their own XDG_DATA_HOME.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QMimeDatabase db;
    for (const QString& name : app.arguments().mid(1)) {
        const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        out << name << '\t' << type.name() << '\t' << type.comment() << '\n';
    }
    return 0;
}
