#include "engine/lane/TakeShift.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

using Pairing = engine::TakeShift::Pairing;

constexpr double rate = 48000.0;

std::int64_t ms(double milliseconds)
{
    return static_cast<std::int64_t>(milliseconds * rate / 1000.0);
}

struct Paired {
    std::int64_t shift;
    Pairing pairing;
};

/// Whether the last of `hits`, one stroke every half second, plays live.
bool lastPlaysLive(std::initializer_list<Paired> hits)
{
    engine::TakeShift shift;
    shift.prepare(rate);
    std::int64_t position = 0;
    bool plays = false;
    for (const auto& hit : hits)
        plays = shift.livePlays(position += ms(500), hit.shift, true, hit.pairing);
    return plays;
}

} // namespace

// A stroke that the map lacks lies off the nearest mapped one by chance: it tells that the take has moved only along
// with a next paired hit that lies as far off its own, whichever way that hit was paired.
TEST(TakeShift, AStrokeTheMapLacksTellsAMoveOnlyWithAHitAsFarOff)
{
    const struct {
        const char* what;
        std::initializer_list<Paired> hits;
        bool moved;
    } cases[] = {
        {"two matched hits off alike", {{ms(5), Pairing::Matched}, {ms(5), Pairing::Matched}}, true},
        {"two nearest hits off alike", {{ms(30), Pairing::Nearest}, {ms(30), Pairing::Nearest}}, true},
        {"nearest, then matched as far off", {{ms(4), Pairing::Nearest}, {ms(4), Pairing::Matched}}, true},
        {"two nearest hits off unlike", {{ms(30), Pairing::Nearest}, {ms(-20), Pairing::Nearest}}, false},
        {"nearest, then matched a little off", {{ms(-30), Pairing::Nearest}, {ms(1), Pairing::Matched}}, false},
        {"matched a little off, then nearest", {{ms(1), Pairing::Matched}, {ms(-30), Pairing::Nearest}}, false},
        {"nearest, then matched in place", {{ms(-30), Pairing::Nearest}, {0, Pairing::Matched}}, false},
    };
    for (const auto& [what, hits, moved] : cases)
        EXPECT_EQ(lastPlaysLive(hits), moved) << what;
}

} // namespace bt6::test
