/*
 * Checks how the sink turns commands into steps of a juce::UndoManager. The fixture runs small
 * counting commands through the sink, then undoes and redoes them on the manager itself, so the
 * shared total shows which commands took effect. The last test builds an action directly to read
 * its size.
 */
#include "ui/qubedit/history/JuceQubHistorySink.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

/// Adds its step to a counter, or refuses.
struct Step : logic::QubCmd {
    int& total;
    int step;
    bool accepts;
    std::uint64_t cost;

    Step(int& counter, int by, bool accept = true, std::uint64_t bytes = 64)
        : total(counter), step(by), accepts(accept), cost(bytes)
    {}
    // A refusal short-circuits before the addition and leaves the total as it was. Otherwise the
    // comma yields true, even when the sum is zero.
    bool apply(logic::QubEditModel&) override { return accepts && ((total += step), true); }
    bool revert(logic::QubEditModel&) override { return (total -= step), true; }
    std::uint64_t memoryCost() const override { return cost; }
    const char* name() const override { return "Move samples"; }
};

struct History : testing::Test {
    logic::QubEditModel model;
    JuceQubHistorySink sink;
    int total = 0;

    bool run(int by, bool accept = true) { return sink.perform(std::make_unique<Step>(total, by, accept), model); }
    juce::UndoManager& undo() { return sink.undoManager(); }
};

TEST_F(History, ARefusedCommandLeavesNoStep)
{
    EXPECT_FALSE(run(5, false));
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(sink.perform(nullptr, model));

    ASSERT_TRUE(run(5));
    EXPECT_EQ(undo().getUndoDescription(), "Move samples");
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(total, 0);
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(total, 5);
}

TEST_F(History, AGroupIsOneStepUnderItsName)
{
    sink.beginGroup("Add from audio");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run(1));
    sink.endGroup();
    // The group is closed, so this command forms a step of its own: the first undo takes 13 back
    // to 3, the second takes 3 back to 0.
    ASSERT_TRUE(run(10));

    EXPECT_EQ(undo().getUndoDescription(), "Move samples");
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(total, 3);
    EXPECT_EQ(undo().getUndoDescription(), "Add from audio");
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(total, 0);
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(History, AStepWeighsAUnitForEachKibibyte)
{
    struct Case {
        std::uint64_t bytes;
        int units;
    };
    // The size rounds down but is at least 1: 5000 / 1024 is 4.88 and gives 4, while 0 bytes still
    // weigh 1.
    for (const auto& [bytes, units] : {Case{0, 1}, Case{1000, 1}, Case{2048, 2}, Case{5000, 4}}) {
        QubCmdAction action(std::make_unique<Step>(total, 1, true, bytes), model);
        EXPECT_EQ(action.getSizeInUnits(), units) << bytes;
    }
}

} // namespace
} // namespace bt6::ui::qubedit
