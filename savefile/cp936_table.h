// Code page 936 as tables, the one converter of every build. The tables are generated when
// building (tools/make_cp936_table) from glibc's iconv "CP936", leaving out its private-use
// characters, so no build needs a converter at run time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace osv::cp936 {

inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kFirstTrail = 0x40;
inline constexpr std::size_t kSingleCount = 0x80;  // bytes 0x80..0xFF alone
inline constexpr std::size_t kLeadCount = 0xFE - kFirstLead + 1;
inline constexpr std::size_t kTrailCount = 0xFE - kFirstTrail + 1;

// The code point each byte or pair decodes to; 0 where it is no character. No two decode to the
// same code point (the generator stops otherwise), so turned round they are the encoding too.
extern const std::uint16_t kSingle[kSingleCount];
extern const std::uint16_t kPairs[kLeadCount][kTrailCount];

}  // namespace osv::cp936
