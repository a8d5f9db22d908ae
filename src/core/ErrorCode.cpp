/*
 * Turns an error code into readable text through one switch that spells out every enumerator. It
 * keeps no state and allocates nothing: each path returns a string literal, so a caller may hold
 * the pointer for as long as the program runs and must not free it. The text follows the
 * enumerator's name and not its number, so a renamed or added code has to be changed here as well
 * as in the enum.
 */
#include "core/ErrorCode.h"

namespace bt6::fmt {

// Never returns null, even for a number outside the enum, so the result can go straight into a
// string. Every path is a plain return, which keeps it usable while another failure, such as
// AllocationFailed, is being reported.
const char* errorCodeName(ErrorCode code) noexcept
{
    // Without a default label, GCC and Clang can warn through -Wswitch when a new enumerator has
    // no case; a default would silence that. The order of the cases has no effect on the result.
    switch (code) {
    case ErrorCode::BadMagic: return "BadMagic";
    case ErrorCode::BadSuperblockCrc: return "BadSuperblockCrc";
    case ErrorCode::UnknownSuperblockFlag: return "UnknownSuperblockFlag";
    case ErrorCode::UnknownChunkFlag: return "UnknownChunkFlag";
    case ErrorCode::BadFooter: return "BadFooter";
    case ErrorCode::FileBytesMismatch: return "FileBytesMismatch";
    case ErrorCode::DirectoryUnrecoverable: return "DirectoryUnrecoverable";
    case ErrorCode::DirHashMismatch: return "DirHashMismatch";
    case ErrorCode::DirEntryUnsorted: return "DirEntryUnsorted";
    case ErrorCode::DirEntryOverlap: return "DirEntryOverlap";
    case ErrorCode::DirEntryOutOfBounds: return "DirEntryOutOfBounds";
    case ErrorCode::DirUidDuplicate: return "DirUidDuplicate";
    case ErrorCode::DirPolicyEntries: return "DirPolicyEntries";
    case ErrorCode::DirPolicyBytes: return "DirPolicyBytes";
    case ErrorCode::LengthOverflow: return "LengthOverflow";
    case ErrorCode::ChunkCrcMismatch: return "ChunkCrcMismatch";
    case ErrorCode::ChunkTruncated: return "ChunkTruncated";
    case ErrorCode::ChunkHeaderDirMismatch: return "ChunkHeaderDirMismatch";
    case ErrorCode::ChunkHashMismatch: return "ChunkHashMismatch";
    case ErrorCode::UnknownCriticalChunk: return "UnknownCriticalChunk";
    case ErrorCode::Unsupported: return "Unsupported";
    case ErrorCode::CborNonCanonical: return "CborNonCanonical";
    case ErrorCode::CborDepth: return "CborDepth";
    case ErrorCode::CborType: return "CborType";
    case ErrorCode::CborTag: return "CborTag";
    case ErrorCode::CborDuplicateKey: return "CborDuplicateKey";
    case ErrorCode::ModelInvalid: return "ModelInvalid";
    case ErrorCode::MtadTooLarge: return "MtadTooLarge";
    case ErrorCode::SummTooLarge: return "SummTooLarge";
    case ErrorCode::PayloadHeadInvalid: return "PayloadHeadInvalid";
    case ErrorCode::CodecUnknown: return "CodecUnknown";
    case ErrorCode::FlacError: return "FlacError";
    case ErrorCode::GeometryMismatch: return "GeometryMismatch";
    case ErrorCode::PlainHashMismatch: return "PlainHashMismatch";
    case ErrorCode::PlainBytesMismatch: return "PlainBytesMismatch";
    case ErrorCode::SeektableInvalid: return "SeektableInvalid";
    case ErrorCode::UidLaw: return "UidLaw";
    case ErrorCode::WriteIo: return "WriteIo";
    case ErrorCode::ReadIo: return "ReadIo";
    case ErrorCode::SignatureSlotInvalid: return "SignatureSlotInvalid";
    case ErrorCode::SignPayloadInvalid: return "SignPayloadInvalid";
    case ErrorCode::SignatureInvalid: return "SignatureInvalid";
    case ErrorCode::UnsignedChunk: return "UnsignedChunk";
    case ErrorCode::SignedChunkMissing: return "SignedChunkMissing";
    case ErrorCode::TranscriptMismatch: return "TranscriptMismatch";
    case ErrorCode::ChunkOrderChanged: return "ChunkOrderChanged";
    case ErrorCode::CertificateMissing: return "CertificateMissing";
    case ErrorCode::CertificateInvalid: return "CertificateInvalid";
    case ErrorCode::CertificateValidity: return "CertificateValidity";
    case ErrorCode::CertificateUntrusted: return "CertificateUntrusted";
    case ErrorCode::MetadataPolicyBytes: return "MetadataPolicyBytes";
    case ErrorCode::SignaturePolicyBytes: return "SignaturePolicyBytes";
    case ErrorCode::RecoveryPolicyBytes: return "RecoveryPolicyBytes";
    case ErrorCode::AllocationFailed: return "AllocationFailed";
    case ErrorCode::ChunkReadPolicyBytes: return "ChunkReadPolicyBytes";
    case ErrorCode::NoSamples: return "NoSamples";
    }
    // Reached by a value that no enumerator has. The enum's fixed 16-bit base lets a cast from a
    // number hold one: 55 lies in the gap between 49 and 59, matches no case and comes out here.
    return "UnknownErrorCode";
}

} // namespace bt6::fmt
