// The measurement files kept beside plain audio files: their head, payload and trailer.

#include "fuzz/FuzzInput.h"
#include "library/index/MeasurementFile.h"

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)lib::readMeasurementFile(fuzz::fileOf({data, size}, "input.btm"));
    return 0;
}
