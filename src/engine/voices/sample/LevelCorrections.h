#pragma once

#include "engine/hits/HitRecord.h"
#include "engine/voices/sample/LayerPlan.h"
#include "engine/voices/sample/Voice.h"

namespace bt6::engine {

/// The envelope trigger starts a hit before it knows how loud it will get, and reports a better level a little later.
/// This pairs those reports with the voices of their hits. Of either, it keeps the last eight.
class LevelCorrections {
public:
    /// A hit that may be corrected.
    void expect(const HitRecord& hit, std::uint64_t hitSerial, const DetectParams& params) noexcept;
    /// The voices move to `level` from the frame `startPos` on, or from their hit's start if that is later.
    void report(std::int64_t hitPos, std::int64_t startPos, std::int64_t expiry, float level) noexcept;

    /// Before the frame `position` is rendered: re-levels the voices of every reported hit whose report is due, and
    /// forgets reports whose hit has not come by their expiry. Most blocks have no report, so that returns in line.
    void apply(std::span<Voice> voices, std::int64_t position) noexcept
    {
        if (!reports.empty())
            applyReports(voices, position);
    }

    /// The first frame after `position` from which a waiting report is due; the largest frame for none.
    std::int64_t nextStartAfter(std::int64_t position) const noexcept;

    void clear() noexcept;

private:
    static constexpr std::size_t capacity = 8;

    struct Hit {
        std::int64_t hitPos = 0;
        std::uint64_t serial = 0;
        float level = 0.0f;
        float velocity = 0.0f;
        float tracking = 0.0f;
        MixLayerValues curveExponents{};
    };

    struct Report {
        std::int64_t hitPos = 0;
        std::int64_t startPos = 0;
        std::int64_t expiry = 0;
        float level = 0.0f;
    };

    void applyReports(std::span<Voice> voices, std::int64_t position) noexcept;
    static void correct(std::span<Voice> voices, const Hit& hit, float level) noexcept;

    core::FixedList<Hit, capacity> hits;
    core::FixedList<Report, capacity> reports;
};

} // namespace bt6::engine
