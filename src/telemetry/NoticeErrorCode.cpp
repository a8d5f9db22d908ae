/*
 * Looks behind each "error", in any letter case, for a number, past spaces, colons and hashes.
 */
#include "telemetry/NoticeErrorCode.h"

namespace bt6::telem {

int errorCodeInText(const juce::String& text)
{
    constexpr int mostMentions = 8, mostDigits = 4, highestCode = 999;

    auto rest = text.toLowerCase();
    for (int mention = 0; mention < mostMentions && rest.contains("error"); ++mention) {
        rest = rest.fromFirstOccurrenceOf("error", false, false);
        const auto digits = rest.trimCharactersAtStart(" :#").initialSectionContainingOnly("0123456789");
        // Four digits are enough to refuse 1000, and the cut keeps a long run from overflowing the
        // int.
        if (const int code = digits.substring(0, mostDigits).getIntValue(); code >= 1 && code <= highestCode)
            return code;
    }
    return 0;
}

} // namespace bt6::telem
