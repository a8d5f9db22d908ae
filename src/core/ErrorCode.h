/*
 * Gives each way that reading or writing can fail a fixed 16-bit number, and declares the lookup
 * that turns one into text. A new code needs an unused number here and a case in the lookup, or it
 * reads as unknown.
 */
#pragma once

#include <cstdint>

namespace bt6::fmt {

/// Which rule a binary reader or writer found broken. The numbers are stored in files and must not change.
enum class ErrorCode : std::uint16_t {
    // Zero is a real error and no enumerator stands for success, so a value-initialised code reads
    // as BadMagic.
    BadMagic = 0,
    BadSuperblockCrc = 1,
    UnknownSuperblockFlag = 2,
    UnknownChunkFlag = 3,
    BadFooter = 4,
    FileBytesMismatch = 5,
    DirectoryUnrecoverable = 6,
    DirHashMismatch = 7,
    DirEntryUnsorted = 8,
    DirEntryOverlap = 9,
    DirEntryOutOfBounds = 10,
    DirUidDuplicate = 11,
    DirPolicyEntries = 12,
    DirPolicyBytes = 13,
    LengthOverflow = 14,
    ChunkCrcMismatch = 15,
    ChunkTruncated = 16,
    ChunkHeaderDirMismatch = 17,
    ChunkHashMismatch = 18,
    UnknownCriticalChunk = 19,
    Unsupported = 20,
    CborNonCanonical = 21,
    CborDepth = 22,
    CborType = 23,
    CborTag = 24,
    CborDuplicateKey = 25,
    ModelInvalid = 26,
    MtadTooLarge = 27,
    SummTooLarge = 28,
    PayloadHeadInvalid = 29,
    CodecUnknown = 30,
    FlacError = 31,
    GeometryMismatch = 32,
    PlainHashMismatch = 33,
    PlainBytesMismatch = 34,
    SeektableInvalid = 35,
    UidLaw = 36,
    WriteIo = 37,
    ReadIo = 38,
    SignatureSlotInvalid = 39,
    SignPayloadInvalid = 40,
    SignatureInvalid = 41,
    UnsignedChunk = 42,
    SignedChunkMissing = 43,
    TranscriptMismatch = 44,
    ChunkOrderChanged = 45,
    CertificateMissing = 46,
    CertificateInvalid = 47,
    CertificateValidity = 48,
    CertificateUntrusted = 49,
    // The numbers jump from 49 to 59 here; without its explicit value this enumerator would become
    // 50.
    MetadataPolicyBytes = 59,
    SignaturePolicyBytes = 60,
    RecoveryPolicyBytes = 61,
    AllocationFailed = 62,
    ChunkReadPolicyBytes = 63,
    NoSamples = 64,
};

/// The enumerator's name, or "UnknownErrorCode".
const char* errorCodeName(ErrorCode code) noexcept;

} // namespace bt6::fmt
