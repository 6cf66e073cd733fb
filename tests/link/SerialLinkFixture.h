// The link on the real serial path: the engine with the QSerialPort adapter and Qt timers against
// the paced drive simulator on a pseudo-terminal, over a table of plain numbers. The PC's table
// starts with valueBefore(tag) in every tag and the drive holds the test's own values, so that a
// value stored can be told apart as the drive's, the one before, or one the drive never sent.
#pragma once

#include "link/DriveLink.h"
#include "link/EventLoopWaiter.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "support/FakeSeam.h"
#include "support/PresetTableBuilder.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::test {

class SerialLinkFixture {
public:
    using DriveValues = std::function<std::int32_t(int tag)>;

    SerialLinkFixture(int lastTag, DriveValues driveValue)
        : lastTag_(lastTag), driveValue_(std::move(driveValue)), sim{table(lastTag)}
    {
    }

    static std::int32_t valueBefore(int tag) { return -1 - tag; }

    static std::vector<ParamRecord> table(int lastTag)
    {
        PresetTableBuilder b;
        b.upTo(lastTag);
        for (int tag = 0; tag <= lastTag; ++tag)
            b.number(tag, QStringLiteral("Param %1").arg(tag));
        return b.build();
    }

protected:
    const int lastTag_;
    const DriveValues driveValue_;
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    PtyDriveSimulator sim;
    SerialPortAdapter port;
    QtOneShotTimer scanTimer, replyTimer, pauseTimer;
    std::unique_ptr<DriveLink> link;
    std::vector<ReadProperties> reported;  // every read-properties reply the link took
    std::vector<std::string> violations;   // values stored that the drive never sent

    // raiseAll: every tag polled by the scan.
    void setUp(bool raiseAll)
    {
        InMemoryPresets presets(table(lastTag_));
        model.InitGlobals(presets);
        for (int tag = 0; tag <= lastTag_; ++tag) {
            state.Params[static_cast<std::size_t>(tag)].Value = valueBefore(tag);
            if (raiseAll)
                model.raiseReadFlag(tag);
        }
        sim.withModel([this](DriveModel& m) {
            for (int tag = 0; tag <= lastTag_; ++tag)
                m.setValue(tag, driveValue_(tag));
        });
        QString error;
        // No pseudo-terminal means the serial path is untested: a failure, not a skip.
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        DriveLinkEvents events;
        events.goOffline = [this] {
            port.close();
            fakes.online.online = false;
            link->stop();
        };
        events.propertiesReceived = [this](const ReadProperties& p) { reported.push_back(p); };
        link = std::make_unique<DriveLink>(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, events);
    }
    void tearDown()
    {
        link.reset();
        port.close();
        sim.stop();
    }
    void goOnline()
    {
        const SerialOpenResult opened = port.open(sim.devicePath());
        ASSERT_TRUE(opened.ok) << opened.errorText.toStdString();
        fakes.online.online = true;
        link->start();
    }

    void check()
    {
        for (int tag = 0; tag <= lastTag_; ++tag) {
            const std::int32_t v = state.Params[static_cast<std::size_t>(tag)].Value;
            if (v != driveValue_(tag) && v != valueBefore(tag) && violations.size() < 5)
                violations.push_back("tag " + std::to_string(tag) + " held " + std::to_string(v) + " for " +
                                     std::to_string(driveValue_(tag)));
        }
    }
    bool allRead() const
    {
        for (int tag = 0; tag <= lastTag_; ++tag)
            if (state.Params[static_cast<std::size_t>(tag)].Value != driveValue_(tag))
                return false;
        return true;
    }

    // Goes online with the table looked at every millisecond, and waits until every tag holds the
    // drive's value and `morePasses` passes after: no value the drive never sent was stored
    // meanwhile, no message was shown, and the link is still up. Deadlines only for a link that
    // stops: on a busy machine a pass may take seconds.
    void expectEveryTagReadAndNothingElse(std::uint32_t morePasses)
    {
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        QObject::connect(&watch, &QTimer::timeout, [this] { check(); });
        watch.start(1);

        goOnline();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_TRUE(EventLoopWaiter().waitUntil([this] { return allRead(); }, 60'000));
        const std::uint32_t passes = link->passCount();
        EXPECT_TRUE(EventLoopWaiter().waitUntil([&] { return link->passCount() >= passes + morePasses; }, 60'000));
        check();
        EXPECT_TRUE(allRead());
        EXPECT_TRUE(violations.empty()) << violations.front();
        for (const RecordedMessage& m : fakes.messages.shown())
            ADD_FAILURE() << m.text.toStdString();
        EXPECT_TRUE(port.isOpen());
    }
};

}  // namespace vantrel::test
