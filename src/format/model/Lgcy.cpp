/*
 * Maps the record of a set's legacy origin to and from CBOR. Both directions build the same codec,
 * so the key numbers stand in one place; an empty warning list is not written.
 */
#include "format/model/Lgcy.h"

#include "format/cbor/Schema.h"

namespace bt6::fmt {
namespace {

using namespace cbor;

ValueCodec<Lgcy> asOrigin()
{
    return Schema<Lgcy>{}
        .always(1, &Lgcy::legacy_version, asByteString())
        .always(2, &Lgcy::legacy_header, asByteString())
        .ifPresent(3, &Lgcy::source_file_blake2b128, asFixedBytes<sizeof(Digest128)>("LGCY source_file_blake2b128"))
        .unlessEmpty(4, &Lgcy::legacy_warnings, arrayOf(asTextString()))
        .codec();
}

} // namespace

Bytes encodeLgcy(const Lgcy& origin)
{
    return asOrigin().encode(origin);
}

Result<Lgcy> decodeLgcy(ByteSpan payload)
{
    return decode(payload, asOrigin());
}

} // namespace bt6::fmt
