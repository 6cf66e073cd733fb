// Checks every registered window table for the mistakes a table can hold: places outside the
// window, overlapping boxes, rules naming rows or elements that do not exist, tags the shipped
// table lacks, literals no row can show, topics the help file lacks.
#include "BlockFixture.h"

#include "blocks/RuleNumber.h"
#include "blocks/windows/BlockWindows.h"
#include "help/HelpTopics.h"
#include "model/StringTables.h"
#include "model/ValueText.h"

#include <cstring>
#include <set>

namespace vantrel::test {
namespace {

using namespace blocks;

// The fixture classifies diagram elements and reports the texts or number forms that a row's tag
// can show.
class BlockTablesLint : public BlockFixture {
protected:
    static bool isShape(const DiagramElement* e)
    {
        // A null element, as a lookup of a missing id returns, counts neither as a shape nor as a
        // line.
        return e && (e->shape == Shape::Rectangle || e->shape == Shape::Ellipse || e->shape == Shape::Spot);
    }
    static bool isLine(const DiagramElement* e) { return e && (e->shape == Shape::Line || e->shape == Shape::DottedLine); }

    // The texts a row's parameter can show, when it is an enumeration.
    std::set<QString> enumTexts(int tag) const
    {
        std::set<QString> texts;
        const ParamRecord& r = m.model.record(tag);
        const int type = displayTypeOf(r.Attributes);
        if (!IsEnumeratedDisplayType(type))
            return texts;
        // The loop stops at Max or at 64 values past Min, whichever comes first. For example, Min
        // 0 and Max 1000 check only the texts of 0 to 64.
        for (std::int32_t v = r.Min; v <= r.Max && v <= r.Min + 64; ++v)
            texts.insert(EnumText(type, v));
        return texts;
    }
    // This is true only for a tag that is not an enumeration and whose Min, Max, Preset and
    // current Value each format and read back as a decimal with scale 0.
    bool showsBareIntegers(int tag) const
    {
        const ParamRecord& r = m.model.record(tag);
        if (IsEnumeratedDisplayType(displayTypeOf(r.Attributes)))
            return false;
        for (std::int32_t v : {r.Min, r.Max, r.Preset, r.Value}) {
            const std::optional<Decimal> d = readDecimal(FormatParameterValue(v, r.Attributes));
            // A text that does not read as a decimal, or one with digits after the point (such as
            // "12.5", scale 1), rules the tag out.
            if (!d || d->scale != 0)
                return false;
        }
        return true;
    }
};

TEST_F(BlockTablesLint, EveryTableIsConsistent)
{
    const auto topics = topic::allTopics();
    for (const WindowSpec* spec : allWindowSpecs()) {
        SCOPED_TRACE(spec->form);
        // The client area is measured from (0, 0) in the window's own units. Each place below must
        // lie within it.
        const Rect client{0, 0, spec->clientWidth, spec->clientHeight};
        // The spec's topic is compared as a C string against every topic of the help file.
        EXPECT_TRUE(std::any_of(topics.begin(), topics.end(), [&](const char* t) { return std::strcmp(t, spec->topic) == 0; }))
            << spec->topic;
        EXPECT_GE(spec->lastInstance, spec->firstInstance);
        EXPECT_GT(spec->intervalMs, 0);

        // Places.
        std::vector<Rect> boxes;
        for (const RowSpec& row : spec->rows) {
            SCOPED_TRACE(row.caption);
            EXPECT_TRUE(client.contains(row.box));
            EXPECT_TRUE(client.contains(row.label));
            boxes.push_back(row.box);
        }
        if (spec->link) {
            EXPECT_TRUE(client.contains(spec->link->box));
            EXPECT_TRUE(client.contains(spec->link->label));
            boxes.push_back(spec->link->box);
        }
        std::vector<Rect> buttons;
        for (const ButtonSpec& b : spec->buttons) {
            EXPECT_TRUE(client.contains(b.rect));
            buttons.push_back(b.rect);
        }
        // The io arguments must be present exactly when some button has the kind IOTutorel, in
        // both directions.
        EXPECT_EQ(spec->io.has_value(),
                  std::any_of(spec->buttons.begin(), spec->buttons.end(),
                              [](const ButtonSpec& b) { return b.kind == ButtonKind::IOTutorel; }));
        // Each pair of boxes is checked once, with j > i. Buttons are checked against every box
        // but not against one another.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "boxes " << i << " and " << j;
            for (const Rect& b : buttons)
                EXPECT_FALSE(boxes[i].intersects(b)) << "box " << i << " and a button";
        }
        for (const DiagramElement& e : spec->diagram) {
            SCOPED_TRACE(e.id ? e.id : "");
            // The check includes the edges, so a point at (clientWidth, clientHeight) passes.
            auto inside = [&](Point p) { return p.x >= 0 && p.y >= 0 && p.x <= client.width && p.y <= client.height; };
            // Lines and arrowheads are checked by their two ends, polygons by each point, and
            // every other shape by its rect.
            if (isLine(&e) || e.shape == Shape::Arrowhead) {
                EXPECT_TRUE(inside(e.from) && inside(e.to)) << e.from.x << "," << e.from.y << " " << e.to.x << "," << e.to.y;
            } else if (e.shape == Shape::Polygon) {
                for (Point p : e.points)
                    EXPECT_TRUE(inside(p)) << p.x << "," << p.y;
            } else {
                EXPECT_TRUE(client.contains(e.rect));
            }
            if (e.id) {
                // The count includes the element itself, so a unique id gives exactly 1.
                int same = 0;
                for (const DiagramElement& other : spec->diagram)
                    same += other.id && std::strcmp(other.id, e.id) == 0 ? 1 : 0;
                EXPECT_EQ(same, 1) << "id used twice";
            }
        }

        // Rules and targets.
        const int rows = static_cast<int>(spec->rows.size()) + (spec->link ? 1 : 0);
        auto validRow = [rows](int row) { return row >= 0 && row < rows; };
        for (const SwitchRule& rule : spec->switches) {
            const bool readsRows = rule.kind == RuleKind::Text || rule.kind == RuleKind::Number ||
                                   rule.kind == RuleKind::Selection;
            if (readsRows) {
                EXPECT_TRUE(validRow(rule.row));
            }
            if (rule.kind == RuleKind::Selection) {
                EXPECT_TRUE(validRow(rule.rowB));
            }
            // Value and Combined rules may name either a row or a tag directly. One valid choice
            // is enough.
            if (rule.kind == RuleKind::Value || rule.kind == RuleKind::Combined) {
                EXPECT_TRUE(validRow(rule.row) || m.model.hasTag(rule.tag));
            }
            if (rule.kind == RuleKind::Combined) {
                EXPECT_TRUE(validRow(rule.rowB) || m.model.hasTag(rule.tagB));
            }
            if (rule.kind == RuleKind::Text) {
                EXPECT_NE(rule.literal, nullptr);
            }
            // There must be one position list per outcome. Selection has 4 outcomes. Value has one
            // per listed value plus one, so 3 values give 4. Every other kind has 2.
            const std::size_t outcomes = rule.kind == RuleKind::Selection ? 4
                                         : rule.kind == RuleKind::Value  ? rule.values.size() + 1
                                                                         : 2;
            EXPECT_EQ(rule.positions.size(), outcomes);
            for (const auto& position : rule.positions) {
                for (const Move& move : position) {
                    SCOPED_TRACE(move.element ? move.element : "(none)");
                    // element() gives null for a missing id, and isLine fails on null. So a move
                    // may only name a line element that this spec has.
                    EXPECT_TRUE(isLine(spec->element(move.element))) << "moves only lines it has";
                    if (move.reference) {
                        // A move's reference must be a rectangle, an ellipse or a spot of the same
                        // spec.
                        EXPECT_TRUE(isShape(spec->element(move.reference))) << move.reference;
                    }
                }
            }
        }
        for (const ClickTarget& target : spec->clicks) {
            SCOPED_TRACE(target.frame ? target.frame : "(none)");
            const DiagramElement* frame = spec->element(target.frame);
            // This is an ASSERT because frame->rect is read next. On failure it ends the whole
            // test, so the later specs go unchecked.
            ASSERT_TRUE(frame && frame->shape == Shape::Rectangle);
            // A clickable frame may not overlap any row box or the link box.
            for (std::size_t i = 0; i < boxes.size(); ++i)
                EXPECT_FALSE(frame->rect.intersects(boxes[i])) << "covers box " << i;
            EXPECT_TRUE(validRow(target.row));
            if (target.kind == ClickKind::TwoBitCycle) {
                EXPECT_TRUE(validRow(target.rowB));
            }
            if (target.kind == ClickKind::ValueCycle) {
                // A value cycle needs at least two positions to move between.
                EXPECT_GT(target.positions, 1);
            }
        }
        for (const RowEnableRule& rule : spec->rowEnable)
            EXPECT_TRUE(validRow(rule.row) && validRow(rule.whenRow));

        // Tags and texts, per instance, against the shipped table.
        for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance) {
            SCOPED_TRACE(instance);
            auto w = open(*spec, instance);
            for (int k = 0; k < w->parameterRowCount(); ++k)
                EXPECT_TRUE(m.model.hasTag(w->rowTag(k))) << "row " << k << " tag " << w->rowTag(k);
            // Before any tick, a window holds exactly its rows' tags plus its extra tags. The link
            // target is not yet among them.
            EXPECT_EQ(w->heldTags().size(), spec->rows.size() + spec->extraTags.size());
            // The peak detector's source is a plain number that names a tag, not a link parameter.
            if (spec->link && std::strcmp(spec->form, "FormMinMax") != 0) {
                EXPECT_TRUE(m.model.record(w->rowTag(0)).Attributes & AttrLink) << "row 0 is no link parameter";
            }
            for (const SwitchRule& rule : spec->switches) {
                if (rule.kind == RuleKind::Text) {
                    // A Text rule's literal must be one of the enumeration texts of the row it
                    // reads. The set's count is 0 or 1.
                    EXPECT_TRUE(enumTexts(w->rowTag(rule.row)).count(QString::fromUtf8(rule.literal)))
                        << rule.literal << " is no text of row " << rule.row;
                }
                // Number and Selection rules compare integers, so each row they read must show
                // bare integers.
                if (rule.kind == RuleKind::Number || rule.kind == RuleKind::Selection) {
                    EXPECT_TRUE(showsBareIntegers(w->rowTag(rule.row))) << "row " << rule.row;
                }
                if (rule.kind == RuleKind::Selection) {
                    EXPECT_TRUE(showsBareIntegers(w->rowTag(rule.rowB))) << "row " << rule.rowB;
                }
            }
            for (const ClickTarget& target : spec->clicks) {
                if (target.kind == ClickKind::TextToggle) {
                    EXPECT_TRUE(enumTexts(w->rowTag(target.row)).count(QString::fromUtf8(target.literal)))
                        << target.literal;
                }
                // Number toggles and two-bit cycles read their rows as integers, so those rows
                // must show bare integers.
                if (target.kind == ClickKind::NumberToggle || target.kind == ClickKind::TwoBitCycle) {
                    EXPECT_TRUE(showsBareIntegers(w->rowTag(target.row)));
                }
                if (target.kind == ClickKind::TwoBitCycle) {
                    EXPECT_TRUE(showsBareIntegers(w->rowTag(target.rowB)));
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantrel::test
