/*
 * Turns the model and the pane's view into plain data: a scene that can be drawn without the
 * model, and 64-bit keys that tell whether a stored picture still holds. mapSceneKey walks the
 * model's lists and covers dots and overlay, while dotLayerKey digests a finished scene and leaves
 * out what just the overlay shows. Both begin with the same view record, which currentSceneView
 * fills. Scene and key have to agree: model state that buildMapScene reads must reach mapSceneKey
 * too, or a change to it leaves the old picture in place.
 */
#include "ui/library/map/MapScene.h"

#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/theme/Theme.h"

#include <bit>
#include <cmath>

namespace bt6::ui::library {
namespace {

/// FNV-1a over the bytes of plain values, little-endian.
class SceneHash {
public:
    template <typename Int>
    void integer(Int value)
    {
        using Unsigned = std::make_unsigned_t<Int>;
        // Unsigned, so that shifting a negative value brings in zeros. The 16-bit value 0x0102
        // feeds 0x02 and then 0x01, whatever the machine's own byte order.
        auto bits = static_cast<Unsigned>(value);
        for (std::size_t i = 0; i < sizeof(Int); ++i, bits = static_cast<Unsigned>(bits >> 4 >> 4))
            byte(static_cast<std::uint8_t>(bits & 0xFFu));
    }
    void flag(bool value) { byte(value ? 1 : 0); }
    // Takes the exact bits without rounding: the smallest pan gives new input, and 0.0 and -0.0
    // differ although they compare equal.
    void real(double value) { integer(std::bit_cast<std::uint64_t>(value)); }
    void real(float value) { integer(std::bit_cast<std::uint32_t>(value)); }
    void text(const std::string& value)
    {
        // The length goes first to keep neighbouring texts apart; without it "ab" followed by "c"
        // would feed the same bytes as "a" followed by "bc".
        integer(static_cast<std::uint64_t>(value.size()));
        for (const char c : value)
            byte(static_cast<std::uint8_t>(c));
    }
    void count(std::size_t n) { integer(static_cast<std::uint64_t>(n)); }

    std::uint64_t value() const noexcept { return state; }

private:
    void byte(std::uint8_t b)
    {
        // XOR before the multiplication is what makes this the 1a variant. The product wraps
        // modulo 2^64, which is defined for unsigned types.
        state ^= b;
        state *= 0x100000001b3ull;
    }

    std::uint64_t state = 0x14650fb0739d0383ull;
};

// Part of both keys, so a change to one of these fields redraws the dot layer as well. A new field
// of MapSceneView that alters the picture has to be added here.
void hashView(SceneHash& hash, const MapSceneView& view)
{
    hash.integer(view.width);
    hash.integer(view.height);
    hash.real(view.scale);
    hash.integer(view.palette);
    hash.flag(view.compact);
    hash.flag(view.insetBackground);
    hash.real(view.zoom);
    hash.real(view.centreX);
    hash.real(view.centreY);
    hash.flag(view.darkPalette);
    hash.integer(static_cast<std::int32_t>(view.colourMode));
    for (const auto colour : view.laneColours)
        hash.integer(colour);
}

void hashColour(SceneHash& hash, juce::Colour colour)
{
    hash.integer(colour.getARGB());
}

void hashDots(SceneHash& hash, const std::vector<MapDotScene::PlainDot>& dots)
{
    hash.count(dots.size());
    for (const auto& dot : dots) {
        hash.real(dot.x);
        hash.real(dot.y);
        hash.integer(static_cast<std::int32_t>(dot.lane));
    }
}

} // namespace

std::uint64_t dotLayerKey(const MapSceneView& view, const MapDotScene* scene)
{
    SceneHash hash;
    hashView(hash, view);
    // Keeps a bare background, which has no scene, apart from a scene without dots.
    hash.flag(scene != nullptr);
    if (scene == nullptr)
        return hash.value();

    hash.flag(scene->groupColours);
    hash.flag(scene->colourSafe);
    hash.flag(scene->hasSimilarity);
    for (const auto colour : {scene->background, scene->muted, scene->laneAccent})
        hashColour(hash, colour);
    bool anyRanked = false;
    hash.count(scene->dots.size());
    for (const auto& dot : scene->dots) {
        hash.real(dot.x);
        hash.real(dot.y);
        hash.integer(static_cast<std::int32_t>(dot.lane));
        hash.integer(static_cast<std::int32_t>(dot.rankKey));
        hash.flag(dot.unclassified);
        // One classified dot with a rank of 0 or more is enough to leave the focus out below. If
        // the dots are all unclassified or ranked -1, selecting a dot elsewhere on the map changes
        // the key.
        anyRanked = anyRanked || (!dot.unclassified && dot.rankKey >= 0);
    }
    // Without ranks, the dots are shaded by their distance from the focus, which is the selected dot.
    if (!anyRanked) {
        hash.real(scene->focusX);
        hash.real(scene->focusY);
    }
    hashDots(hash, scene->otherDots);
    hashDots(hash, scene->communityDots);
    return hash.value();
}

std::optional<MapPoint> recordedPointOf(const LibraryViewModel& model)
{
    // Clamped because the lane indexes the arrays below.
    const int lane = clampLane(model.shared.lane);
    // A point still stored for the lane counts as absent while its map is not available.
    if (!model.feed.mapAvailable[static_cast<std::size_t>(lane)])
        return std::nullopt;
    return model.feed.recordedMapPoints[static_cast<std::size_t>(lane)];
}

std::string mapCaption(const LibraryViewModel& model)
{
    // The bytes c2 b7 are the middle dot in UTF-8. The space after them is needed: a hex escape
    // runs on through the hex digits that follow, so it would swallow a C or an A placed directly
    // behind it.
    return model.feed.recordedLane ? "SIMILARITY MAP \xc2\xb7 CLOSER = MORE SIMILAR"
                                   : "SIMILARITY MAP \xc2\xb7 AUDIO CHARACTERISTICS";
}

MapSceneView currentSceneView(const MapView& view, float scale, bool compact, bool insetBackground,
                              MapColours colourMode)
{
    const auto& theme = Theme::instance();
    MapSceneView record;
    record.width = view.width;
    record.height = view.height;
    record.scale = scale;
    record.palette = theme.isColourSafe() ? 2 : 0;
    record.compact = compact;
    record.insetBackground = insetBackground;
    record.zoom = view.zoom;
    record.centreX = view.centreX;
    record.centreY = view.centreY;
    record.darkPalette = true;
    record.colourMode = colourMode;
    // The record has six colour slots, so core::laneCount must not exceed that. Holding the
    // colours here makes both keys follow a change of theme.
    for (int lane = 0; lane < core::laneCount; ++lane)
        record.laneColours[static_cast<std::size_t>(lane)] = theme.laneColour(lane).getARGB();
    return record;
}

// Copies positions, lanes and ranks, so the scene stays as it is when the lists change afterwards.
MapDotScene buildMapScene(LibraryViewModel& model, const MapSceneSettings& settings)
{
    // Has to come before the lists are read. Below, rows[row] and entries[row] are used as a pair,
    // so entries must be at least as long as rows.
    model.ensureRows();
    MapDotScene scene;
    scene.width = settings.view.width;
    scene.height = settings.view.height;
    scene.zoom = settings.view.zoom;
    scene.centreX = settings.view.centreX;
    scene.centreY = settings.view.centreY;
    scene.compact = settings.compact;
    scene.takePalette(model.shared.lane, settings.groupColours);

    const auto recorded = recordedPointOf(model);
    scene.hasSimilarity = recorded.has_value();
    // The filters are not asked here, so hiding rows does not switch the ranking from similarity
    // to match percentages.
    for (const auto& entry : model.current.entries)
        scene.hasSimilarity = scene.hasSimilarity || (entry.hasMapPoint && entry.similarityPercent > 0);

    // The focus is the selected entry if it has a map point, else the recorded point, else a
    // default MapPoint.
    const auto focus = recorded.value_or(MapPoint{});
    scene.focusX = focus.x;
    scene.focusY = focus.y;
    if (const auto* selected = model.currentEntry(); selected && selected->hasMapPoint) {
        scene.focusX = selected->mapX;
        scene.focusY = selected->mapY;
    }

    for (std::size_t row = 0; row < model.current.rows.size(); ++row) {
        const auto& entry = model.current.entries[row];
        const int lane = model.current.rows[row].lane;
        // One ranking serves the whole list: once hasSimilarity is set, a dot with similarity 0
        // and match 80 is ranked 0, not 80.
        if (entry.hasMapPoint && model.passesFilters(entry, lane))
            scene.dots.push_back({entry.mapX, entry.mapY, lane,
                                  scene.hasSimilarity ? entry.similarityPercent : entry.matchPercent,
                                  entry.isArticulationRow});
    }
    // Lanes outside the shown group give their position and lane, but no rank.
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (model.isLaneInShownGroup(lane))
            continue;
        for (const auto& entry : model.lanes.shown[static_cast<std::size_t>(lane)])
            if (entry.hasMapPoint && model.passesFilters(entry, lane))
                scene.otherDots.push_back({entry.mapX, entry.mapY, lane});
    }
    // Taken as the model lists them, without a filter check here. References that lead to no
    // entry, and entries without a map point, are skipped.
    for (const auto packed : model.communityDots())
        if (const auto* entry = model.communityEntryAt(packed); entry && entry->hasMapPoint)
            scene.communityDots.push_back({entry->mapX, entry->mapY, LibraryRowRef::unpack(packed).lane});
    return scene;
}

// Runs at each paint, so it hashes the lists in place and builds no scene.
std::uint64_t mapSceneKey(LibraryViewModel& model, const MapSceneView& view, const std::string& caption)
{
    SceneHash hash;
    hashView(hash, view);
    hash.flag(model.shared.mapReady);
    // Until the map is ready the lists do not count, so edits to them leave the key as it is.
    if (!model.shared.mapReady)
        return hash.value();

    model.ensureRows();
    hash.integer(static_cast<std::int32_t>(model.shared.lane));
    hash.integer(static_cast<std::int32_t>(model.current.cursor));
    const auto recorded = recordedPointOf(model);
    hash.flag(recorded.has_value());
    if (recorded) {
        hash.real(recorded->x);
        hash.real(recorded->y);
        hash.text(model.recordedLabel());
    }
    // The compact map draws no caption, so its text must not force a redraw there.
    if (!view.compact)
        hash.text(caption);

    hash.count(model.current.rows.size());
    for (std::size_t row = 0; row < model.current.rows.size(); ++row) {
        const auto& entry = model.current.entries[row];
        // Hashes the filter's outcome and not its settings: a filter change that neither hides nor
        // reveals an entry adds nothing new.
        hash.flag(model.passesFilters(entry, model.current.rows[row].lane));
        hash.flag(entry.hasMapPoint);
        hash.flag(entry.isArticulationRow);
        hash.real(entry.mapX);
        hash.real(entry.mapY);
        // Both percentages go in, because which of them ranks the dots depends on the list as a
        // whole.
        hash.integer(entry.similarityPercent);
        hash.integer(entry.matchPercent);
    }
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const bool shown = model.isLaneInShownGroup(lane);
        // Goes in before the skip, so a lane that joins or leaves the shown group alters the key.
        hash.flag(shown);
        if (shown)
            continue;
        const auto& list = model.lanes.shown[static_cast<std::size_t>(lane)];
        hash.count(list.size());
        for (const auto& entry : list) {
            hash.flag(entry.hasMapPoint);
            hash.flag(model.passesFilters(entry, lane));
            hash.real(entry.mapX);
            hash.real(entry.mapY);
        }
    }
    const auto community = model.communityDots();
    hash.count(community.size());
    for (const auto packed : community) {
        const auto ref = LibraryRowRef::unpack(packed);
        const auto* entry = model.communityEntryAt(packed);
        // Such a reference adds no fields, though the count above includes it.
        if (!core::isLane(ref.lane) || entry == nullptr)
            continue;
        hash.integer(static_cast<std::int32_t>(ref.lane));
        hash.flag(entry->hasMapPoint);
        hash.real(entry->mapX);
        hash.real(entry->mapY);
    }
    return hash.value();
}

} // namespace bt6::ui::library
