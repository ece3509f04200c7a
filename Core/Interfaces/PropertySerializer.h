#pragma once

// The JSON text form of Property trees: writing to and reading from host streams, and the
// RapidJSON value in between. Implemented in PropertySerializer.cpp.

#include <rapidjson/fwd.h>

#include <boost/intrusive_ptr.hpp>

#include "Core/Interfaces/DataStreams.h"
#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/Property.h"

namespace Zelvan {
namespace Core {

/// The JSON text form of Property trees. An Array is written as an object keyed by its
/// children's names, a Ratio as its text, a Double that is infinite or NaN as null.
namespace PropertySerializer {

/// Writes the compact JSON text of `tree` to `out`, one byte per Write; with `wrap`, inside a
/// one-member object named after the tree. A string or name of 4 GiB or more throws
/// JsonException "String too long" before anything is written. A null `out` throws
/// std::invalid_argument naming it.
ZELVAN_API void Serialize(const Property& tree, boost::intrusive_ptr<IDataOutput> out, bool wrap);

/// Reads the whole of `in` as JSON text whose top is an object or an array and merges it into
/// `target`; with `unwrap`, `target` then becomes its own first child. Malformed text, and
/// objects and arrays nested more than 128 deep, throw JsonException "Parse error". A read that
/// throws leaves `target` as it was. A null `in` throws std::invalid_argument naming it.
ZELVAN_API void Deserialize(Property& target, boost::intrusive_ptr<IDataInput> in, bool unwrap);

/// Makes `value` the JSON value of `tree`, copying all text into `allocator`. A string or name
/// of 4 GiB or more throws JsonException "String too long".
ZELVAN_API void Save(
    const Property& tree,
    rapidjson::GenericValue<rapidjson::UTF8<char>,
                            rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>>& value,
    rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator);

/// Merges the JSON value `value` into `target`. Values nested more than 128 deep throw
/// JsonException "Parse error"; whatever throws, `target` is left as it was.
ZELVAN_API void Load(
    Property& target,
    rapidjson::GenericValue<rapidjson::UTF8<char>,
                            rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>>& value);

}  // namespace PropertySerializer
}  // namespace Core
}  // namespace Zelvan
