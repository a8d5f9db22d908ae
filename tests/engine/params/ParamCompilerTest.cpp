/*
 * Checks how parameter values and lane tables become the block that the engine reads, and when a
 * new block is published. The fixture's readers publish before they read, so a test sets an id or
 * edits a table and sees the result at once. Two tests bind a local array of atomics in place of
 * the rig's values, to tell a compiler that waits for a notice from one that polls. The last test
 * repairs envelope settings without an engine.
 */
#include "engine/params/EnvelopeSettings.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::test {
namespace {

struct ParamCompiler : testing::Test {
    const engine::EngineParamBlock& compiled()
    {
        rig.compiler->publishChanges();
        return rig.compiler->block();
    }

    const engine::LaneParams& hat() { return compiled().lanes[core::Lane::Hat]; }
    void tables(const std::function<void(engine::LaneTables&)>& change)
    {
        rig.compiler->updateTables(core::Lane::Hat, change);
    }

    EngineRig rig;
};

TEST_F(ParamCompiler, PublishesEachChangeExactlyOnce)
{
    // The loop makes each change twice, so each must leave the same state both times. NaN is
    // unequal to itself: a plain comparison with the last value would report the pitch as changed
    // again.
    const std::vector<std::function<void()>> changes{
        [&] { rig.set("crash.eq.pre.b8.q", 3.0f); },
        [&] { rig.set("kick.pitch", NAN); },
        [&] { tables([](auto& edited) { edited.routing.enabled = true; }); },
        [&] { rig.compiler->setSlotRecord(5, 63, {.present = true}); },
        [&] { rig.compiler->setDetectionDefaults(core::Lane::Hat, {.floor = 0.2f, .retriggerMs = 30.0f}); },
    };
    // The rig starts with its state published, so the first true below is owed to the change
    // alone.
    EXPECT_FALSE(rig.compiler->publishChanges());
    for (const auto& change : changes) {
        change();
        EXPECT_TRUE(rig.compiler->publishChanges());
        change();
        EXPECT_FALSE(rig.compiler->publishChanges());
    }
}

TEST_F(ParamCompiler, ASignalledCompilerReadsTheValuesOnlyAfterANotice)
{
    // The compiler reads through the addresses that bind hands it, so the vector has its full size
    // from the start.
    std::vector<std::atomic<float>> values(params::kParamSpecs.size());
    for (std::size_t row = 0; row < values.size(); ++row)
        values[row] = params::kParamSpecs[row].defaultValue;
    const auto pitch = [&]() -> std::atomic<float>& {
        return values[static_cast<std::size_t>(params::indexOfParam("hat.pitch"))];
    };
    rig.compiler->bind([&](std::string_view id) { return &values[static_cast<std::size_t>(params::indexOfParam(id))]; },
                       engine::ParamCompiler::ValueChanges::Signalled);
    // Sets the baseline: the store below is then the one difference that a publish could find.
    rig.compiler->compileAndPublish();
    pitch() = 7.0f;
    EXPECT_FALSE(rig.compiler->publishChanges());
    rig.compiler->noteValueChanged();
    EXPECT_TRUE(rig.compiler->publishChanges());
    EXPECT_NEAR(hat().pitchRatio, 1.498307, 1e-6);
    // A notice for a store that moved nothing publishes nothing.
    rig.compiler->noteValueChanged();
    EXPECT_FALSE(rig.compiler->publishChanges());
    // Off the audio thread every value is read again.
    pitch() = 0.0f;
    rig.compiler->compileAndPublish();
    EXPECT_NEAR(hat().pitchRatio, 1.0, 1e-6);
}

TEST_F(ParamCompiler, ASignalledCompilersReadingsForOtherThreadsFollowEachNotice)
{
    std::vector<std::atomic<float>> values(params::kParamSpecs.size());
    for (std::size_t row = 0; row < values.size(); ++row)
        values[row] = params::kParamSpecs[row].defaultValue;
    const auto value = [&](const char* id) -> std::atomic<float>& {
        return values[static_cast<std::size_t>(params::indexOfParam(id))];
    };
    rig.compiler->bind([&](std::string_view id) { return &values[static_cast<std::size_t>(params::indexOfParam(id))]; },
                       engine::ParamCompiler::ValueChanges::Signalled);
    const auto floor = [&] { return rig.compiler->detectParams(core::Lane::Hat).detectFloor; };
    const auto gateOn = [&] { return rig.compiler->captureParameterSnapshot(core::Lane::Hat).gate.on; };
    const float floorBefore = floor();
    const bool gateBefore = gateOn();

    value("hat.det.floor") = 0.5f;
    // Flips the gate from whatever its default is, so the check for a change holds either way.
    value("hat.gate.on") = gateBefore ? 0.0f : 1.0f;
    EXPECT_EQ(floor(), floorBefore);
    EXPECT_EQ(gateOn(), gateBefore);
    rig.compiler->noteValueChanged();
    EXPECT_NE(floor(), floorBefore);
    EXPECT_NE(gateOn(), gateBefore);

    // A compiler whose values are polled reads them at every call.
    rig.compiler->bind(
        [&](std::string_view id) { return &values[static_cast<std::size_t>(params::indexOfParam(id))]; });
    // No notice follows this store, so getting the first floor back shows that the call itself
    // read the value.
    value("hat.det.floor") =
        params::kParamSpecs[static_cast<std::size_t>(params::indexOfParam("hat.det.floor"))].defaultValue;
    EXPECT_EQ(floor(), floorBefore);
}

TEST_F(ParamCompiler, ConvertsUnits)
{
    using Read = std::function<double()>;
    // Some rows sit on an edge. A level of -60 dB gives a gain of 0, not the 0.001 of the plain
    // formula, and 0.00005 dB gives exactly 1, not 1.0000058. Wave 9 is held at 6, and a stack
    // level of 49.5 is rounded to 50 per cent before it becomes 0.5.
    const std::vector<std::tuple<const char*, float, Read, double>> cases{
        {"master.level", -60.0f, [&] { return compiled().masterGain; }, 0.0},
        {"master.level", 0.00005f, [&] { return compiled().masterGain == 1.0f; }, 1.0},
        {"duck.level", -20.0f, [&] { return compiled().duck.gain; }, 0.1},
        {"hat.solo", 1.0f, [&] { return compiled().anySolo(); }, 0.0},
        {"input.mode", 2.0f, [&] { return compiled().anySolo(); }, 1.0},
        {"hat.pitch", 7.0f, [&] { return hat().pitchRatio; }, 1.498307},
        {"hat.speed", -12.0f, [&] { return hat().speedRatio; }, 0.5},
        {"hat.pitchlock", 1.0f, [&] { return hat().speedRatio; }, 1.498307},
        {"hat.dyn.inputlo", 63.5f, [&] { return hat().dynInputLo; }, 0.5},
        {"hat.det.detail", 0.5f, [&] { return hat().detectDetail; }, 1.43},
        {"hat.kit.detail", 25.0f, [&] { return hat().kitDetail; }, 0.75},
        {"hat.eq.freq", 1234.0f, [&] { return hat().strip.postEq.bands[1].freqHz; }, 1234.0},
        {"hat.synth.veldecay", 150.0f, [&] { return hat().synth.sound.velDecayPct; }, 150.0},
        {"hat.synth.wave", 9.0f, [&] { return hat().synth.sound.wave; }, 6.0},
        {"hat.stack2.level", 49.5f, [&] { return hat().slots[1].level; }, 0.5},
    };
    for (const auto& [id, value, read, expected] : cases) {
        // Settings pile up from row to row, so the order counts: the solo gives no anySolo until
        // the next row sets the input mode to 2, and the pitch lock reads the 7 semitones set two
        // rows before it.
        rig.set(id, value);
        EXPECT_NEAR(read(), expected, 1e-6) << id;
    }
}

TEST_F(ParamCompiler, ParametersOverrideTheLanesTablesOnlyWhereTheyAreSet)
{
    tables([](engine::LaneTables& edited) {
        edited.detection = {.floor = 0.3f, .retriggerMs = 42.0f};
        edited.envHoldMs = {1.0f, 2.0f, 3.0f};
        // Slots 0 and 2 get the same word, but only slot 2 gets a present record; slot 0's velLo
        // then stays 0. Both numbers are too large on purpose: 200 per cent comes out as level 1.0
        // and velocity 200 as 127.
        edited.slotWords[0] = edited.slotWords[2] = {.levelPct = 200, .velLo = 200};
        edited.slotRecords[2].present = edited.slotRecords[2].pitchOn = true;
        edited.slotRecords[2].pitchSt = 12.0f;
    });
    rig.compiler->setSlotWord(core::Lane::Hat, 2, 31);
    rig.set("hat.det.retrigger", 100.0f);
    rig.set("hat.curvelink", 0.0f);

    EXPECT_EQ(std::pair(hat().detectFloor, hat().retriggerMs), std::pair(0.3f, 100.0f));
    // With the curve link off, layer 2 holds for its table's 3 ms; with the link on, further down,
    // the lane's own 77 ms replaces it.
    EXPECT_EQ(std::pair(hat().layerEnvHoldMs[0], hat().layerEnvHoldMs[2]), std::pair(-1.0f, 3.0f));
    EXPECT_EQ(hat().slots[0].velLo, 0);
    const auto& slot = hat().slots[2];
    EXPECT_EQ(std::tuple(slot.level, slot.velLo, slot.route, slot.pitchRatio, slot.speedRatio),
              std::tuple(1.0f, 127, 15, 2.0, 1.0));

    rig.set("hat.curvelink", 1.0f);
    rig.set("hat.env.on", 1.0f);
    rig.set("hat.env.hold", 77.0f);
    EXPECT_EQ(hat().layerEnvHoldMs[2], 77.0f);
}

TEST_F(ParamCompiler, ASoloedLayerSilencesTheInstrumentsOtherLayers)
{
    tables([](engine::LaneTables& edited) { edited.instrumentLayers = 4; });
    // The instrument has four layers, so a solo on the sixth silences none of them.
    rig.set("hat.layer6.solo", 1.0f);
    EXPECT_EQ(hat().layerGain[0], 1.0f);

    rig.set("hat.layer3.solo", 1.0f);
    rig.set("hat.layer3.level", 49.6f);
    rig.set("hat.layer3.trim", 6.0206f);
    // Layers 1, 2 and 4 fall silent, while 5 and 6 lie outside the instrument and keep their gain.
    // Layer 3 shows the rounding: 49.6 becomes 50 per cent, and 6.0206 dB doubles it to 1.0;
    // unrounded it would be 0.992, well outside the tolerance.
    const std::array expected{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    for (std::size_t layer = 0; layer < expected.size(); ++layer)
        EXPECT_NEAR(hat().layerGain[layer], expected[layer], 1e-5f) << layer;
    EXPECT_EQ(rig.compiler->detectParams(core::Lane::Hat).layerGain, hat().layerGain);
}

TEST(EnvelopeSettings, SanitizeRepairsEachFieldOnItsOwn)
{
    // A first or last field above 1 falls back to 0.187928 instead of being cut to 1, whereas a
    // negative second field is cut to 0 and a third of 500 to 400. A NaN left in place would fail
    // the comparison, as it equals nothing.
    engine::EnvelopeSettings broken{2.0f, -1.0f, NAN, 0.5f}, tooLong{0.5f, 0.5f, 500.0f, 1.5f};
    broken.sanitize();
    tooLong.sanitize();
    EXPECT_EQ(broken, (engine::EnvelopeSettings{0.187928f, 0.0f, 42.0f, 0.5f}));
    EXPECT_EQ(tooLong, (engine::EnvelopeSettings{0.5f, 0.5f, 400.0f, 0.187928f}));
}

} // namespace
} // namespace bt6::test
