// presetgen <table.tsv> <Presets.fil>: writes the preset database from the readable table. The
// output is replaced whole or not at all, so a table with an error fails the build and leaves the
// previous database in place.
#include "PresetTable.h"
#include "PresetsFile.h"

#include "jet/AtomicWrite.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

void printError(const QString& message)
{
    const QByteArray text = message.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

// Days since 1899-12-30, the database's date form.
double oleDateNow()
{
    using namespace std::chrono;
    const auto seconds = duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
    constexpr double kUnixEpochAsOleDate = 25569.0;
    return kUnixEpochAsOleDate + seconds / 86400.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        printError(QStringLiteral("usage: presetgen <table.tsv> <Presets.fil>"));
        return 2;
    }
    const QString tablePath = QString::fromLocal8Bit(argv[1]);
    const std::filesystem::path outputPath(argv[2]);

    QFile file(tablePath);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("%1: %2").arg(tablePath, file.errorString()));
        return 1;
    }
    const vantrel::PresetTableResult table = vantrel::readPresetTable(file.readAll());
    if (!table.ok()) {
        printError(vantrel::presetTableMessage(tablePath, *table.Error));
        return 1;
    }

    const auto image = vantrel::buildPresetsDatabase(table.Records, oleDateNow());
    if (!image) {
        printError(QStringLiteral("%1: %2").arg(QString::fromStdString(outputPath.string()),
                                                QString::fromStdString(image.error().message)));
        return 1;
    }
    if (auto written = vantrel::jet::writeFileAtomically(outputPath, *image); !written) {
        printError(QString::fromStdString(written.error().message));
        return 1;
    }
    return 0;
}
