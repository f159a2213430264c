#include "core/CaseFold.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace casefold {
namespace {

inline unsigned char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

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
  if (end - p < extra) return c;
  for (int i = 0; i < extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return c;
  }
  for (int i = 0; i < extra; ++i) cp = (cp << 6) | (*p++ & 0x3F);
  return cp;
}

// One element of a folded text: a code point of its case-folded canonical
// decomposition, with its combining class (0 for a base character, >0 for an
// accent that belongs to the base before it).
struct Elem {
  char32_t cp;
  std::uint8_t ccc;
};

// What one code point becomes: at most four elements (the longest canonical
// decomposition, e.g. U+1F82, has four).
constexpr int kMaxExpansion = 4;
struct Expansion {
  std::uint8_t n = 0;
  Elem e[kMaxExpansion];
};

Expansion computeExpansion(char32_t cp) {
  Expansion x;
  const bool plain = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
                     (QChar::toCaseFolded(cp) == cp && QChar::decompositionTag(cp) != QChar::Canonical);
  if (plain) {
    x.n = 1;
    x.e[0] = {cp, cp > 0x10FFFF ? std::uint8_t(0) : static_cast<std::uint8_t>(QChar::combiningClass(cp))};
    return x;
  }
  // Decompose, fold, decompose again: the fold of a base letter may itself
  // have a decomposition (U+212B ANGSTROM SIGN ends as "a" + ring).
  QString folded;
  for (char32_t c : QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_D).toUcs4()) {
    const char32_t f = QChar::toCaseFolded(c);
    folded += QString::fromUcs4(&f, 1);
  }
  const QList<uint> elems = folded.normalized(QString::NormalizationForm_D).toUcs4();
  for (uint c : elems) {
    if (x.n == kMaxExpansion) break;
    x.e[x.n++] = {c, static_cast<std::uint8_t>(QChar::combiningClass(char32_t(c)))};
  }
  return x;
}

// The expansions of all code points, made a block of 256 at a time on first
// use (the whole table takes some 15 ms; a text rarely touches more than a
// few blocks). Safe to use from several threads.
class ExpansionTable {
 public:
  ~ExpansionTable() {
    for (auto& b : blocks_) delete b.load(std::memory_order_relaxed);
  }
  const Expansion& of(char32_t cp) {
    if (cp > 0x10FFFF) {
      thread_local Expansion beyond;
      beyond = computeExpansion(cp);
      return beyond;
    }
    const std::size_t b = cp >> 8;
    Block* block = blocks_[b].load(std::memory_order_acquire);
    if (!block) block = build(b);
    return block->e[cp & 0xFF];
  }

 private:
  struct Block {
    Expansion e[256];
  };
  Block* build(std::size_t b) {
    auto* fresh = new Block;
    for (char32_t i = 0; i < 256; ++i) fresh->e[i] = computeExpansion(static_cast<char32_t>(b << 8) | i);
    Block* expected = nullptr;
    if (blocks_[b].compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return fresh;
    delete fresh;  // another thread was first
    return expected;
  }
  std::atomic<Block*> blocks_[0x110000 >> 8] = {};
};

ExpansionTable& table() {
  static ExpansionTable t;
  return t;
}

// The base letter a folded base character sorts with. Decomposition already
// strips the accents that Unicode writes as separate marks; these letters
// carry theirs (a stroke) inside the character.
char32_t primaryOf(char32_t c) {
  switch (c) {
    case 0x00F8: return 'o';  // ø
    case 0x0111: return 'd';  // đ
    case 0x0127: return 'h';  // ħ
    case 0x0131: return 'i';  // ı
    case 0x0142: return 'l';  // ł
    case 0x0167: return 't';  // ŧ
    default: return c;
  }
}

// A text's elements, in a buffer that needs the heap only for long texts.
class Elems {
 public:
  void push(Elem e) {
    if (n_ < kInline) {
      inline_[n_++] = e;
      return;
    }
    if (n_ == kInline) heap_.assign(inline_, inline_ + kInline);
    heap_.push_back(e);
    ++n_;
  }
  std::size_t size() const { return n_; }
  Elem* data() { return n_ <= kInline ? inline_ : heap_.data(); }
  const Elem* data() const { return n_ <= kInline ? inline_ : heap_.data(); }
  const Elem& operator[](std::size_t i) const { return data()[i]; }

 private:
  static constexpr std::size_t kInline = 96;
  Elem inline_[kInline];
  std::vector<Elem> heap_;
  std::size_t n_ = 0;
};

void appendCodePoint(Elems& out, char32_t cp) {
  if (cp < 0x80) {
    out.push({asciiLower(static_cast<unsigned char>(cp)), 0});
    return;
  }
  const Expansion& x = table().of(cp);
  for (int i = 0; i < x.n; ++i) out.push(x.e[i]);
}

// Puts each run of accents in canonical order (by combining class, keeping
// the order of equal classes), so that "e + dot below + acute" and "e + acute
// + dot below" are one text, as Unicode normalisation says.
void canonicalOrder(Elem* e, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  while (i < end) {
    if (e[i].ccc == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < end && e[j].ccc != 0) ++j;
    if (j - i > 1)
      std::stable_sort(e + i, e + j, [](const Elem& a, const Elem& b) { return a.ccc < b.ccc; });
    i = j;
  }
}

void expand(const unsigned char* p, const unsigned char* end, Elems& out) {
  while (p < end) appendCodePoint(out, next(p, end));
  canonicalOrder(out.data(), 0, out.size());
}

// Base letters first (accents skipped), then the whole folded text.
int compareElems(const Elem* a, std::size_t na, const Elem* b, std::size_t nb) {
  std::size_t i = 0, j = 0;
  for (;;) {
    while (i < na && a[i].ccc != 0) ++i;
    while (j < nb && b[j].ccc != 0) ++j;
    if (i == na || j == nb) break;
    const char32_t pa = primaryOf(a[i].cp), pb = primaryOf(b[j].cp);
    if (pa != pb) return pa < pb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < na) return 1;
  if (j < nb) return -1;
  const std::size_t n = std::min(na, nb);
  for (std::size_t k = 0; k < n; ++k) {
    if (a[k].cp != b[k].cp) return a[k].cp < b[k].cp ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

int compareElems(const Elems& a, const Elems& b) { return compareElems(a.data(), a.size(), b.data(), b.size()); }

// --- LIKE -----------------------------------------------------------------

enum class TokenKind : std::uint8_t { Literal, AnyRun, AnyOne, List, NotList };

// One token of a pattern: a wildcard, one literal character (a base with its
// accents) as elements [begin, end) of the pattern's buffer, or a character
// list as its ranges [begin, end).
struct Token {
  TokenKind kind;
  std::uint32_t begin = 0, end = 0;
};

// A character as elements [begin, end) of the pattern's buffer.
struct Span {
  std::uint32_t begin = 0, end = 0;
};

// One entry of a character list: the characters from low to high in the
// order, both included ("[a]" is the range a to a).
struct Range {
  Span low, high;
};

// '%' takes any run, '_' one unit: the classic matcher that backs up to the
// last '%' on a mismatch. equal(t, u) says whether token t (a literal or a
// list) takes text unit u.
template <class Equal>
bool wildMatch(const std::vector<Token>& pattern, std::size_t units, Equal equal) {
  std::size_t p = 0, t = 0;
  std::size_t starP = SIZE_MAX, starT = 0;
  const std::size_t np = pattern.size();
  while (t < units) {
    if (p < np) {
      const Token& tok = pattern[p];
      if (tok.kind == TokenKind::AnyRun) {
        starP = ++p;
        starT = t;
        continue;
      }
      if (tok.kind == TokenKind::AnyOne || equal(p, t)) {
        ++p;
        ++t;
        continue;
      }
    }
    if (starP == SIZE_MAX) return false;
    p = starP;
    t = ++starT;
  }
  while (p < np && pattern[p].kind == TokenKind::AnyRun) ++p;
  return p == np;
}

bool allAscii(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] & 0x80) return false;
  }
  return true;
}

class LikeProgram {
 public:
  LikeProgram(const unsigned char* p, std::size_t n, char32_t escape, Lists lists) {
    ascii_ = allAscii(p, n) && escape < 0x80;
    const unsigned char* end = p + n;
    bool escaped = false;
    while (p < end) {
      const char32_t cp = next(p, end);
      if (!escaped && escape && cp == escape) {
        escaped = true;
        continue;
      }
      if (!escaped && cp == '[' && lists == Lists::Bracketed) {
        const auto* close = static_cast<const unsigned char*>(std::memchr(p, ']', static_cast<std::size_t>(end - p)));
        if (close) {  // ']' is one byte and never part of another character's bytes
          addList(p, close);
          p = close + 1;
          continue;
        }
      }
      if (!escaped && cp == '%') {
        tokens_.push_back({TokenKind::AnyRun});
        continue;
      }
      if (!escaped && cp == '_') {
        tokens_.push_back({TokenKind::AnyOne});
        continue;
      }
      escaped = false;
      Elems one;
      appendCodePoint(one, cp);
      for (std::size_t i = 0; i < one.size(); ++i) {
        const bool accentOnLiteral =
            one[i].ccc != 0 && !tokens_.empty() && tokens_.back().kind == TokenKind::Literal;
        elems_.push_back(one[i]);
        const auto at = static_cast<std::uint32_t>(elems_.size());
        if (accentOnLiteral) tokens_.back().end = at;
        else tokens_.push_back({TokenKind::Literal, at - 1, at});
      }
    }
    valid_ = !escaped;  // an escape character at the end matches nothing
    for (const Token& t : tokens_) {
      if (t.kind == TokenKind::Literal) canonicalOrder(elems_.data(), t.begin, t.end);
    }
    for (const Range& r : ranges_) {
      canonicalOrder(elems_.data(), r.low.begin, r.low.end);
      canonicalOrder(elems_.data(), r.high.begin, r.high.end);
    }
    // "abc%": ASCII letters, then one '%' at the end (the quick search's form).
    if (ascii_ && !tokens_.empty() && tokens_.back().kind == TokenKind::AnyRun) {
      const std::size_t letters = tokens_.size() - 1;
      const bool plain = std::all_of(tokens_.begin(), tokens_.begin() + letters,
                                     [](const Token& t) { return t.kind == TokenKind::Literal; });
      if (plain) prefix_ = letters;
    }
  }

  bool matches(const unsigned char* t, std::size_t n) const {
    if (!valid_) return false;
    if (prefix_ != kNoPrefix) {
      // While the text starts in ASCII, each byte is one character: the first
      // plain letter that differs decides, and a plain byte after the prefix
      // (no accent that would join its last letter) makes it a match. Any
      // other text takes the whole way below.
      std::size_t i = 0;
      for (; i < prefix_ && i < n && !(t[i] & 0x80); ++i) {
        if (elems_[tokens_[i].begin].cp != asciiLower(t[i])) return false;
      }
      if (i == prefix_ && (i == n || !(t[i] & 0x80))) return true;
      if (i == n) return false;  // shorter than the prefix
    }
    if (ascii_ && allAscii(t, n)) {
      return wildMatch(tokens_, n, [&](std::size_t p, std::size_t u) {
        const Token& tok = tokens_[p];
        if (tok.kind == TokenKind::Literal) return elems_[tok.begin].cp == asciiLower(t[u]);
        const Elem unit{asciiLower(t[u]), 0};
        return inList(tok, &unit, 1);
      });
    }
    Elems text;
    expand(t, t + n, text);
    std::vector<std::uint32_t> unitStart;  // each unit: a base with the accents after it
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i == 0 || text[i].ccc == 0) unitStart.push_back(static_cast<std::uint32_t>(i));
    }
    unitStart.push_back(static_cast<std::uint32_t>(text.size()));
    const Elem* te = text.data();
    return wildMatch(tokens_, unitStart.size() - 1, [&](std::size_t p, std::size_t u) {
      const Token& tok = tokens_[p];
      if (tok.kind != TokenKind::Literal) return inList(tok, te + unitStart[u], unitStart[u + 1] - unitStart[u]);
      const std::uint32_t len = tok.end - tok.begin;
      if (unitStart[u + 1] - unitStart[u] != len) return false;
      for (std::uint32_t k = 0; k < len; ++k) {
        if (elems_[tok.begin + k].cp != te[unitStart[u] + k].cp) return false;
      }
      return true;
    });
  }

 private:
  // The list between '[' and ']' (the bytes [p, close)): its characters, each a
  // base with the accents after it; "x-y" between two of them is a range, a
  // '-' first or last is itself; a '!' first turns the list round.
  void addList(const unsigned char* p, const unsigned char* close) {
    bool negated = false;
    if (p < close && *p == '!') {
      negated = true;
      ++p;
    }
    std::vector<Span> chars;
    while (p < close) {
      Elems one;
      appendCodePoint(one, next(p, close));
      for (std::size_t i = 0; i < one.size(); ++i) {
        elems_.push_back(one[i]);
        const auto at = static_cast<std::uint32_t>(elems_.size());
        if (one[i].ccc != 0 && !chars.empty()) chars.back().end = at;
        else chars.push_back({at - 1, at});
      }
    }
    if (chars.empty() && !negated) return;  // "[]": nothing to match
    const auto isDash = [&](const Span& c) { return c.end - c.begin == 1 && elems_[c.begin].cp == '-'; };
    const auto first = static_cast<std::uint32_t>(ranges_.size());
    for (std::size_t k = 0; k < chars.size(); ++k) {
      if (k + 2 < chars.size() && isDash(chars[k + 1])) {
        ranges_.push_back({chars[k], chars[k + 2]});
        k += 2;
      } else {
        ranges_.push_back({chars[k], chars[k]});
      }
    }
    tokens_.push_back({negated ? TokenKind::NotList : TokenKind::List, first,
                       static_cast<std::uint32_t>(ranges_.size())});
  }

  bool inList(const Token& tok, const Elem* unit, std::size_t n) const {
    bool found = false;
    for (std::uint32_t r = tok.begin; r < tok.end && !found; ++r) {
      const Range& range = ranges_[r];
      found = compareElems(elems_.data() + range.low.begin, range.low.end - range.low.begin, unit, n) <= 0 &&
              compareElems(unit, n, elems_.data() + range.high.begin, range.high.end - range.high.begin) <= 0;
    }
    return found != (tok.kind == TokenKind::NotList);
  }

  static constexpr std::size_t kNoPrefix = SIZE_MAX;
  std::vector<Token> tokens_;
  std::vector<Range> ranges_;
  std::vector<Elem> elems_;
  bool ascii_ = false;
  bool valid_ = true;
  std::size_t prefix_ = kNoPrefix;  // letters before the closing '%' of an "abc%" pattern
};

}  // namespace

int compareUtf8(const char* a, std::size_t na, const char* b, std::size_t nb) {
  auto pa = reinterpret_cast<const unsigned char*>(a);
  auto pb = reinterpret_cast<const unsigned char*>(b);
  // Fast path while both texts are ASCII: each byte is one base letter, so
  // the first differing pair decides, exactly as NOCASE does.
  const std::size_t n = std::min(na, nb);
  std::size_t i = 0;
  for (; i < n; ++i) {
    unsigned char ca = pa[i], cb = pb[i];
    if ((ca | cb) & 0x80) break;
    if (ca != cb) {
      ca = asciiLower(ca);
      cb = asciiLower(cb);
      if (ca != cb) return ca < cb ? -1 : 1;
    }
  }
  if (i == n) {
    if (na == nb) return 0;
    // One text goes on: longer unless what follows could be an accent.
    const unsigned char after = na > nb ? pa[i] : pb[i];
    if (!(after & 0x80)) return na > nb ? 1 : -1;
  }
  // The equal ASCII start weighs the same on both sides: compare from here.
  Elems ea, eb;
  expand(pa + i, pa + na, ea);
  expand(pb + i, pb + nb, eb);
  return compareElems(ea, eb);
}

struct LikePattern::Impl {
  LikeProgram program;
};

LikePattern::LikePattern(const char* pattern, std::size_t n, char32_t escape, Lists lists)
    : d_(new Impl{LikeProgram(reinterpret_cast<const unsigned char*>(pattern), n, escape, lists)}) {}

LikePattern::~LikePattern() = default;

bool LikePattern::matches(const char* text, std::size_t n) const {
  return d_->program.matches(reinterpret_cast<const unsigned char*>(text), n);
}

bool likeUtf8(const char* pattern, std::size_t np, const char* text, std::size_t nt, char32_t escape,
              Lists lists) {
  return LikePattern(pattern, np, escape, lists).matches(text, nt);
}

QString fold(const QString& s) {
  bool ascii = true;
  for (const QChar c : s) ascii = ascii && c.unicode() < 0x80;
  if (ascii) {  // the common case, as the comparison's own fast path
    QString out = s;
    for (QChar& c : out) c = QChar(asciiLower(static_cast<unsigned char>(c.unicode())));
    return out;
  }
  const QByteArray utf8 = s.toUtf8();
  auto p = reinterpret_cast<const unsigned char*>(utf8.constData());
  Elems e;
  expand(p, p + utf8.size(), e);
  std::u32string cps;
  cps.reserve(e.size());
  for (std::size_t i = 0; i < e.size(); ++i) cps.push_back(e[i].cp);
  return QString::fromUcs4(cps.data(), static_cast<qsizetype>(cps.size()))
      .normalized(QString::NormalizationForm_C);
}

int compare(const QString& a, const QString& b) {
  const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
  return compareUtf8(ua.constData(), static_cast<std::size_t>(ua.size()), ub.constData(),
                     static_cast<std::size_t>(ub.size()));
}

bool equal(const QString& a, const QString& b) { return compare(a, b) == 0; }

}  // namespace casefold
