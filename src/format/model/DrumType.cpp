/*
 * Converts between drum types and their stored words by scanning one small table in both
 * directions. Several words share a type, so parsing is many-to-one: "crash" reads as Cymbal,
 * which is written back as "cymbal".
 */
#include "format/model/DrumType.h"

namespace bt6::lib {
namespace {

struct Spelling {
    const char* word;
    DrumType type;
};

// The first spelling of a type is the one that is written.
constexpr Spelling spellings[] = {
    {"kick", DrumType::Kick},    {"snare", DrumType::Snare},  {"hh", DrumType::HiHat}, {"hihat", DrumType::HiHat},
    {"hi-hat", DrumType::HiHat}, {"tom", DrumType::Tom},      {"toms", DrumType::Tom}, {"cymbal", DrumType::Cymbal},
    {"ride", DrumType::Cymbal},  {"crash", DrumType::Cymbal},
};

} // namespace

const char* drumTypeName(DrumType type)
{
    for (const Spelling& spelling : spellings)
        if (spelling.type == type)
            return spelling.word;
    // Unknown has no row in the table, so it ends up here.
    return "unknown";
}

DrumType parseDrumType(std::string_view word)
{
    for (const Spelling& spelling : spellings)
        if (spelling.word == word)
            return spelling.type;
    return DrumType::Unknown;
}

} // namespace bt6::lib
