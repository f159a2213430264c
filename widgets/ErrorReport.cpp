/*
 * Shows errors as critical message boxes under the program's title, turning exceptions into text
 * and catching everything a wrapped handler throws.
 */
#include "widgets/ErrorReport.h"

#include "core/Database.h"
#include "core/IniFile.h"
#include "widgets/Messages.h"

#include <QMetaObject>
#include <QObject>

void reportError(const QString& text) {
  msg::box(text, msg::Icon::Critical, msg::Buttons::Ok, msg::programTitle());
}

void reportErrorLater(QObject* context, const QString& text) {
  // Queued on context, so the box opens from the event loop rather than during painting.
  QMetaObject::invokeMethod(context, [text] { reportError(text); }, Qt::QueuedConnection);
}

void reportError(const std::exception& e) {
  // Database and ini errors show their own message; any other exception shows its what() text.
  if (auto* db = dynamic_cast<const DbError*>(&e)) return reportError(db->message());
  if (auto* ini = dynamic_cast<const IniError*>(&e)) return reportError(ini->message());
  reportError(QString::fromStdString(e.what()));
}

bool guarded(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    reportError(e);
  } catch (...) {
    reportError(QStringLiteral("Onverwachte fout."));
  }
  return false;
}
