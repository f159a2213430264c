#pragma once
// The program's case-blind text order, the one comparison behind every text
// column (=, ORDER BY, unique indexes) and the program's LIKE. The program and
// the loadable SQLite extension both compile this file, so a station's own
// tools read the files exactly as the program does.
//
// - Case never counts ("ÉDITH PIAF" equals "édith piaf").
// - A letter with an accent sorts with its base letter ("Eddy", "Édith",
//   "Edwin"); accents only break ties between otherwise equal texts, the plain
//   letter first.
// - Two texts are equal when they are equal after case folding and Unicode
//   normalisation: a decomposed "É" (E + U+0301) equals a precomposed one.
// - Pure ASCII text compares exactly as SQLite's own NOCASE does.
#include <QString>
#include <cstddef>
#include <memory>

namespace casefold {

// The version of the order. Files record the version their indexes were built
// with; raise it whenever compareUtf8 or likeUtf8 change their answers, so
// that every file is re-indexed when the program opens it.
inline constexpr int kOrderVersion = 1;

// Compares two UTF-8 byte strings. Returns <0, 0 or >0. Malformed bytes are
// taken one by one as Latin-1, so that junk never stops a comparison.
int compareUtf8(const char* a, std::size_t na, const char* b, std::size_t nb);

// Whether '[' in a LIKE pattern opens a character list, as in the old Access
// LIKE: "[abc]" one of these characters, "[a-z]" one in that range of the
// order, "[!a-z]" one that is none of them, "[]" nothing at all. Inside a
// list every character is itself ("[[]" is a '['; an escape character is
// plain there); a '[' with no ']' after it is itself.
enum class Lists { Plain, Bracketed };

// SQL LIKE on UTF-8 text: '%' any run, '_' one character (a letter with its
// accents), the escape character (0 for none) makes the next one literal; an
// escape character at the very end matches nothing. Letters match as the
// order compares them: case-blind, accents counted; a character list takes
// one character, compared in the same way.
class LikePattern {
 public:
  LikePattern(const char* pattern, std::size_t n, char32_t escape = 0, Lists lists = Lists::Plain);
  ~LikePattern();
  LikePattern(const LikePattern&) = delete;
  LikePattern& operator=(const LikePattern&) = delete;
  bool matches(const char* text, std::size_t n) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

bool likeUtf8(const char* pattern, std::size_t np, const char* text, std::size_t nt,
              char32_t escape = 0, Lists lists = Lists::Plain);

// The folded form of a text: equal for exactly the texts the order calls
// equal. For keys in maps and caches.
QString fold(const QString& s);

bool equal(const QString& a, const QString& b);
int compare(const QString& a, const QString& b);

}  // namespace casefold
