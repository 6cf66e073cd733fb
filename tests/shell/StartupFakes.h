// Fakes of the start-up and shut-down interfaces. Every action lands in one shared journal, in
// the order it happened, so a test reads the whole sequence at once; reads of the settings store
// are journalled too, marked with "get ", so a test can leave them out.
#pragma once

#include "shell/StartupSeams.h"
#include "model/ParameterModel.h"
#include "model/UiSeam.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantrel::test {

// Every fake holds a reference to one Journal, so entries from different fakes interleave in the
// exact order the code under test called them.
struct Journal {
    QStringList calls;
    void add(const QString& call) { calls << call; }
    // Everything but the settings reads.
    QStringList actions() const
    {
        QStringList out;
        for (const QString& c : calls)
            if (!c.startsWith(QLatin1String("get ")))
                out << c;
        return out;
    }
    QStringList reads() const
    {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(QLatin1String("get ")))
                out << c.mid(4);
        return out;
    }
};

// Journals the tag and title, keeps the text in texts, and always answers Ok. Two instances with
// different tags tell the owned prompt from the ownerless one.
class JournalMessages : public MessagePrompt {
public:
    JournalMessages(Journal& j, QString tag) : j_(j), tag_(std::move(tag)) {}
    MessageResult message(const QString& title, const QString& text, MessageIcon, MessageButtons) override
    {
        j_.add(tag_ + QLatin1Char(' ') + title);
        texts << text;
        return MessageResult::Ok;
    }
    QStringList texts;

private:
    Journal& j_;
    QString tag_;
};

// Records what start-up applies and returns the test-set fields from the store getters, so
// shut-down writes are predictable.
class FakeStartupWindow : public StartupWindow {
public:
    explicit FakeStartupWindow(Journal& j) : j_(j) {}
    void hideDeveloperMenus() override { j_.add("hideMenus"); }
    void setApplicationTitle(const QString& title) override { j_.add("title " + title); }
    void startEmulationTick() override { j_.add("tick"); }
    void applyPlacement(const WindowPlacement& p, int state) override
    {
        applied = p;
        appliedState = state;
        j_.add("placement");
    }
    void setShowTipsChecked(bool checked) override
    {
        tipsChecked = checked;
        j_.add(checked ? "tipsCheck on" : "tipsCheck off");
    }
    bool showTipsChecked() const override { return tipsChecked; }
    void applyComStatus() override { j_.add("comStatus"); }
    void setFormArgument(std::uint8_t value) override { j_.add(QStringLiteral("formArgument %1").arg(value)); }
    void showWindow() override { j_.add("show"); }
    void openTips() override { j_.add("openTips"); }
    WindowPlacement placementToStore() const override { return toStore; }
    int windowStateToStore() const override { return state; }

    bool tipsChecked = false;
    // Empty until applyPlacement runs, so a test can tell whether a placement was ever applied.
    std::optional<WindowPlacement> applied;
    int appliedState = -1;
    // Pixel values that shut-down converts to twips; with 15 per pixel these become the writes
    // listed by settingsWrites.
    WindowPlacement toStore{20, 10, 800, 600};
    int state = WindowStateNormal;

private:
    Journal& j_;
};

// Text values by key, the program's conversions on top; writes keep the text they store.
class FakeSettingsStore : public SettingsStore {
public:
    explicit FakeSettingsStore(Journal& j) : j_(j) {}

    // The keys are bare names with no section. The fallbacks match the real store's defaults: 100,
    // 150, 7000, 11000 and 0.
    double top() const override { return number("Top", 100); }
    double left() const override { return number("Left", 150); }
    double height() const override { return number("Height", 7000); }
    double width() const override { return number("Width", 11000); }
    // The cast truncates toward zero, so a stored "1.5" reads as 1 here, unlike the real store.
    int windowState() const override { return static_cast<int>(number("WindowState", 0)); }
    std::int32_t color(int kind, std::int32_t defaultColor) const override
    {
        // Colours are kept under Color0 to Color4, so a test seeds a colour with the key "Color"
        // plus its kind.
        return static_cast<std::int32_t>(number(QStringLiteral("Color%1").arg(kind), defaultColor));
    }
    bool showTipsAtStartup() const override
    {
        read("Show Tips at Startup");
        // With no stored value the default is "True". Any stored text other than exactly "True"
        // reads as false.
        return values.value("Show Tips at Startup", "True") == "True";
    }
    QString commPortText() const override
    {
        read("CommPort");
        // Gives an empty QString when nothing is stored, which start-up treats as no stored port.
        return values.value("CommPort");
    }

    void setCommPortText(const QString& text) override { write("CommPort", text); }
    void setShowTipsAtStartup(bool show) override { write("Show Tips at Startup", show ? "True" : "False"); }
    void setTop(int twips) override { write("Top", QString::number(twips)); }
    void setLeft(int twips) override { write("Left", QString::number(twips)); }
    void setHeight(int twips) override { write("Height", QString::number(twips)); }
    void setWidth(int twips) override { write("Width", QString::number(twips)); }
    void setWindowState(int state) override { write("WindowState", QString::number(state)); }
    void setColor(int kind, std::int32_t color) override { write(QStringLiteral("Color%1").arg(kind), QString::number(color)); }
    bool sync() override
    {
        j_.add("sync");
        // Returning syncWorks lets a test simulate a failed write to disk.
        return syncWorks;
    }

    QHash<QString, QString> values;
    bool syncWorks = true;

private:
    void read(const QString& key) const { j_.add("get " + key); }
    double number(const QString& key, double fallback) const
    {
        read(key);
        bool ok = false;
        const double v = values.value(key).toDouble(&ok);
        return ok ? v : fallback;
    }
    // Stores the exact text and journals it as "set key=value", so tests compare written values as
    // strings.
    void write(const QString& key, const QString& value)
    {
        values.insert(key, value);
        j_.add("set " + key + "=" + value);
    }
    Journal& j_;
};

class FakeLock : public InstanceLock {
public:
    explicit FakeLock(Journal& j) : j_(j) {}
    bool tryAcquire() override
    {
        j_.add("lock");
        // Setting free to false simulates another running instance holding the lock.
        return free;
    }
    bool free = true;

private:
    Journal& j_;
};

class FakeStartupLink : public StartupLink {
public:
    explicit FakeStartupLink(Journal& j) : j_(j) {}
    CommPort commPort() const override { return port; }
    void setCommPort(const CommPort& p) override
    {
        port = p;
        // The journal entry uses the port's display text, for example "port Com2" or "port
        // /dev/ttyUSB0".
        j_.add("port " + p.text());
    }
    bool isOnline() const override { return online; }
    bool GoOnLine() override
    {
        j_.add("GoOnLine");
        // Whether going online succeeds is set by portOpens, and online follows it.
        online = portOpens;
        return online;
    }
    void GoOffLine(std::uint8_t code) override
    {
        j_.add(QStringLiteral("GoOffLine %1").arg(code));
        // The hook runs while GoOffLine is still in progress, before online is cleared. This lets
        // a test call shut-down again from inside it.
        if (duringGoOffLine)
            duringGoOffLine();
        online = false;
    }
    void SetAllReadFlags(std::int16_t state) override { j_.add(QStringLiteral("readFlags %1").arg(state)); }
    void showReadAllProgress() override { j_.add("progress"); }

    CommPort port;
    bool online = false;
    bool portOpens = true;
    std::function<void()> duringGoOffLine;

private:
    Journal& j_;
};

class FakeStartupDialogs : public StartupDialogs {
public:
    // Keeping the link lets the communications dialog set chosenPort on it, as a user's choice
    // would.
    FakeStartupDialogs(Journal& j, FakeStartupLink& link) : j_(j), link_(link) {}
    void showCommunications() override
    {
        j_.add("commDialog");
        link_.setCommPort(chosenPort);
    }
    bool selectCommMode() override
    {
        j_.add("modeDialog");
        return chooseOnline;
    }
    // The default choice is COM2, which is why the dialog scenarios expect "port Com2".
    CommPort chosenPort = CommPort::com(2);
    bool chooseOnline = false;

private:
    Journal& j_;
    FakeStartupLink& link_;
};

class FakeStartupHelp : public StartupHelp {
public:
    explicit FakeStartupHelp(Journal& j) : j_(j) {}
    void setCHMFile(const QString& path) override
    {
        file = path;
        j_.add("help.file");
    }
    void setHHShowOnTop(bool on) override
    {
        onTop = on;
        j_.add("help.onTop");
    }
    bool HHVerifyMinConfig(int hh, int ie) override
    {
        // Journals the two version arguments and returns versionsGood, so a failed check can be
        // simulated.
        j_.add(QStringLiteral("help.verify %1 %2").arg(hh).arg(ie));
        return versionsGood;
    }
    // These fixed version strings end up in the version-warning text that the start-up test
    // checks.
    QString HHVersion() const override { return "4.74.8702.0"; }
    QString IEVersion() const override { return "4.71.1712.6"; }
    void HHClose() override { j_.add("help.close"); }

    QString file;
    bool onTop = false;
    bool versionsGood = true;

private:
    Journal& j_;
};

class FakeAssociation : public AssociationWriter {
public:
    explicit FakeAssociation(Journal& j) : j_(j) {}
    bool registerAssociation() override
    {
        j_.add("association");
        return works;
    }
    bool works = true;

private:
    Journal& j_;
};

class FakeDocuments : public DocumentCommands {
public:
    explicit FakeDocuments(Journal& j) : j_(j) {}
    bool LoadSettingsFromFile(const QString& fileName) override
    {
        j_.add("load " + fileName);
        return true;
    }
    bool PromptSaveChanges() override
    {
        j_.add("prompt");
        // Returning true stands for the user cancelling at the save question.
        return cancel;
    }
    bool cancel = false;

private:
    Journal& j_;
};

// Presets that journal their loading and either fill the table or fail as an unreadable file.
class JournalPresets : public PresetSource {
public:
    JournalPresets(Journal& j, std::vector<ParamRecord> table) : j_(j), table_(std::move(table)) {}
    bool LoadPresets(ParameterModel& model) override
    {
        j_.add("presets");
        // A failing load returns before the model is touched, as an unreadable presets file would.
        if (fails)
            return false;
        // Otherwise the copied table is loaded into the model by InMemoryPresets.
        InMemoryPresets source(table_);
        return source.LoadPresets(model);
    }
    bool fails = false;

private:
    Journal& j_;
    std::vector<ParamRecord> table_;
};

}  // namespace vantrel::test
