#pragma once

#include "format/model/Qub6Model.h"

namespace bt6::fmt {

class Qub6File;

/// Reads all chunks of `file` but its audio into a model, and checks that against the directory and against itself.
Result<Qub6Model> loadModel(const Qub6File& file);

} // namespace bt6::fmt
