// quarnel-mkdb FOLDER [--ini PROGRAM_FOLDER --export EXPORT_FOLDER]
// quarnel-mkdb --work TEMP_FOLDER
// Creates the program's empty databases in FOLDER (never touching one that is
// there). With --ini, also writes a quarnel.ini into PROGRAM_FOLDER pointing at
// FOLDER and EXPORT_FOLDER, unless that file exists already. With --work, it
// creates the empty templates of the catalogue import's work lists and of
// the print database that ship in the program's temp folder.
#include "data/Schema.h"
#include "platform/Database.h"
#include "platform/FileUtility.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    std::fprintf(stderr,
                 "usage: quarnel-mkdb FOLDER [--ini PROGRAM_FOLDER --export EXPORT_FOLDER]\n"
                 "       quarnel-mkdb --work TEMP_FOLDER\n");
    return 2;
  }
  if (args.size() == 2 && args[0] == "--work") {
    const QString temp = QDir(args[1]).absolutePath();
    try {
      QDir().mkpath(temp);
      for (const QString& made : schema::createMissingWorkTemplates(temp))
        std::printf("created %s\n", qPrintable(fileutil::join(temp, made)));
    } catch (const DbError& e) {
      std::fprintf(stderr, "%s\n", qPrintable(e.message()));
      return 1;
    }
    return 0;
  }
  const QString folder = QDir(args.takeFirst()).absolutePath();
  QString iniFolder, exportFolder;
  while (!args.isEmpty()) {
    const QString opt = args.takeFirst();
    if (opt == "--ini" && !args.isEmpty()) iniFolder = QDir(args.takeFirst()).absolutePath();
    else if (opt == "--export" && !args.isEmpty()) exportFolder = QDir(args.takeFirst()).absolutePath();
    else {
      std::fprintf(stderr, "unknown option %s\n", qPrintable(opt));
      return 2;
    }
  }
  try {
    QDir().mkpath(folder);
    for (const QString& made : schema::createMissingDatabases(folder))
      std::printf("created %s\n", qPrintable(fileutil::join(folder, made)));
    if (!iniFolder.isEmpty()) {
      const QString ini = fileutil::join(iniFolder, "quarnel.ini");
      if (!QFileInfo::exists(ini)) {
        if (exportFolder.isEmpty()) exportFolder = fileutil::join(folder, "export");
        QDir().mkpath(exportFolder);
        IniFile(ini).write({
            {"Files", "Databasepath", folder},
            {"Files", "ExportPath", exportFolder},
            {"Audio Players", "Buffers", "10"},
            {"Audio Players", "Buffer_Size", "2048"},
            {"Audio Players", "Card", "-1"},
            {"Audio Players", "Callback", "0"},
            {"Defaults", "ClassHour", "0"},
            {"Defaults", "HitsHour", "0"},
            {"Export", "AutoExport", "1"},
            {"Export", "LongExport", "0"},
            {"Export", "Synchro", "0"},
            {"Export", "ShowList", "1"},
        });
        std::printf("created %s\n", qPrintable(ini));
      }
    }
  } catch (const DbError& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    return 1;
  } catch (const IniError& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    return 1;
  }
  return 0;
}
