// The community record of a set file. A record that decodes must encode to the same bytes: decoding only takes
// canonical maps.

#include "fuzz/FuzzInput.h"
#include "store/community/CommunityRecord.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bt6::fmt::ByteSpan bytes(data, size);
    const auto record = bt6::fmt::community::decodeCommunityRecord(bytes);
    if (!record)
        return 0;
    const auto encoded = bt6::fmt::community::encodeCommunityRecord(*record);
    if (!encoded || !std::equal(encoded->begin(), encoded->end(), bytes.begin(), bytes.end()))
        std::abort();
    return 0;
}
