/*
 * Converts between QString paths and the bytes the system uses. fromNativeName decodes each valid
 * UTF-8 sequence and turns every other byte into one lone surrogate. nativeName turns those
 * surrogates back into their bytes, and readableName shows them as Windows-1252 text. namesIn and
 * renameNoReplace go through these functions, so such names survive a listing and a rename.
 */
#include "core/NativeName.h"

#include "core/Windows1252.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace fileutil {
namespace {

constexpr char16_t kRawBase = 0xDC00;

// Only U+DC80 to U+DCFF count, because a byte below 0x80 is always a valid one-byte sequence and
// is never stored as a surrogate.
bool isRawByte(QChar c) { return c.unicode() >= kRawBase + 0x80 && c.unicode() <= kRawBase + 0xFF; }

// The length of the valid UTF-8 sequence at i, or 0 (overlong forms,
// surrogates and code points beyond U+10FFFF are not valid).
int sequenceAt(const QByteArray& b, qsizetype i) {
  const auto at = [&](qsizetype k) { return static_cast<unsigned char>(b[k]); };
  const unsigned char c = at(i);
  int len = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) len = 3;
  else if (c >= 0xF0 && c <= 0xF4) len = 4;
  else return 0;
  // A sequence cut off by the end of the bytes is invalid, so each of its bytes is then kept raw
  // on its own.
  if (i + len > b.size()) return 0;
  for (int k = 1; k < len; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  const unsigned char second = at(i + 1);
  if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second >= 0xA0) || (c == 0xF0 && second < 0x90) ||
      (c == 0xF4 && second >= 0x90))
    return 0;
  return len;
}

}  // namespace

QByteArray nativeName(const QString& path) {
  // With no raw byte, the path is plain UTF-8 and needs no walk.
  if (!holdsRawBytes(path)) return path.toUtf8();
  QByteArray out;
  qsizetype run = 0;  // start of the text not yet encoded
  for (qsizetype i = 0; i < path.size(); ++i) {
    const QChar c = path.at(i);
    // A valid pair is skipped whole because its low half can lie in the raw-byte range; read
    // alone, it would wrongly become a byte.
    if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
      ++i;  // a pair: one code point
      continue;
    }
    if (!isRawByte(c)) continue;
    // The text between raw bytes is encoded in runs. For example "x" U+DCE9 ".mp2" gives the UTF-8
    // of "x", the byte 0xE9, then ".mp2".
    out += QStringView(path).mid(run, i - run).toUtf8();
    out += static_cast<char>(c.unicode() - kRawBase);
    run = i + 1;
  }
  out += QStringView(path).mid(run).toUtf8();
  return out;
}

QString fromNativeName(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  qsizetype run = 0;  // start of the valid bytes not yet decoded
  for (qsizetype i = 0; i < bytes.size();) {
    const int len = sequenceAt(bytes, i);
    if (len > 0) {
      i += len;
      continue;
    }
    // The valid bytes before the bad one are decoded together. For example "a", 0xE9, "b" gives
    // "a", U+DCE9, "b".
    out += QString::fromUtf8(bytes.constData() + run, i - run);
    out += QChar(static_cast<char16_t>(kRawBase + static_cast<unsigned char>(bytes[i])));
    run = ++i;
  }
  out += QString::fromUtf8(bytes.constData() + run, bytes.size() - run);
  return out;
}

bool holdsRawBytes(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
      ++i;
    else if (isRawByte(c))
      return true;
  }
  return false;
}

QString readableName(const QString& text) {
  if (!holdsRawBytes(text)) return text;
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out.at(i);
    if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
      ++i;
      continue;
    }
    if (!isRawByte(c)) continue;
    // Each raw byte becomes one character in place, so the text keeps its length.
    out[i] = encoding::fromWindows1252(static_cast<unsigned char>(c.unicode() - kRawBase));
  }
  return out;
}

QStringList namesIn(const QString& folder) {
  QStringList names;
  // A missing or unreadable folder gives the same empty list as an empty one.
  DIR* dir = ::opendir(nativeName(folder).constData());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name == "." || name == "..") continue;
    names << fromNativeName(name);
  }
  ::closedir(dir);
  return names;
}

bool renameNoReplace(const QString& from, const QString& to) {
  const QByteArray f = nativeName(from), t = nativeName(to);
  if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a second name that cannot replace
  // anything, then the first goes.
  if (::link(f.constData(), t.constData()) != 0) return false;
  // Between the link and the unlink, the file stands under both names.
  return ::unlink(f.constData()) == 0;
}

}  // namespace fileutil
