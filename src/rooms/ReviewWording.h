#pragma once

#include "rooms/MatchTypes.h"

// The review of a match in words: channel names, how room files are labeled, the naming-pattern question, the
// summary, the guidance under the confirm button and one reason text per `Why`. English UTF-8; no state.
namespace bt6::rooms {

std::string quoted(const std::string& text);
std::string channelLabel(std::int32_t channel);
std::string labelSentences(const MatchResult& result);
std::string patternPrompt(const NamingPattern& pattern);
std::string articulationNotes(const MatchResult& result);
std::string summaryText(const MatchResult& result);
std::string countPhrase(std::uint64_t count, const std::string& singular, const std::string& plural);
std::string guidanceText(std::uint64_t rows, std::uint64_t nameMatched, std::uint64_t userPicked,
                         std::uint64_t noPartner, const std::string& actionLabel);
std::string whyText(Why why);
/// What a pending room's row says. A check or a naming-pattern filter that doubts the one direct sample that fits
/// leaves `SeveralFit` with a single candidate; saying "more than one" there would be untrue, so it reads as held.
std::string pendingReasonText(Why why, std::size_t candidateCount);

} // namespace bt6::rooms
