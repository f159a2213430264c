#pragma once
// Case-blind text comparison for every letter, accented ones included, as the
// stations' data expects ("ÉDITH PIAF" equals "édith piaf").
#include <QString>
#include <cstddef>

namespace casefold {

// Compares two UTF-8 byte strings code point by code point after case folding.
// Returns <0, 0 or >0. ASCII text compares exactly as SQLite's own NOCASE does.
int compareUtf8(const char* a, std::size_t na, const char* b, std::size_t nb);

// SQL LIKE on UTF-8 text: '%' any run, '_' one character, optional escape
// character; letters match without regard to case.
bool likeUtf8(const char* pattern, std::size_t np, const char* text, std::size_t nt,
              char32_t escape = 0);

// The case-folded form of a text, for keys in maps and caches.
QString fold(const QString& s);

bool equal(const QString& a, const QString& b);

}  // namespace casefold
