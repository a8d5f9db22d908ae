#pragma once

#include "drums/Sets.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/Loadout.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/PluginHost.h"

#include <gtest/gtest.h>

namespace bt6::test {

/// A prepared processor whose loadout the test drives as the editor does.
class LoadoutFixture : public testing::Test {
protected:
    LoadoutFixture() { host.prepare(44100.0, 512, true); }

    /// A short set in the test's folder.
    static std::string setNamed(const std::string& name)
    {
        return drums::writeSet(scratchPath(name + ".qub"), drums::makeSetOf({noise(3000)}));
    }

    /// Waits until no load is under way.
    void settle()
    {
        for (int hop = 0; hop < 4; ++hop) {
            ASSERT_TRUE(pumpUntil([this] { return context.loadPool.isIdle(); }));
            pumpPending();
        }
    }

    QubLoadOutcome load(int lane, const std::string& path, QubLoadOrigin origin = QubLoadOrigin::User)
    {
        QubLoadOutcome outcome{"no answer"};
        loadout.loader.loadQubAsync({lane, path, origin}, [&](const QubLoadOutcome& answer) { outcome = answer; });
        settle();
        return outcome;
    }

    void set(std::string_view id, float value)
    {
        params::setValueNotifying(context.parameters, id, value);
        processor.timerCallback();
    }

    void setMode(params::InputMode mode) { set("input.mode", static_cast<float>(mode)); }
    float value(std::string_view id) const { return params::valueOr(context.parameters, id, NAN); }

    static std::string pathOf(const engine::InstrumentPtr& instrument)
    {
        return instrument ? originPath(*instrument) : "";
    }

    std::string playing(int lane) const { return pathOf(context.engine.laneInstrument(lane)); }

    /// The sets of the lane's filled slots, each of which must be the one that the engine plays there.
    std::vector<std::string> stackOf(int lane) const
    {
        std::vector<std::string> paths;
        for (int index = 0; const auto& slot : session.stacks.lanes[lane]) {
            EXPECT_EQ(pathOf(context.engine.slotInstrument(lane, index)), slot.path) << "slot " << index;
            if (slot.filled)
                paths.push_back(slot.path);
            ++index;
        }
        return paths;
    }

    PluginHost host{std::make_unique<Brontal6AudioProcessor>()};
    Brontal6AudioProcessor& processor = static_cast<Brontal6AudioProcessor&>(host.plugin());
    ProcessorContext& context = processor.context();
    Loadout& loadout = processor.loadout();
    state::SessionState& session = context.retainedState;
};

} // namespace bt6::test
