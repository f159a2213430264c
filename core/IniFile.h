#pragma once
// The settings file in the Windows INI layout. Sections and keys match without
// regard to case; a value is the exact text after '=' (blanks kept); a section
// line may carry a comment after its name ("[Files] ; paths"). A save changes
// only the lines of its keys (or adds them) and keeps the rest of the file as
// it was; it writes the whole file once, to a temporary file beside it that is
// renamed into place, so that a failed save never leaves half a file.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class IniError : public std::runtime_error {
 public:
  explicit IniError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

struct IniValue {
  QString section;
  QString key;
  QString value;
};

class IniFile {
 public:
  explicit IniFile(const QString& path);

  const QString& path() const { return path_; }

  // Empty text when the section or key is missing, or the file is unreadable.
  QString read(const QString& section, const QString& key) const;

  // True when the file is there but cannot be read (no rights, a folder of
  // that name, a read error); a missing file is not unreadable.
  bool unreadable() const;

  // Saves the values in one write, in their order: each replaces its key's
  // line (with the key spelled as given here) or is added at the end of its
  // section, a missing section at the end of the file. Throws IniError, and
  // leaves the file as it was, for a value holding a line break, for a file
  // that exists but cannot be read, and when the file can't be saved.
  void write(const QList<IniValue>& values);
  void write(const QString& section, const QString& key, const QString& value) {
    write(QList<IniValue>{{section, key, value}});
  }
  void write(const QString& section, const QString& key, long long value) {
    write(section, key, QString::number(value));
  }

 private:
  // The file's lines; none for a missing file, nullopt for one that exists
  // but cannot be read.
  std::optional<QStringList> loadLines(bool* crlf, bool* latin1) const;
  QString path_;
};
