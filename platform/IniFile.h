#pragma once
// The settings file in the Windows INI layout. Sections and keys match without
// regard to case; a value is the exact text after '=' (blanks kept); a write
// changes only the line of its key (or adds one) and keeps the rest of the
// file as it was.
#include <QString>
#include <QStringList>
#include <stdexcept>

class IniError : public std::runtime_error {
 public:
  explicit IniError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

class IniFile {
 public:
  explicit IniFile(const QString& path);

  const QString& path() const { return path_; }

  // Empty text when the section or key is missing, or the file is unreadable.
  QString read(const QString& section, const QString& key) const;

  // Writes the value at once: creates the section and key when missing, else
  // replaces the key's line (with the key spelled as given here). Throws
  // IniError for a value holding a line break or when the file can't be saved.
  void write(const QString& section, const QString& key, const QString& value);
  void write(const QString& section, const QString& key, long long value) {
    write(section, key, QString::number(value));
  }

 private:
  QStringList loadLines(bool* crlf, bool* latin1) const;
  QString path_;
};
