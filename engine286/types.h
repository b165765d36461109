#pragma once
// Fixed-width number types of the engine and of stored records.
//
// The engine names its value types by stored width: a record member of type
// int4 is stored as four bytes whatever the compiler makes of `int`.

#include <cstddef>
#include <cstdint>

using int1 = signed char;
using int2 = std::int16_t;
using int4 = std::int32_t;
using int8 = std::int64_t;
using nat1 = std::uint8_t;
using nat2 = std::uint16_t;
using nat4 = std::uint32_t;
using nat8 = std::uint64_t;
using real4 = float;
using real8 = double;
using byte = std::uint8_t;

// Object id: names every stored record and internal object; 0 is the null reference.
using oid_t = nat4;

static_assert(sizeof(real4) == 4 && sizeof(real8) == 8, "stored reals are IEEE 4 and 8 bytes");
