#pragma once

#include "format/cbor/ValueCodec.h"

#include <bitset>

namespace bt6::fmt::cbor {

/// Which of a schema's own keys a map held.
using SeenKeys = std::bitset<64>;

/// The key table of a record that is stored as a map. One table drives both directions, and keys that it does not
/// list pass through the record's `extras`.
template <class Record>
class Schema {
public:
    template <class Value>
    Schema& always(std::uint64_t key, Value Record::*member, const ValueCodec<Value>& codec)
    {
        return add(key, readInto(member, codec),
                   [=](const Record& record) { return Encoded{codec.encode(record.*member)}; });
    }

    template <class Value>
    Schema& ifPresent(std::uint64_t key, std::optional<Value> Record::*member, const ValueCodec<Value>& codec)
    {
        return add(key, readInto(member, codec), [=](const Record& record) {
            return record.*member ? Encoded{codec.encode(*(record.*member))} : std::nullopt;
        });
    }

    /// For a list that is left out when empty, or a number that is left out when zero.
    template <class Value>
    Schema& unlessEmpty(std::uint64_t key, Value Record::*member, const ValueCodec<Value>& codec)
    {
        return add(key, readInto(member, codec), [=](const Record& record) {
            return record.*member != Value{} ? Encoded{codec.encode(record.*member)} : std::nullopt;
        });
    }

    /// A key of older files: any value is accepted and dropped.
    Schema& retired(std::uint64_t key)
    {
        const auto skip = [](Reader& reader, Record&) -> Result<Unit> {
            BT6_TRY(reader.readRaw());
            return Unit{};
        };
        return add(key, skip, [](const Record&) { return Encoded{}; });
    }

    Bytes encode(const Record& record) const
    {
        MetaEntries entries = record.extras;
        for (const Field& field : fields)
            if (Encoded value = field.encode(record))
                entries.push_back({field.key, std::move(*value)});
        return encodeMap(std::move(entries));
    }

    /// Reads the next map into `record`. Which keys are required is the caller's to judge.
    Result<SeenKeys> read(Reader& reader, Record& record) const
    {
        BT6_TRY(reader.enterMap());
        for (SeenKeys seen;;) {
            BT6_TRY_VALUE(key, reader.nextMapKey());
            if (!key)
                return seen;
            if (const auto field = std::ranges::find(fields, *key, &Field::key); field != fields.end()) {
                BT6_TRY(field->read(reader, record));
                seen.set(*key);
            } else {
                BT6_TRY_VALUE(raw, reader.readRaw());
                record.extras.push_back({*key, Bytes(raw.begin(), raw.end())});
            }
        }
    }

    /// The codec of a record that requires none of its keys.
    ValueCodec<Record> codec() const
    {
        const auto readRecord = [schema = *this](Reader& reader) -> Result<Record> {
            Record record;
            BT6_TRY(schema.read(reader, record));
            return record;
        };
        return {readRecord, [schema = *this](const Record& record) { return schema.encode(record); }};
    }

private:
    using Encoded = std::optional<Bytes>;
    using ReadField = std::function<Result<Unit>(Reader&, Record&)>;
    using EncodeField = std::function<Encoded(const Record&)>;

    struct Field {
        std::uint64_t key = 0;
        ReadField read;
        EncodeField encode;
    };

    template <class Member, class Value>
    static ReadField readInto(Member Record::*member, const ValueCodec<Value>& codec)
    {
        return [=](Reader& reader, Record& record) -> Result<Unit> {
            BT6_TRY_VALUE(value, codec.read(reader));
            record.*member = std::move(value);
            return Unit{};
        };
    }

    Schema& add(std::uint64_t key, ReadField readField, EncodeField encodeField)
    {
        fields.push_back({key, std::move(readField), std::move(encodeField)});
        return *this;
    }

    std::vector<Field> fields;
};

} // namespace bt6::fmt::cbor
