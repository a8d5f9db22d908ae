/*
 * Runs windowed attention over time for each band, where a frame sees itself and at most
 * `capacity` frames before it. `beginBatch` fixes the batch size, `run` is called per layer, and
 * `endBatch` then advances the stream. All layers share one `position`, `cacheCount` and
 * `ringStart`, which stay put during the layers so that each layer reads and writes the same ring
 * slots. `run` hands every band to `attendInBand`, which rotates queries and keys, gathers
 * pointers to the visible entries and lets `attend` mix their values.
 */
#include "models/separator/TimeAttention.h"

#include "models/kernels/Activations.h"
#include "models/kernels/Lanes.h"

namespace bt6::kitsense {

namespace {

/// Positions stay below this, where single-precision angles are still accurate.
constexpr int positionLimit = 4096;
constexpr double rotaryBase = 10000.0;
constexpr int floatsPerLine = 64 / sizeof(float);
/// How many entries ahead of the one in use their keys are asked for.
constexpr int fetchAhead = 2;

} // namespace

TimeAttention::TimeAttention(const SeparatorConfig& config, const std::vector<bool>& layerAttends, int participants)
    : bands(config.bands), width(config.modelWidth), heads(config.heads), headWidth(config.headWidth()),
      capacity(config.attentionFrames - 1), scale(1.0f / std::sqrt(static_cast<float>(headWidth))),
      scratches(participants, Scratch{std::vector<const float*>(config.attentionFrames),
                                      std::vector<float>(config.attentionFrames * heads)})
{
    std::vector<float> invFreq;
    // With a `headWidth` of 8 the four frequencies are 1, 0.1, 0.01 and 0.001: one for each pair
    // of elements in a head.
    for (int i = 0; i < headWidth / 2; ++i)
        invFreq.push_back(static_cast<float>(1.0 / std::pow(rotaryBase, 2.0 * i / headWidth)));
    // Both tables are flat, with `headWidth / 2` floats per position, so `rotate` finds a
    // position's row at `toPosition * half`.
    for (int p = 0; p < positionLimit; ++p)
        for (const float frequency : invFreq) {
            rotCos.push_back(std::cos(static_cast<float>(p) * frequency));
            rotSin.push_back(std::sin(static_cast<float>(p) * frequency));
        }

    // A layer that does not attend gets an empty cache, which keeps `caches` indexed by layer
    // number.
    for (const bool attends : layerAttends)
        caches.emplace_back(attends ? bands * capacity * 2 * width : 0);
}

void TimeAttention::reset() noexcept
{
    // The rings keep their old floats. With `cacheCount` at 0 no slot is read before it has been
    // written again.
    position = cacheCount = ringStart = 0;
}

void TimeAttention::beginBatch(int frames) noexcept
{
    batchFrames = frames;
    // The check comes before any layer rotates at the new positions, so all rings are turned back
    // together and the table lookups of this batch stay in range.
    if (position + frames + 1 >= positionLimit)
        rebasePositions();
}

void TimeAttention::endBatch() noexcept
{
    // With a capacity of 100, 98 held entries and a batch of 4, two entries were overwritten: the
    // count rises by 2 to 100 and the ring's start moves on by 2.
    const int overwritten = std::max(cacheCount + batchFrames - capacity, 0);
    cacheCount += batchFrames - overwritten;
    ringStart = (ringStart + overwritten) % capacity;
    position += batchFrames;
}

// Scores depend only on differences of position, so turning every held key back by the same amount changes nothing.
void TimeAttention::rebasePositions() noexcept
{
    // At position 4000 with a capacity of 100, every key turns back by 3900, so the newest held
    // key goes from 3999 to 99 and the next frame gets 100. Values carry no rotation and are
    // skipped by the step of two widths.
    for (Cache& cache : caches)
        for (std::size_t key = 0; key < cache.size(); key += 2 * width)
            rotate(&cache[key], position - capacity, -1.0f);
    position = capacity;
}

// Element `j` of a head is paired with element `j + half`, not with its neighbour. Queries and
// keys must share this pairing, or their dot products would no longer depend on the distance
// between frames alone. Negating the sine gives the inverse turn.
void TimeAttention::rotate(float* vector, int toPosition, float direction) const noexcept
{
    const int half = headWidth / 2;
    const float* cosines = &rotCos[toPosition * half];
    const float* sines = &rotSin[toPosition * half];
    const lanes::Floats turn = lanes::splat(direction);
    for (float* head = vector; head != vector + width; head += headWidth) {
        int j = 0;
        for (; j + lanes::width <= half; j += lanes::width) {
            const lanes::Floats low = lanes::load(head + j), high = lanes::load(head + j + half);
            const lanes::Floats cosine = lanes::load(cosines + j), sine = turn * lanes::load(sines + j);
            lanes::store(head + j, low * cosine - high * sine);
            lanes::store(head + j + half, high * cosine + low * sine);
        }
        // Handles the pairs left over when `half` is not a multiple of the lane count, with the
        // same arithmetic.
        for (; j < half; ++j) {
            const float low = head[j];
            const float high = head[j + half];
            const float sine = direction * sines[j];
            head[j] = low * cosines[j] - high * sine;
            head[j + half] = high * cosines[j] + low * sine;
        }
    }
}

void TimeAttention::run(CpuExecutor& executor, int layer, float* queryKeyValue, float* output)
{
    float* cache = caches[layer].data();
    // Bands can run in parallel because each has its own ring, rows and output, and each
    // participant its own scratch.
    executor.forEachBand(bands, [&](int band, int participant) {
        lanes::runWidest([&] {
            attendInBand(cache + band * capacity * 2 * width, queryKeyValue + band * batchFrames * 3 * width,
                         output + band * batchFrames * width, scratches[participant]);
        });
    });
}

void TimeAttention::attendInBand(float* ring, float* rows, float* output, Scratch& scratch) const noexcept
{
    const auto queryOf = [&](int frame) { return rows + frame * 3 * width; };
    const auto entryOf = [&](int frame) { return queryOf(frame) + width; };

    for (int frame = 0; frame < batchFrames; ++frame) {
        rotate(queryOf(frame), position + frame, 1.0f);
        rotate(entryOf(frame), position + frame, 1.0f);

        // Ages count from the oldest held entry, and the batch's own frames follow the held ones.
        // With a capacity of 3, three held entries and frame 1, the ages run from 1 to 4: two come
        // from the ring, then frames 0 and 1 from the batch. Those batch keys have already been
        // rotated by this loop.
        const int newest = cacheCount + frame;
        int count = 0;
        for (int age = std::max(0, newest - capacity); age <= newest; ++age)
            scratch.entries[count++] = age < cacheCount ? ring + slotOffset(age) : entryOf(age - cacheCount);
        attend(queryOf(frame), count, output + frame * width, scratch);
    }

    // Only now may the oldest entries go: the first frames of the batch still saw them.
    for (int frame = 0; frame < batchFrames; ++frame)
        std::copy_n(entryOf(frame), 2 * width, ring + slotOffset(cacheCount + frame));
}

void TimeAttention::attend(const float* query, int entryCount, float* output, Scratch& scratch) const noexcept
{
    // The held keys and values of all bands and layers are far larger than any cache, so each frame's are fetched
    // from memory: asking for them a little ahead keeps the arithmetic from waiting on every line.
    const auto fetch = [this](const float* values) {
        for (int i = 0; i < width; i += floatsPerLine)
            __builtin_prefetch(values + i);
    };
    for (int entry = 0; entry < std::min(entryCount, fetchAhead); ++entry)
        fetch(scratch.entries[entry]);

    float* scores = scratch.scores.data();
    // Scores are laid out by head, then entry, so that each head's row is contiguous for the
    // softmax. The values of the current entry are fetched here as well, ready for the second
    // pass.
    for (int entry = 0; entry < entryCount; ++entry) {
        if (entry + fetchAhead < entryCount)
            fetch(scratch.entries[entry + fetchAhead]);
        fetch(scratch.entries[entry] + width);
        for (int head = 0; head < heads; ++head)
            scores[head * entryCount + entry] =
                lanes::dot(query + head * headWidth, scratch.entries[entry] + head * headWidth, headWidth);
    }

    softmaxRows(scores, heads, entryCount, scale);

    // The output is cleared first because `addScaled` accumulates into it.
    std::fill_n(output, width, 0.0f);
    for (int entry = 0; entry < entryCount; ++entry)
        for (int head = 0; head < heads; ++head)
            lanes::addScaled(output + head * headWidth, scratch.entries[entry] + width + head * headWidth,
                             scores[head * entryCount + entry], headWidth);
}

} // namespace bt6::kitsense
