/*
 * Case-blind ordering and LIKE matching on raw UTF-8 bytes, plus QString folding helpers. Both
 * byte functions use the one decoder, next, and the one per-character fold, foldCp, so the same
 * bytes compare alike in each, and malformed input falls back byte by byte instead of stopping.
 */
#include "platform/CaseFold.h"

#include <QChar>

namespace casefold {
namespace {

// Decodes one UTF-8 code point; malformed bytes are taken one by one as Latin-1
// so that junk never stops a comparison.
char32_t next(const unsigned char*& p, const unsigned char* end) {
  unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
  else return c;
  // With too few bytes left, or with a byte below that is not 10xxxxxx, the lead byte stands for
  // itself and only it is consumed, so the bytes after it are decoded afresh.
  if (end - p < extra) return c;
  for (int i = 0; i < extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return c;
  }
  // For example C3 A9: cp starts as 0x03, then (0x03 << 6) | 0x29 gives U+00E9.
  for (int i = 0; i < extra; ++i) cp = (cp << 6) | (*p++ & 0x3F);
  return cp;
}

inline char32_t foldCp(char32_t c) {
  // ASCII letters are lowered by hand, as NOCASE does; any other code point goes through Qt's case
  // folding.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return QChar::toCaseFolded(static_cast<char32_t>(c));
}

bool likeMatch(const unsigned char* p, const unsigned char* pe, const unsigned char* t,
               const unsigned char* te, char32_t esc) {
  while (p < pe) {
    const unsigned char* save = p;
    char32_t pc = next(p, pe);
    // An escape character at the very end of the pattern is matched as an ordinary character.
    if (esc && pc == esc && p < pe) {
      char32_t lit = next(p, pe);
      if (t >= te || foldCp(next(t, te)) != foldCp(lit)) return false;
      continue;
    }
    if (pc == '%') {
      while (p < pe) {  // collapse runs of % and consume _ as needed
        const unsigned char* q = p;
        char32_t c2 = next(q, pe);
        if (c2 == '%') { p = q; continue; }
        if (c2 == '_') {
          if (t >= te) return false;
          next(t, te);
          p = q;
          continue;
        }
        break;
      }
      // A pattern ending in % matches whatever text is left after the _ it swallowed.
      if (p >= pe) return true;
      // Tries the rest of the pattern from each text position, the empty end included, so % can
      // also stand for nothing.
      while (t <= te) {
        if (likeMatch(p, pe, t, te, esc)) return true;
        if (t >= te) break;
        next(t, te);
      }
      return false;
    }
    (void)save;
    if (t >= te) return false;
    char32_t tc = next(t, te);
    if (pc == '_') continue;
    if (foldCp(pc) != foldCp(tc)) return false;
  }
  return t >= te;
}

}  // namespace

int compareUtf8(const char* a, std::size_t na, const char* b, std::size_t nb) {
  auto pa = reinterpret_cast<const unsigned char*>(a);
  auto pb = reinterpret_cast<const unsigned char*>(b);
  const unsigned char* ea = pa + na;
  const unsigned char* eb = pb + nb;
  while (pa < ea && pb < eb) {
    char32_t ca = foldCp(next(pa, ea));
    char32_t cb = foldCp(next(pb, eb));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // Equal up to the shorter one: the longer sorts after it, so "ab" comes before "abc".
  if (pa < ea) return 1;
  if (pb < eb) return -1;
  return 0;
}

bool likeUtf8(const char* pattern, std::size_t np, const char* text, std::size_t nt,
              char32_t escape) {
  auto p = reinterpret_cast<const unsigned char*>(pattern);
  auto t = reinterpret_cast<const unsigned char*>(text);
  return likeMatch(p, p + np, t, t + nt, escape);
}

QString fold(const QString& s) { return s.toCaseFolded(); }

bool equal(const QString& a, const QString& b) {
  return QString::compare(a.toCaseFolded(), b.toCaseFolded(), Qt::CaseSensitive) == 0;
}

}  // namespace casefold
