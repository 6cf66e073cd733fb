// The Custom window's slots, headless: the stored assignment, captions, re-assignment in edit
// mode, Default, and the one count per slot that every way of closing returns.
#include "BlockFixture.h"
#include "CustomSlotStoreFake.h"

#include <QFile>
#include <QTemporaryDir>

namespace vantrel::test {
namespace {

using namespace blocks;

// Each test gets a new in-memory section and a store over it; every model built by open() reads
// and writes through that store, so a test can seed section->keys before opening and inspect keys
// and writes afterwards.
class CustomSlotsTest : public BlockFixture {
protected:
    // Declared before store because members are built in declaration order, and store takes its
    // shared pointer from section when it is built.
    std::shared_ptr<CustomSection> section = std::make_shared<CustomSection>();
    MemoryCustomSlotStore store{section};

    // Each call builds a fresh model over the same store, so a test that changes section->keys and
    // calls open() again sees the new values loaded.
    std::unique_ptr<CustomSlotModel> open() { return std::make_unique<CustomSlotModel>(m.model, store); }
    // Collects the tags in slot order, so comparing the result with the factory list checks the
    // order as well as the contents.
    std::vector<int> tagsOf(const CustomSlotModel& w) const
    {
        std::vector<int> tags;
        for (int k = 0; k < kCustomSlotCount; ++k)
            tags.push_back(w.slotTag(k));
        return tags;
    }
};

TEST_F(CustomSlotsTest, WithoutASectionTheFactoryListIsShownAndCloseWritesAllTwentyKeys)
{
    const std::vector<int> before = readFlags();
    auto w = open();
    const std::vector<int> factory(customFactorySlots().begin(), customFactorySlots().end());
    EXPECT_EQ(tagsOf(*w), factory);
    // heldTags is compared sorted, so only which tags are held, and how many times, is checked
    // here, not their order.
    EXPECT_EQ(sorted(w->heldTags()), sorted(factory));
    EXPECT_TRUE(w->closeAndSave());
    EXPECT_EQ(readFlags(), before);
    // The fake writes one key for each of the kCustomSlotCount slots, so twenty keys here ties
    // that count to twenty.
    ASSERT_EQ(section->keys.size(), 20u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(section->keys[k], QString::number(factory[static_cast<std::size_t>(k)])) << k;
}

TEST_F(CustomSlotsTest, AStoredValueThatIsNoTagOfTheTableGivesTheFactoryTag)
{
    const struct {
        const char* stored;
        int tag;
    } cases[] = {{"12", 12}, {"0", 0}, {"433", 433}, {"434", 411}, {"-1", 411}, {"abc", 411}, {"1.5", 411}, {"", 411}};
    for (const auto& c : cases) {
        section->keys[0] = QString::fromUtf8(c.stored);
        // The section is read only when a model is built, so each case needs a model of its own.
        auto w = open();
        EXPECT_EQ(w->slotTag(0), c.tag) << c.stored;
    }
}

TEST(CustomSlotCaption, TwentyCharactersStayTwentyOneAreCut)
{
    // A caption of exactly twenty characters is shown whole; one of twenty-one keeps its first
    // twenty characters and gets "..." added.
    EXPECT_EQ(ShowSlotCaption(QStringLiteral("(100) Neg Cur Limit!")), QStringLiteral("(100) Neg Cur Limit!"));
    EXPECT_EQ(ShowSlotCaption(QStringLiteral("(100) Neg Cur Limit!!")), QStringLiteral("(100) Neg Cur Limit!..."));
}

// Outside edit mode labelClicked yields nothing; in edit mode it yields the slot's current tag,
// which is also the list item to show, and re-assigning a slot to the tag it already has moves no
// count.
TEST_F(CustomSlotsTest, EditStartsOnSlotZeroWithItsOwnTagAndMovesNoCount)
{
    auto w = open();
    const std::vector<int> loaded = readFlags();
    EXPECT_FALSE(w->labelClicked(3));  // outside edit mode a label click does nothing
    w->setEditMode(true);
    const std::optional<int> item = w->labelClicked(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, 411);
    EXPECT_EQ(w->listItems().value(411), QStringLiteral("411 ") + m.at(411).Name);
    w->reassign(*item);
    EXPECT_EQ(w->slotTag(0), 411);
    EXPECT_EQ(readFlags(), loaded);
}

TEST_F(CustomSlotsTest, APickMovesOneCountAndDefaultReleasesWhatTheSlotShows)
{
    // Trace: slot 0 loads 10 and holds one count on it. Picking 10 again changes nothing. Picking
    // 12 gives 10's count back and takes one on 12. Default puts 411 back on slot 0 and gives back
    // 12's count. Picking 13 then gives back 411's count, and release returns the rest.
    section->keys[0] = QStringLiteral("10");
    const std::vector<int> before = readFlags();
    auto w = open();
    w->setEditMode(true);
    w->reassign(*w->labelClicked(0));
    w->reassign(12);
    EXPECT_EQ(m.at(10).ReadFlag, before[10]);
    EXPECT_EQ(m.at(12).ReadFlag, before[12] + 1);
    w->setDefault();  // slot 0 back to 411; 12 released
    EXPECT_EQ(m.at(12).ReadFlag, before[12]);
    w->reassign(13);  // the list still over slot 0: the factory tag is released
    EXPECT_EQ(m.at(411).ReadFlag, before[411]);
    EXPECT_EQ(m.at(13).ReadFlag, before[13] + 1);
    w->release();
    EXPECT_EQ(readFlags(), before);
}

TEST_F(CustomSlotsTest, ADuplicateTagIsCountedTwiceAndReleasedTwice)
{
    section->keys[0] = QStringLiteral("50");
    section->keys[1] = QStringLiteral("50");
    const std::vector<int> before = readFlags();
    auto w = open();
    // Each slot holds its own count, so one tag in two slots is counted twice; destroying the
    // model gives both counts back.
    EXPECT_EQ(m.at(50).ReadFlag, before[50] + 2);
    w.reset();
    EXPECT_EQ(readFlags(), before);
}

TEST_F(CustomSlotsTest, ASlotPastTheDrivesLastTagIsReassignedToTagZero)
{
    section->keys[4] = QStringLiteral("433");
    auto w = open();
    // ParamsUB is lowered after the model was built, so the check happens when the label is
    // clicked: 433 is past 400, so the list offers tag 0, and slot 4 stays selected.
    m.state.ParamsUB = 400;  // online with a drive of fewer parameters
    w->setEditMode(true);
    const std::optional<int> item = w->labelClicked(4);
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, 0);
    w->reassign(*item);
    EXPECT_EQ(w->slotTag(4), 0);
    EXPECT_EQ(w->selectedSlot(), 4);
}

TEST_F(CustomSlotsTest, AnUnwritableStoreStillReleasesAndShowsNothing)
{
    // When writeAll fails, closeAndSave reports false, still gives every count back, and shows no
    // message.
    section->writable = false;
    const std::vector<int> before = readFlags();
    auto w = open();
    EXPECT_FALSE(w->closeAndSave());
    EXPECT_EQ(readFlags(), before);
    EXPECT_TRUE(m.fakes.messages.shown().empty());
}

TEST_F(CustomSlotsTest, TheSettingsStoreKeepsTheSectionInItsIniFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Vantrel.ini"));
    {
        // The inner block ends the store and the model before a second store reads the same file.
        // The fresh file holds no key 0. Closing writes all twenty keys, so slot 19 holds its
        // factory tag.
        SettingsCustomSlotStore ini(file);
        EXPECT_FALSE(ini.read(0));
        CustomSlotModel w(m.model, ini);
        w.setEditMode(true);
        w.labelClicked(2);
        w.reassign(77);
        EXPECT_TRUE(w.closeAndSave());
    }
    SettingsCustomSlotStore again(file);
    EXPECT_EQ(again.read(2), QStringLiteral("77"));
    EXPECT_EQ(again.read(19), QString::number(customFactorySlots()[19]));
}

}  // namespace
}  // namespace vantrel::test
