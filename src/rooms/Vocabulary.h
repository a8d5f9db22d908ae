#pragma once

#include "rooms/NameParsing.h"

// The fixed word lists of sample names and what a token means by them: a channel (microphone) word, a layer label,
// a word that names only a variation of one sound, or a word of the sound itself. The lists become hash sets on
// first use, once, under a function-local static. Any thread.
namespace bt6::rooms {

bool isChannelWord(std::string_view token);
bool isChannelWordWithNumber(std::string_view token);
bool isChannelTokenAt(const Words& tokens, std::size_t index);
Words dropChannelTokens(const Words& tokens);
/// The channel word that a token is or begins with ("oh2" gives "oh", "rooma" gives "room"), else empty.
std::string channelStem(std::string_view token);
bool isLayerLabel(std::string_view token);
bool sameLabelKind(std::string_view a, std::string_view b);
bool isDynamicsWord(std::string_view token);
bool isTakeWord(std::string_view token);
bool isArticulationWord(std::string_view token);
bool isVariationToken(std::string_view token);
bool layerWord(std::string_view token);
bool isLayerNumberAt(const Tokens& tokens, std::size_t a, std::size_t b);
bool sharesWordOrAbbreviation(const Words& a, const Words& b);
bool isCopyWord(std::string_view token);

} // namespace bt6::rooms
