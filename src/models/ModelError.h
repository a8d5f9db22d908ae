#pragma once

#include <string_view>

namespace bt6::kitsense {

/// Why a model could not be loaded. The numbers are shown to the user.
enum class ModelError : int {
    // The weights container
    CannotOpen = 7000,
    HeaderCutShort = 7001,
    WrongMagic = 7002,
    WrongVersion = 7003,
    WrongChunkSize = 7004,
    WeightsNotWholeFloats = 7005,
    TextTooLarge = 7006,
    ExtraTooLarge = 7007,
    WeightsTooLarge = 7008,
    UnknownFlag = 7009,
    RequiredFlagMissing = 7010,
    ConflictingFlags = 7011,
    ReservedNotZero = 7012,
    WrongChunkCount = 7013,
    UnknownFileSize = 7014,
    FileTooShort = 7015,
    FileTooLong = 7016,
    WrongContentKey = 7020,
    TagCutShort = 7021,
    ChunkCutShort = 7022,
    ChunkNotAuthentic = 7023,
    UnsupportedFlags = 7221,
    NoWeights = 7222,

    // Its manifest, read as a table of ids
    TensorMissing = 7106,
    IdOutOfRange = 7108,
    TableEntryUnreadable = 7109,
    TableOffsetInvalid = 7110,
    TableCountInvalid = 7111,
    TableRankInvalid = 7112,
    TableOutsideWeights = 7113,
    TableDimensionUnreadable = 7114,
    TableDimensionInvalid = 7115,
    TableShapeMismatch = 7116,
    DuplicateId = 7117,
    EmptyManifest = 7118,
    TensorsDoNotTile = 7119,
    TensorsEndEarly = 7120,

    // Its manifest, read as named entries
    EntryUnreadable = 7150,
    EntryOffsetInvalid = 7151,
    EntryCountInvalid = 7152,
    EntryRankInvalid = 7153,
    EntryDimensionUnreadable = 7154,
    EntryDimensionInvalid = 7155,
    EntryShapeMismatch = 7156,
    DuplicateName = 7157,
    EntryOutsideWeights = 7158,
    EntriesOverlap = 7159,
    NameNotDecimal = 7160,
    NameTooLarge = 7161,
    NoRows = 7162,

    // The separation network
    TensorSizeMismatch = 7200,
    UnexpectedRowMap = 7201,
    RowMapMismatch = 7202,
    BatchOutOfRange = 7203,
    WindowSizeMismatch = 7210,

    // The onset network
    NotStreaming = 7300,
    OnsetFileCannotOpen = 7311,
    OnsetFileCannotSeek = 7312,
    OnsetFileWrongSize = 7313,
    OnsetFileCutShort = 7314,
    NoOnsetSection = 7315,
    OnsetWrongMagic = 7316,
    OnsetNoTextLength = 7317,
    OnsetTextLengthInvalid = 7318,
    OnsetTextCutShort = 7319,
    OnsetEntryMalformed = 7320,
    OnsetDataSizeMismatch = 7321,
    OnsetTensorMissing = 7325,
    OnsetPlaneCount = 7341,
    OnsetSizeOutOfRange = 7342,
    OnsetChannelsOutOfRange = 7343,
    OnsetPlaneStatistics = 7344,
    OnsetLookaheadCount = 7345,
    OnsetLookaheadValue = 7346,
    OnsetBinsMismatch = 7347,
    OnsetTensorListedTwice = 7348,
    OnsetTensorUnknown = 7349,
    OnsetShapeMismatch = 7350,
    OnsetTensorTooLarge = 7351,
    OnsetTensorNotListed = 7352,
    RunnerNeedsStreaming = 7360,
    RunnerTooSlow = 7362,

    // The separator's weights laid out for the GPU
    ArenaVectorCount = 7400,
    ArenaJoinedMatrixCount = 7401,
    HeadGeometry = 7402,
    HeadBandLists = 7403,
    HeadBandOffset = 7404,
    HeadBandTotal = 7405,
    HeadProjectionCount = 7406,
    DecodeCount = 7407,
    ScalarDecodeCount = 7408,
    ArenaMatrixShape = 7409,

    // The kit-sense payload and its model set
    PayloadCutShort = 7410,
    PayloadVersion = 7411,
    PayloadLengths = 7412,
    NoModelSet = 7413,
    ModelSetVersion = 7414,
    NetworkIdentifier = 7415,
    BytesAfterEnsembles = 7416,
    ModelSetMagic = 7417,
    NetworkHeaderOutOfRange = 7418,
    ConvLayerInvalid = 7419,
    BandOutOfRange = 7420,
    ClassOutputInvalid = 7421,
    EnsembleFormat = 7422,
    TreeCount = 7423,
    NodeCount = 7424,
    NodeIndexOutOfRange = 7425,
    PayloadFileCannotOpen = 7426,
    PayloadFileTooLarge = 7427,
    NodeFlagInvalid = 7428,
    NodeThresholdNotFinite = 7429,
    TooManyTrees = 7430,
    WeightNotFinite = 7431,
    EnsembleHeadInvalid = 7432,
    NodeValueNotFinite = 7433,
    FrameTiming = 7434,
    PayloadFileCannotSeek = 7435,
    PayloadFileCutShort = 7436,
    AuxPrologue = 7445,
};

/// Throws a `std::runtime_error` whose message is "E" and the number.
[[noreturn]] void throwModelError(ModelError code);

inline void require(bool condition, ModelError otherwise)
{
    if (!condition)
        throwModelError(otherwise);
}

/// The number in a model error's message; 0 for any other message.
int modelErrorNumber(std::string_view message) noexcept;

} // namespace bt6::kitsense
