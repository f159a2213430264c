/*
 * Sets the default locale to Dutch (Netherlands), then installs Qt's Dutch translations from Qt's
 * own translations folder.
 */
#include "widgets/Translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installDutch(QApplication& app) {
  QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qtbase_nl", "qt_nl"}) {
    auto* t = new QTranslator(&app);
    // A file that fails to load is dropped; the other still installs.
    if (t->load(QString::fromLatin1(name), dir))
      app.installTranslator(t);
    else
      delete t;
  }
}
