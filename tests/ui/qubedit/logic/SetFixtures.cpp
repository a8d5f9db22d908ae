/*
 * Builds set models in memory, loads them into the editor's model through the data source for
 * converted sets, and reads a band column back as uids. Values follow from the loop index, so
 * tests can work them out by hand.
 */
#include "ui/qubedit/logic/SetFixtures.h"

namespace bt6::test {

std::shared_ptr<fmt::Qub6Model> setModel(int bands, int samples)
{
    auto model = std::make_shared<fmt::Qub6Model>();
    model->mtad.name = "Fixture";
    model->mtad.drum_type = "snare";
    model->mtad.layers = {{.id = 1, .name = "Direct", .slot = 0}, {.id = 2, .name = "Room A", .slot = 1}};
    model->mtad.articulations = {{.id = 1, .name = "CENTER"}, {.id = 3, .name = "RIM"}};
    for (int b = 0; b < bands; ++b) {
        // With 4 bands, b = 1 gives the range 0.25 to 0.5 and the impulse 0.375. Neighbours share
        // their edge exactly.
        fmt::DynamicsEntry group{.band = static_cast<std::uint64_t>(b + 1),
                                 .lower = b / static_cast<double>(bands),
                                 .upper = (b + 1) / static_cast<double>(bands),
                                 .label = "Band " + std::to_string(b + 1)};
        group.setGroupImpulse((b + 0.5) / bands);
        model->mtad.dynamics.push_back(group);
    }
    for (int i = 0; i < samples; ++i) {
        fmt::SmplEntry entry;
        entry.uid = 10 + static_cast<std::uint64_t>(i);
        entry.name = "Hit " + std::to_string(i);
        entry.layer_id = 1;
        // Samples 2, 5, 8 and so on get articulation 3.
        entry.articulation_id = i % 3 == 2 ? 3 : 1;
        // With 4 bands, sample 5 lands in band 2. The max avoids a remainder by zero when there
        // are no bands.
        entry.dynamics_band = static_cast<std::uint64_t>(i % std::max(1, bands) + 1);
        entry.rate = 48000;
        entry.bits = 24;
        entry.channels = 2;
        entry.frames = 1000 + static_cast<std::uint64_t>(i);
        entry.peak = 0.5;
        entry.float13 = 0.25;
        entry.audi_uid = entry.uid;
        model->samples.push_back(entry);
    }
    // The first free uid: 12 samples take 10 to 21, so 22.
    model->mtad.next_uid = 10 + static_cast<std::uint64_t>(samples);
    return model;
}

void loadInto(ui::qubedit::logic::QubEditModel& edit, std::shared_ptr<const fmt::Qub6Model> model)
{
    const ui::qubedit::logic::LegacyModelDataSource source(std::move(model), "fixture.qub");
    edit.loadFrom(source);
}

std::vector<std::uint64_t> columnOf(const ui::qubedit::logic::QubEditModel& model, std::size_t band,
                                    ui::qubedit::logic::ViewFilter filter)
{
    std::vector<std::uint64_t> uids;
    // The largest count asks for the whole column.
    for (const std::int32_t slot : model.bandSamplesFrom(band, filter, 0, ~std::uint64_t{0}))
        uids.push_back(model.samples[static_cast<std::size_t>(slot)].uid);
    return uids;
}

} // namespace bt6::test
