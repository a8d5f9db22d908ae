/*
 * Builds the English sentences of the room review from match results and counts. summaryText joins
 * the opening count with the label and articulation sentences, and guidanceText continues from it.
 * For that reason each guidance sentence starts with a space, and the two strings can be joined
 * directly. The functions keep no state, so the same input gives the same text.
 */
#include "rooms/ReviewWording.h"

#include <algorithm>

namespace bt6::rooms {

std::string quoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

std::string channelLabel(std::int32_t channel)
{
    // Any value outside 1 to 3 reads as Direct, including the 0 that stands for a sample on no
    // room channel.
    switch (channel) {
    case 1: return "Room A";
    case 2: return "Room B";
    case 3: return "Room C";
    default: return "Direct";
    }
}

std::string labelSentences(const MatchResult& result)
{
    std::string text;
    for (std::int32_t channel = 1; channel <= 3; ++channel) {
        // Only the first note of a channel that is not about articulation is used, so a channel
        // adds at most one sentence, and the sentences follow channel order rather than note
        // order.
        const auto note = std::ranges::find_if(result.labelNotes, [channel](const LabelNote& n) {
            return n.channel == channel && !n.articulation;
        });
        if (note == result.labelNotes.end())
            continue;
        const std::string label = channelLabel(channel), d = quoted(note->directLabel), r = quoted(note->roomLabel);
        std::string sentence;
        // The wording depends on which side carries a label. With CL on the direct side and OH on
        // the room side, both are named; with only OH, the room files are said to add it to the
        // direct name; otherwise the direct files are said to add theirs.
        if (!note->directLabel.empty() && !note->roomLabel.empty())
            sentence = "Direct files are labeled " + d + ", " + label + " files " + r + ".";
        else if (!note->roomLabel.empty())
            sentence = label + " files add " + r + " to the direct file\u2019s name.";
        else
            sentence = "Direct files add " + d + " to the " + label + " file\u2019s name.";
        if (!text.empty())
            text += ' ';
        text += sentence;
    }
    return text;
}

std::string patternPrompt(const NamingPattern& pattern)
{
    const std::string subject =
        pattern.directLabel.empty() ? "the direct samples" : "the " + quoted(pattern.directLabel) + " samples";
    // An empty label falls back to a general phrase. Three pairs with the direct label CL and no
    // room label read as 3 room samples that look like the CL samples recorded on another mic.
    const std::string mic = pattern.roomLabel.empty() ? "another mic" : quoted(pattern.roomLabel);
    if (pattern.pairs.size() == 1)
        return "1 room sample looks like " + subject + " recorded on " + mic + ". Pair it by name?";
    return std::to_string(pattern.pairs.size()) + " room samples look like " + subject + " recorded on " + mic +
           ". Pair them by name?";
}

std::string articulationNotes(const MatchResult& result)
{
    std::string text;
    // Takes the notes that labelSentences passes over. Each one gives its own sentence, so a
    // channel with two such notes is mentioned twice.
    for (const LabelNote& note : result.labelNotes) {
        if (!note.articulation)
            continue;
        if (!text.empty())
            text += ' ';
        text += channelLabel(note.channel) + " files differ from the direct files only by " + quoted(note.roomLabel) +
                " and " + quoted(note.directLabel) +
                ", which usually name where the drum was hit, so those pairs wait for you to check them.";
    }
    return text;
}

std::string summaryText(const MatchResult& result)
{
    const std::size_t n = result.pending.size();
    std::string text = n == 1 ? "1 room sample isn\u2019t paired with a direct sample yet."
                              : std::to_string(n) + " room samples aren\u2019t paired with a direct sample yet.";
    // Both helpers return an empty string when they have nothing to say, and the check keeps that
    // from leaving a stray space.
    for (const std::string& more : {labelSentences(result), articulationNotes(result)})
        if (!more.empty())
            text += ' ' + more;
    return text;
}

std::string countPhrase(std::uint64_t count, const std::string& singular, const std::string& plural)
{
    // Zero takes the plural form. The caller supplies the verb inside both phrases, since it
    // changes with the count as well.
    return count == 1 ? "1 " + singular : std::to_string(count) + ' ' + plural;
}

std::string guidanceText(std::uint64_t rows, std::uint64_t nameMatched, std::uint64_t userPicked,
                         std::uint64_t noPartner, const std::string& actionLabel)
{
    const std::uint64_t a = rows;
    // Each count is capped by what the earlier ones left over, so the unsigned subtractions cannot
    // wrap and the four parts add up to the row total. With 5 rows, 1 without partner, 2 matched
    // and 1 picked, rest is 4, nm 2, up 1 and open 1.
    const std::uint64_t np = std::min(noPartner, a);
    const std::uint64_t rest = a - np;
    const std::uint64_t nm = std::min(rest, nameMatched);
    const std::uint64_t up = std::min(rest - nm, userPicked);
    const std::uint64_t open = rest - nm - up;
    std::string text;
    // No save refuses a set with such a room: it stays silent until it has a partner.
    if (np == 1)
        text += " One is set to No partner, so it won\u2019t play until it has a direct sample or is deleted.";
    else if (np > 1)
        text += " " + std::to_string(np) +
                " are set to No partner, so they won\u2019t play until each of them has a direct sample or is deleted.";
    // Covers the case where every row that still needs a partner was matched by name. A single row
    // here cannot be a No partner row, because nm is above zero.
    if (nm > 0 && nm == rest) {
        if (a == 1)
            text += " It starts on the direct sample whose name matches it.";
        else if (np > 0)
            text += rest == 1 ? " The other one starts on the direct sample whose name matches it."
                              : " The others start on the direct sample whose name matches.";
        else
            text += " Each one starts on the direct sample whose name matches it.";
    }
    // The counterpart of the block above: only some of the remaining rows were matched, so their
    // number has to be given.
    if (nm > 0 && nm < rest)
        text += " " + countPhrase(nm, "starts on the direct sample whose name matches it.",
                                  "start on the direct sample whose name matches.");
    if (up > 0)
        text += " " + countPhrase(up, "shows the direct sample you picked.", "show the direct sample you picked.");
    // When all rows are open, no earlier sentence has mentioned any, so the wording must not speak
    // of others. The next check handles the mixed case.
    if (open > 0 && open == a)
        text += a == 1 ? " Choose its direct sample." : " Choose a direct sample for each one.";
    if (open > 0 && open < a)
        text += open == 1 ? " Choose a direct sample for the other one." : " Choose a direct sample for the others.";
    text += " Change any that are wrong, then press " + actionLabel + ".";
    return text;
}

std::string whyText(Why why)
{
    // Values without a case of their own, such as NoNameFits, get the default text.
    switch (why) {
    case Why::SeveralFit: return "more than one direct sample fits";
    case Why::SameDirect: return "another room sample fits the same direct sample";
    case Why::ChannelTaken: return "its direct sample already has a room sample on this channel";
    case Why::ReadingsDisagree:
        return "its name reads more than one way, and the readings don\u2019t name the same direct sample";
    case Why::NoPartner: return "set to no partner";
    case Why::RecordingMismatch: return "the recordings don\u2019t match";
    case Why::ArticulationWord: return "its name differs from its direct sample\u2019s by an articulation word, so check it";
    case Why::PatternFit: return "its name fits a naming pattern you can accept in the Match room samples list";
    case Why::HeldForCheck: return "held for you to check, so pick its direct sample";
    default: return "no direct sample's name fits";
    }
}

std::string pendingReasonText(Why why, std::size_t candidateCount)
{
    return why == Why::SeveralFit && candidateCount < 2 ? whyText(Why::HeldForCheck) : whyText(why);
}

} // namespace bt6::rooms
