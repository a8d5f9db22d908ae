/*
 * Stacks the card's rows from top to bottom with a running `y`, so the order of the calls is the
 * order on screen and a taller row pushes down all that follow.
 */
#include "ui/edit/card/CardRows.h"

namespace bt6::ui::edit {

CardRows CardRows::of(const Shape& shape)
{
    CardRows rows;
    int y = 8;
    // Returns the row's top and moves `y` past it: 8, 36, 56 and then 87 without an insert.
    const auto take = [&y](int height) { return std::exchange(y, y + height); };

    rows.blendTop = take(28);
    rows.blendLine = take(20);
    rows.originalSampleTop = take(31 + shape.insertAbove);

    const bool routes = shape.routeMode != RouteMode::None;
    rows.articulationHeight = routes ? 24 : 14;
    rows.articulationTop = take(routes ? 36 : 20);
    // Below its header the hi-hat takes 49 + 68 = 117 pixels, the toms 88 and a slider 20.
    if (shape.routeMode == RouteMode::HatAuto || shape.routeMode == RouteMode::TomAuto) {
        const bool hiHat = shape.routeMode == RouteMode::HatAuto;
        if (hiHat)
            rows.ribbonTop = take(49);
        rows.routeRowCount = hiHat ? 3 : 4;
        rows.routeRowsTop = take(rows.routeRowCount * routeRowHeight + 8);
    } else {
        rows.articulationLine = take(20);
    }
    rows.articulationEnd = take(shape.insertBelow + 12);

    rows.pitchTop = take(20);
    rows.pitchLine = take(26);
    if (shape.speedShown) {
        rows.speedTop = take(30);
        rows.speedLine = take(26);
    }
    rows.trackingTop = take(20);
    rows.trackingLine = take(26);
    rows.levelMatchTop = take(40);
    rows.roundRobinTop = take(36);
    rows.stealthTop = take(32);
    rows.totalHeight = y;
    return rows;
}

} // namespace bt6::ui::edit
