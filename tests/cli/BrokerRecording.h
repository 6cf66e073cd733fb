// The fixture of the recordings published to a broker: a temporary folder and the drive
// simulator on a pseudo-terminal paced as the 38400 baud line, tag 226 at 12.3, and the bytes the
// program sent the drive (none when an input was refused before the drive was opened).
#pragma once

#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::test {

class BrokerRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sim.withModel([](DriveModel& m) { m.setValue(226, 123); });
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        port = sim.devicePath();
    }
    void TearDown() override { sim.stop(); }

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    qsizetype bytesFromProgram() const
    {
        qsizetype count = 0;
        for (const SimLogEntry& e : sim.log())
            count += e.kind == SimLogEntry::FromProgram;
        return count;
    }

    QTemporaryDir dir;
    PtyDriveSimulator sim{shippedPresets()};
    QString port;
};

}  // namespace vantrel::test
