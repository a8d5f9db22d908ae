#pragma once

#include "engine/install/InstrumentRack.h"
#include "format/signature/Provenance.h"

#include <string>

/// From the path of a sample set, of either format, or of a plain audio file to an instrument.
/// Not the audio thread. A bad file is reported in the result.
namespace bt6 {

/// The step at which a build failed. The numbers appear in messages and logs.
enum class QubErrorKind { None, PlainAudio, Container, Legacy, Instrument, SessionRate };

struct QubLoadOutcome {
    std::string error;        ///< for the user; empty on success
    bool fileMissing = false; ///< the path names nothing, or a folder
    QubErrorKind errorKind = QubErrorKind::None;
    int errorDetail = 0;    ///< the failing step's own code, for logs
    bool noSamples = false; ///< the set was read and holds no samples: a placeholder, not a damaged file
};

struct QubBuild {
    engine::InstrumentPtr instrument; ///< null on failure
    fmt::Provenance provenance;
    QubLoadOutcome outcome;
};

QubBuild buildQub(const std::string& path, int sessionRate);

/// The `errorDetail` of `QubErrorKind::SessionRate`.
enum class PreparationCode { Prepared, InvalidRate, NoReader, NoNativeRate, Incomplete };

/// A copy for another rate, or the instrument itself when it has that rate. The provenance stays empty.
QubBuild prepareInstrumentForSession(engine::InstrumentPtr instrument, int sessionRate);

/// For a build that the session's rate may have overtaken.
void prepareBuildForSession(QubBuild& build, int sessionRate);

/// The file that the instrument was asked for by: a plain audio file rather than its cached set.
const std::string& originPath(const Instrument& instrument);

/// False for null.
bool comesFrom(const engine::InstrumentPtr& instrument, const std::string& path);

} // namespace bt6
