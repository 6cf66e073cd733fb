// Parameter files for the command-line tests, written with the program's own writer: a
// reference file holding the shipped presets, a file with known differences from it (other
// values, a drive model, a changed display, fewer tags, other notes), and files that are not
// parameter files at all.
#pragma once

#include "model/FileFixture.h"
#include "model/ParameterFileFormat.h"
#include "support/presets_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::test {

// Tags of the shipped table the differing file changes, and what it changes them to.
inline constexpr int kDifferentRows = 430;  // tags 430 to 433 are missing from it

struct CliFiles {
    CliFiles()
    {
        EXPECT_TRUE(dir.isValid());
        write(reference, shippedPresets(), QStringLiteral("Reference set"));

        std::vector<ParamRecord> rows = shippedPresets();
        rows.resize(kDifferentRows);
        rows[411].Value = 3;        // Drive Model: QZR060-000
        rows[1].Value = 240;        // Digital Input 1 Destination: Stop instead of Run
        rows[100].Value = -10000;   // Negative Current Limit: -100.00 %
        rows[232].Value = 2;        // Stop Mode: Coast
        rows[428].Value = 125;      // Timer Value: 12.5 Sec
        rows[201].Attributes = (rows[201].Attributes & ~AttrDecimals) | 1;  // Prop Gain A: same raw, one place
        rows[120].Name = QStringLiteral("Aux Six");  // a new name alone is no difference
        write(different, rows, QStringLiteral("Line 4, drive 2"));

        QFile text(foreign);
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("tag,value\n1,240\n");
        text.close();

        FixtureFile::of(shippedPresets()).dropTable(SettingsTableName).write(noSettings);

        QByteArray bytes = fileBytes(reference);
        bytes.truncate(bytes.size() / 2);
        QFile half(damaged);
        EXPECT_TRUE(half.open(QIODevice::WriteOnly));
        half.write(bytes);
        half.close();
    }

    static void write(const QString& path, const std::vector<ParamRecord>& rows, const QString& notes)
    {
        ParameterFileContent content;
        content.Settings = rows;
        content.Notes = notes;
        content.Channels = VirtualSettingArray{};
        const auto failure = writeParameterFile(path, content);
        EXPECT_FALSE(failure) << failure->toStdString();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString reference = path(QStringLiteral("reference.Qel"));
    QString different = path(QStringLiteral("line4-drive2.Qel"));
    QString foreign = path(QStringLiteral("values.csv"));
    QString noSettings = path(QStringLiteral("no-settings.Qel"));
    QString damaged = path(QStringLiteral("damaged.Qel"));
    QString missing = path(QStringLiteral("missing.Qel"));
};

}  // namespace vantrel::test
