/*
 * Turns the failure reasons of the C library, SQLite and Qt's file and SQL classes into fixed
 * Dutch texts. One errno table serves both directions: errnoOfText recovers an errno from Qt's
 * English error string, and ofErrno turns that errno into Dutch. ofSqlite tries its sources in a
 * fixed order: a trigger's own message, then the columns of a unique refusal, then the engine
 * messages that name an object, then the extended read-only codes, and last the primary code in
 * the low byte. ofSqlError takes the code from the driver's native code text, or else finds it by
 * matching the engine text.
 */
#include "core/SystemText.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace systemtext {
namespace {

// Pairs an errno value with its Dutch text. Lookups stop at the first match, and two host errors
// share one text.
struct ErrnoText {
  int err;
  const char* dutch;
};

// The errors a file operation of this program can meet.
const ErrnoText kErrnoTexts[] = {
    {EPERM, "de bewerking is niet toegestaan"},
    {ENOENT, "het bestand of de map bestaat niet"},
    {EIO, "invoer-/uitvoerfout"},
    {ENXIO, "het apparaat of adres bestaat niet"},
    {EBADF, "ongeldige bestandsverwijzing"},
    {EAGAIN, "tijdelijk niet beschikbaar"},
    {ENOMEM, "onvoldoende geheugen"},
    {EACCES, "toegang geweigerd"},
    {EBUSY, "het apparaat of bestand is in gebruik"},
    {EEXIST, "het bestand bestaat al"},
    {EXDEV, "de koppeling gaat over verschillende apparaten heen"},
    {ENODEV, "het apparaat bestaat niet"},
    {ENOTDIR, "een deel van het pad is geen map"},
    {EISDIR, "het is een map"},
    {EINVAL, "ongeldige waarde"},
    {ENFILE, "te veel geopende bestanden in het systeem"},
    {EMFILE, "te veel geopende bestanden"},
    {ETXTBSY, "het bestand is in gebruik"},
    {EFBIG, "het bestand is te groot"},
    {ENOSPC, "geen ruimte meer op het apparaat"},
    {ESPIPE, "ongeldige positie in het bestand"},
    {EROFS, "het bestandssysteem is alleen-lezen"},
    {EMLINK, "te veel koppelingen"},
    {ENAMETOOLONG, "de bestandsnaam is te lang"},
    {ELOOP, "te veel symbolische koppelingen na elkaar"},
    {ENOTEMPTY, "de map is niet leeg"},
    {EDQUOT, "de schijfruimte van de gebruiker is op"},
    {ESTALE, "het bestand op de netwerkmap is niet meer geldig"},
    {ETIMEDOUT, "de verbinding duurde te lang"},
    {ENOTCONN, "geen verbinding"},
    {EHOSTDOWN, "de computer is niet bereikbaar"},
    {EHOSTUNREACH, "de computer is niet bereikbaar"},
    {ECONNREFUSED, "de verbinding werd geweigerd"},
};

// Linear scan over the table. It returns null for a number not in the table, which ofErrno then
// words as "systeemfout" plus the number.
const char* dutchOfErrno(int err) {
  for (const ErrnoText& t : kErrnoTexts)
    if (t.err == err) return t.dutch;
  return nullptr;
}

// The error number whose system text this is, or 0.
int errnoOfText(const QString& text) {
  // Surrounding whitespace is ignored, and an empty text gives 0 without a scan.
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  for (const ErrnoText& e : kErrnoTexts) {
    // Qt's wording and the C library's wording (decoded from the local 8-bit encoding) are both
    // tried, case-blind, and only as the whole text. A text with a file name or other detail added
    // matches neither and gives 0.
    if (t.compare(qt_error_string(e.err), Qt::CaseInsensitive) == 0 ||
        t.compare(QString::fromLocal8Bit(std::strerror(e.err)), Qt::CaseInsensitive) == 0)
      return e.err;
  }
  return 0;
}

// Expects a primary code only; ofSqlite passes code & 0xff, so SQLITE_IOERR_READ (266) arrives as
// 10 and gets the I/O error text.
const char* dutchOfSqlite(int primary) {
  switch (primary) {
    case SQLITE_OK: return "geen fout";
    case SQLITE_ERROR: return "fout in de opdracht aan de database";
    case SQLITE_INTERNAL: return "interne fout van de database";
    case SQLITE_PERM: return "toegang geweigerd";
    case SQLITE_ABORT: return "de bewerking werd afgebroken";
    case SQLITE_BUSY: return "de database is in gebruik door een ander programma";
    case SQLITE_LOCKED: return "een tabel van de database is in gebruik";
    case SQLITE_NOMEM: return "onvoldoende geheugen";
    case SQLITE_READONLY: return "de database kan niet beschreven worden";
    case SQLITE_INTERRUPT: return "de bewerking werd onderbroken";
    case SQLITE_IOERR: return "invoer-/uitvoerfout bij het lezen of schrijven van de database";
    case SQLITE_CORRUPT: return "het databasebestand is beschadigd";
    case SQLITE_NOTFOUND: return "onbekende bewerking";
    case SQLITE_FULL: return "de database of de schijf is vol";
    case SQLITE_CANTOPEN: return "het databasebestand kan niet geopend worden";
    case SQLITE_PROTOCOL: return "de vergrendeling van de database mislukte";
    case SQLITE_SCHEMA: return "de opbouw van de database is intussen gewijzigd";
    case SQLITE_TOOBIG: return "de tekst of de gegevens zijn te groot";
    case SQLITE_CONSTRAINT: return "de waarde is niet toegestaan in deze kolom";
    case SQLITE_MISMATCH: return "het soort gegevens past niet in de kolom";
    case SQLITE_MISUSE: return "de database werd verkeerd gebruikt";
    case SQLITE_NOLFS: return "grote bestanden worden niet ondersteund";
    case SQLITE_AUTH: return "toegang geweigerd";
    case SQLITE_RANGE: return "een waarde van de opdracht ontbreekt";
    case SQLITE_NOTADB: return "het bestand is geen database";
    default: return nullptr;
  }
}

// The reasons a database cannot be written that say more than that it cannot.
const char* dutchOfReadOnly(int extended) {
  // Any other code, the plain SQLITE_READONLY (8) included, gives null, and the caller falls back
  // to the primary text.
  switch (extended) {
    case SQLITE_READONLY_RECOVERY: return "het logbestand van de database moet eerst hersteld worden";
    case SQLITE_READONLY_CANTLOCK:
      return "het bestand met het gedeelde geheugen van de database kan niet vergrendeld worden";
    case SQLITE_READONLY_ROLLBACK:
      return "een onderbroken schrijfbewerking moet eerst teruggedraaid worden (een achtergebleven journaal)";
    case SQLITE_READONLY_DBMOVED: return "het databasebestand is verplaatst of verwijderd sinds het geopend werd";
    case SQLITE_READONLY_CANTINIT:
      return "het bestand met het gedeelde geheugen van de database kan niet aangemaakt worden";
    case SQLITE_READONLY_DIRECTORY: return "in de map van de database kan niet geschreven worden";
    default: return nullptr;
  }
}

// The primary code whose engine text this is ("disk I/O error"), as Qt's SQL
// layer hands over some failures (a commit) without their code; 0 for none.
int sqliteCodeOfText(const QString& text) {
  const QString t = text.trimmed();
  // The scan starts past SQLITE_ERROR, so the generic text gives 0. ofSqlError then uses
  // SQLITE_ERROR anyway, so the outcome is the same.
  for (int code = SQLITE_ERROR + 1; code <= SQLITE_NOTADB; ++code)
    if (t.compare(QString::fromUtf8(sqlite3_errstr(code)), Qt::CaseInsensitive) == 0) return code;
  return 0;
}

// The engine's messages that name what they are about, with their Dutch form.
struct NamedMessage {
  const char* pattern;
  const char* dutch;  // %1 is the name
};
// Each pattern is anchored at both ends and matched against the trimmed message, and the first
// match wins. For example, "no such table: Audio" yields "de tabel Audio bestaat niet".
const NamedMessage kNamedMessages[] = {
    {"^no such table: (.+)$", "de tabel %1 bestaat niet"},
    {"^no such column: (.+)$", "de kolom %1 bestaat niet"},
    {"^no such collation sequence: (.+)$", "de tekstvolgorde %1 is onbekend"},
    {"^no such function: (.+)$", "de functie %1 is onbekend"},
    {"^NOT NULL constraint failed: (.+)$", "%1 mag niet leeg zijn"},
    {"^CHECK constraint failed: (.+)$", "de waarde voldoet niet aan de regel %1"},
    {"^near \"(.*)\": syntax error$", "fout in de opdracht bij \"%1\""},
};

}  // namespace

QString ofErrno(int err) {
  if (const char* t = dutchOfErrno(err)) return QString::fromUtf8(t);
  return QStringLiteral("systeemfout %1").arg(err);
}

QString ofFile(const QFileDevice& file) {
  // NoError gives an empty string, so a caller can test the result with isEmpty.
  if (file.error() == QFileDevice::NoError) return QString();
  // A directory opened as a file is always reported as EISDIR, whatever Qt's text says.
  if (!file.fileName().isEmpty() && QFileInfo(file.fileName()).isDir()) return ofErrno(EISDIR);
  // An errno recovered from Qt's text takes precedence over the coarser error kind of the switch.
  if (const int err = errnoOfText(file.errorString())) return ofErrno(err);
  switch (file.error()) {
    case QFileDevice::ReadError: return QStringLiteral("leesfout");
    case QFileDevice::WriteError: return QStringLiteral("schrijffout");
    case QFileDevice::FatalError: return QStringLiteral("onherstelbare fout");
    case QFileDevice::ResourceError: return QStringLiteral("onvoldoende ruimte of middelen");
    case QFileDevice::OpenError: return QStringLiteral("het bestand kan niet geopend worden");
    case QFileDevice::AbortError: return QStringLiteral("de bewerking werd afgebroken");
    case QFileDevice::TimeOutError: return QStringLiteral("de bewerking duurde te lang");
    case QFileDevice::RemoveError: return QStringLiteral("het bestand kan niet verwijderd worden");
    case QFileDevice::RenameError: return QStringLiteral("het bestand kan niet hernoemd worden");
    case QFileDevice::PositionError: return QStringLiteral("ongeldige positie in het bestand");
    case QFileDevice::ResizeError: return QStringLiteral("de grootte van het bestand kan niet aangepast worden");
    case QFileDevice::PermissionsError: return QStringLiteral("toegang geweigerd");
    case QFileDevice::CopyError: return QStringLiteral("het bestand kan niet gekopieerd worden");
    // Unspecified falls out of the switch to the generic "onbekende fout".
    case QFileDevice::UnspecifiedError:
    case QFileDevice::NoError: break;
  }
  return QStringLiteral("onbekende fout");
}

QString uniqueColumnsOf(const QString& engineMessage) {
  // The pattern is anchored only at the end, so the match still works when text comes before the
  // phrase. The captured part keeps all the columns of a multi-column index, e.g. "T.a, T.b".
  static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: (.+)$"));
  const QRegularExpressionMatch m = unique.match(engineMessage.trimmed());
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString ofSqlite(int code, const QString& engineMessage) {
  const QString message = engineMessage.trimmed();
  // A trigger's refusal is worded by whoever made the trigger (another
  // program of the station): its own words are the reason.
  if (code == SQLITE_CONSTRAINT_TRIGGER && !message.isEmpty()) return message;
  const QString columns = uniqueColumnsOf(message);
  // A message that names columns wins over the code: "UNIQUE constraint failed: Genres.Genre"
  // yields "deze waarde staat al in Genres.Genre", even when the code is only SQLITE_ERROR from
  // ofSqlError.
  if (!columns.isEmpty()) return QStringLiteral("deze waarde staat al in %1").arg(columns);
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
    return QStringLiteral("deze waarde bestaat reeds");
  for (const NamedMessage& n : kNamedMessages) {
    // Each pattern is compiled again on every call that gets this far.
    const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(n.pattern)).match(message);
    if (m.hasMatch()) return QString::fromUtf8(n.dutch).arg(m.captured(1));
  }
  // The extended read-only codes are tried before the primary code, so SQLITE_READONLY_DIRECTORY
  // names the folder instead of giving the generic read-only text.
  if (const char* t = dutchOfReadOnly(code)) return QString::fromUtf8(t);
  if (const char* t = dutchOfSqlite(code & 0xff)) return QString::fromUtf8(t);
  return QStringLiteral("onbekende databasefout");
}

QString ofSqlError(const QSqlError& error) {
  bool numeric = false;
  // Qt's SQLite driver hands over the code as text. Empty or non-numeric text means no code was
  // given.
  const int code = error.nativeErrorCode().toInt(&numeric);
  if (numeric) return ofSqlite(code, error.databaseText());
  if (!error.databaseText().isEmpty()) {
    // A text that matches no engine text is passed on as SQLITE_ERROR together with the text, so
    // the named-message rules still apply to it.
    const int fromText = sqliteCodeOfText(error.databaseText());
    return ofSqlite(fromText != 0 ? fromText : SQLITE_ERROR, error.databaseText());
  }
  // Qt's own failure without the engine's word (no driver, no connection).
  return QStringLiteral("de database kan niet gebruikt worden");
}

}  // namespace systemtext
