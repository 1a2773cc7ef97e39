#pragma once

#include <cstdint>

// Tables generated from Microsoft's best-fit table of Windows-1252 (scripts/gen-bestfit1252.cmake).
namespace cp1252 {

struct ByteToUnit
{
    std::uint8_t Byte;
    char16_t Unit;
};

struct UnitToByte
{
    char16_t Unit;
    std::uint8_t Byte;
};

extern const ByteToUnit kByteToUnit[256];
extern const UnitToByte kUnitToByte[];
extern const int kUnitToByteCount;

} // namespace cp1252
