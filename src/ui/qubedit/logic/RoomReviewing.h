#pragma once

#include "rooms/Review.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <optional>
#include <set>

// The room review of the set that the editor holds: what the matcher makes of its room samples now, and the user's
// choices written back as pairings. Message thread.
namespace bt6::ui::qubedit::logic {

/// The matcher's review of the model's room samples, with the user's pairings as links. `actionLabel` is the text
/// of the button that applies it.
rooms::Review buildReview(const QubEditViewModel& view, const std::string& actionLabel = rooms::pairLabel);

/// Pairs every row that has a choice, and leaves every row set to none without a partner, as one step; a room sample
/// that held a chosen direct sample on its channel lets go of it. The number of steps (0 when nothing changed).
int applyReview(QubEditModel& model, const rooms::Review& review);

/// Pairs the room samples of the current match's naming pattern with this key, as one step, and gives that pattern;
/// none when the match no longer has it.
std::optional<rooms::NamingPattern> applyPattern(QubEditViewModel& view, const std::string& key);

/// What the pair menu of one room sample offers: every direct sample of its group, in the matcher's order, and the
/// one that it plays with now (0 for none). Empty for a uid that is not a live room sample.
struct PairMenuChoices {
    std::vector<std::uint64_t> candidates;
    std::uint64_t current = 0;
};
PairMenuChoices pairMenuChoices(const QubEditViewModel& view, std::uint64_t room);

/// The direct sample that the names give the room sample once its own pairing is set aside; 0 when no name fits.
std::uint64_t partnerByName(const QubEditViewModel& view, std::uint64_t room);

/// The room pairs of the set as it is now, for the outline that marks the partners of the selected samples. The
/// match is kept between refreshes and run again only when what it is given changed.
class SelectionPartners {
public:
    /// The direct samples that a selected room sample plays with, and the room samples that play with a selected
    /// direct sample. Empty while nothing, or everything, is selected.
    std::set<std::uint64_t> of(const QubEditViewModel& view);

private:
    std::optional<rooms::MatchInput> matched;
    rooms::MatchResult result;
};

/// The label of a sample by the model's rule, from its place in its band; empty for an unknown uid.
std::string sampleText(const QubEditModel& model, std::uint64_t uid);

} // namespace bt6::ui::qubedit::logic
