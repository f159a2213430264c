#pragma once
// Windows-1252, the code page in which the stations' Windows tools wrote their
// texts and file names: one byte's character. The bytes are Latin-1 but for
// 0x80-0x9F; the five places there that the code page leaves empty stay the
// control characters they are in Latin-1.
#include <QChar>

namespace encoding {

inline QChar fromWindows1252(unsigned char byte) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  return QChar(byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t(byte));
}

}  // namespace encoding
