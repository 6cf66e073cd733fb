// The link engine on the manual clock, talking to the in-process fake drive, with scripted
// prompts. The go-offline callback closes the port and stops the engine, as going offline does.
#pragma once

#include "link/DriveLink.h"
#include "model/ParameterModel.h"
#include "support/FakeSeam.h"
#include "support/PresetTableBuilder.h"
#include "support/link/FakeDrive.h"
#include "support/link/FakeSerialPort.h"
#include "support/link/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantrel::test {

struct WriteReport {
    int tag;
    bool accepted;
    friend bool operator==(const WriteReport&, const WriteReport&) = default;
};

class LinkFixture : public ::testing::Test {
protected:
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    ManualClock clock;
    ManualTimer scanTimer{clock};
    ManualTimer replyTimer{clock};
    ManualTimer pauseTimer{clock};
    FakeSerialPort port{clock};
    std::unique_ptr<FakeDrive> drive;
    std::unique_ptr<DriveLink> link;

    int offlineCalls = 0;
    std::vector<ReadProperties> propertiesReports;
    std::vector<WriteReport> writeReports;
    std::function<void()> beforeClose;  // stands for the warning box going offline may show

    // PC and drive start from the same table; the drive's values can then be set apart.
    void begin(const std::vector<ParamRecord>& table)
    {
        InMemoryPresets presets(table);
        model.InitGlobals(presets);
        drive = std::make_unique<FakeDrive>(clock, port, table);
        DriveLinkEvents events;
        events.goOffline = [this] { goOffline(); };
        events.propertiesReceived = [this](const ReadProperties& p) { propertiesReports.push_back(p); };
        events.writeSettled = [this](int tag, bool accepted) { writeReports.push_back({tag, accepted}); };
        link = std::make_unique<DriveLink>(model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, events);
        goOnline();
    }

    void goOnline()
    {
        ASSERT_TRUE(port.open(QStringLiteral("/dev/ttyFAKE")).ok);
        fakes.online.online = true;
        link->start();
    }

    void goOffline()
    {
        ++offlineCalls;
        if (beforeClose)
            beforeClose();
        port.close();
        fakes.online.online = false;
        link->stop();
    }

    // Runs to the first scan tick (300 ms after going online) and a little beyond.
    void runTicks(int count) { clock.advance(static_cast<std::int64_t>(count) * ScanIntervalMs); }

    void poll(std::initializer_list<int> tags)
    {
        for (int tag : tags)
            model.raiseReadFlag(tag);
    }

    static QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
    static QByteArray readRequest(int tag) { return BuildPacket(CommandRead, static_cast<std::int16_t>(tag), 0, false); }
    static QByteArray byte(std::uint8_t b) { return QByteArray(1, static_cast<char>(b)); }

    const std::vector<RecordedMessage>& messages() const { return fakes.messages.shown(); }
};

// A small table: tags 0..lastTag, each a plain signed number named "Param <tag>".
inline std::vector<ParamRecord> plainTable(int lastTag)
{
    PresetTableBuilder b;
    b.upTo(lastTag);
    for (int tag = 0; tag <= lastTag; ++tag)
        b.number(tag, QStringLiteral("Param %1").arg(tag));
    return b.build();
}

}  // namespace vantrel::test
