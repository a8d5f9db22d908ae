#pragma once

#include "core/bytes/ByteCursor.h"
#include "models/ModelError.h"
#include "models/WipedVector.h"

namespace bt6::kitsense::kitmodels {

/// Reads the fields of a kit-sense payload. One that runs past the end is a model error.
class SectionReader {
public:
    explicit SectionReader(fmt::ByteSpan section) noexcept : cursor(section) {}

    std::size_t remaining() const noexcept { return cursor.remaining(); }
    void expect(std::size_t byteCount) const { require(byteCount <= remaining(), ModelError::PayloadCutShort); }

    fmt::ByteSpan bytes(std::size_t count)
    {
        expect(count);
        return cursor.bytes(count);
    }

    template <fmt::Number T>
    T read()
    {
        return fmt::readLE<T>(bytes(sizeof(T)).data());
    }

    template <fmt::Number T>
    WipedVector<T> readList(std::size_t count)
    {
        expect(count * sizeof(T));
        WipedVector<T> list(count);
        for (T& value : list)
            value = cursor.read<T>();
        return list;
    }

private:
    fmt::ByteCursor cursor;
};

} // namespace bt6::kitsense::kitmodels
