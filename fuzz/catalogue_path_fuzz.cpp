// The catalogue path check: any text in, either a refusal or names that can
// only lead under their root; and the place under a root, which must stay
// there with every link on the way resolved.
#include "FuzzSupport.h"
#include "core/CataloguePath.h"

#include <QDir>
#include <QFile>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// A root with a folder, a file, a link inside, a link leading out, a dangling
// link and a link to itself; and a folder beside it that nothing may reach.
struct Medium {
  QString root;
  QString canonicalRoot;
  Medium() {
    const QString base = fuzz::scratchFolder();
    root = base + QStringLiteral("/medium");
    QDir().mkpath(root + QStringLiteral("/kelvasto/1970"));
    QDir().mkpath(base + QStringLiteral("/outside"));
    QFile f(root + QStringLiteral("/kelvasto/1970/a.mp2"));
    fuzz::require(f.open(QIODevice::WriteOnly), "medium file");
    QFile::link(QStringLiteral("kelvasto/1970"), root + QStringLiteral("/in"));
    QFile::link(base + QStringLiteral("/outside"), root + QStringLiteral("/out"));
    QFile::link(QStringLiteral("../outside"), root + QStringLiteral("/kelvasto/up"));
    QFile::link(QStringLiteral("nowhere"), root + QStringLiteral("/dangle"));
    QFile::link(QStringLiteral("self"), root + QStringLiteral("/self"));
    canonicalRoot = QDir(root).canonicalPath();
  }
};

const Medium& medium() {
  static const Medium m;
  return m;
}

bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

// Where the path really leads: the longest part of it that exists, every
// link resolved by the system.
QString resolvedPrefix(const QString& path) {
  QString p = path;
  for (;;) {
    char out[PATH_MAX];
    if (::realpath(QFile::encodeName(p).constData(), out)) return QFile::decodeName(out);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return QString();
    p.truncate(slash);
  }
}

void checkNames(const catpath::Parts& parts, const QString& text) {
  if (!parts.ok()) {
    fuzz::require(parts.names.isEmpty(), "a refusal gives no names");
    return;
  }
  fuzz::require(!parts.names.isEmpty(), "a path names a file", text);
  for (const QString& n : parts.names) {
    fuzz::require(!n.isEmpty() && n != QLatin1String(".") && n != QLatin1String(".."), "no empty, . or .. name", text);
    fuzz::require(!n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')), "no separator in a name", text);
    fuzz::require(!n.contains(QLatin1Char(':')), "no drive in a name", text);
    fuzz::require(std::none_of(n.begin(), n.end(), isControl), "no control character", text);
  }
}

void checkPlace(const QStringList& names, catpath::Use use) {
  const Medium& m = medium();
  const std::optional<QString> placed = catpath::placeUnder(m.root, names, use);
  if (!placed) return;
  fuzz::require(*placed == m.root + QLatin1Char('/') + names.join(QLatin1Char('/')), "root and names joined",
                names.join(QLatin1Char('|')));
  // A file that is replaced is not followed; what it lies in is.
  QString followed = *placed;
  if (use == catpath::Use::Replace) followed.truncate(followed.lastIndexOf(QLatin1Char('/')));
  const QString real = resolvedPrefix(followed);
  fuzz::require(real == m.canonicalRoot || real.startsWith(m.canonicalRoot + QLatin1Char('/')),
                "the place stays under its root", names.join(QLatin1Char('|')) + QStringLiteral(" -> ") + real);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: the form, the use, and how the text's bytes read; the rest is the
  // text (with names given straight to the place check after a '|' split).
  if (size < 1) return 0;
  const catpath::Form form = (data[0] & 1) ? catpath::Form::New : catpath::Form::Old;
  const catpath::Use use = (data[0] & 2) ? catpath::Use::Replace : catpath::Use::Read;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QString text = (data[0] & 4) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);

  const catpath::Parts onMedium = catpath::onMedium(text, form);
  checkNames(onMedium, text);
  const catpath::Parts under = catpath::underDestination(text, form);
  checkNames(under, text);
  if (text.contains(QLatin1String("..")) && under.ok())
    fuzz::require(!under.names.contains(QLatin1String("..")), "no way up", text);
  if (onMedium.ok()) checkPlace(onMedium.names, use);
  if (under.ok()) checkPlace(under.names, use);
  checkPlace(text.split(QLatin1Char('|')), use);
  return 0;
}
