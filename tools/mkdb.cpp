// quarnel-mkdb FOLDER [--ini PROGRAM_FOLDER --export EXPORT_FOLDER]
// quarnel-mkdb --work TEMP_FOLDER
// quarnel-mkdb --help
// Creates the program's empty databases in FOLDER (never touching one that is
// there). With --ini, also writes a quarnel.ini into PROGRAM_FOLDER pointing at
// FOLDER and EXPORT_FOLDER, unless that file exists already. With --work, it
// creates the empty templates of the catalogue import's work lists and of
// the print database that ship in the program's temp folder. --help, an
// unknown option or a folder name that starts with "-" prints the usage and
// makes nothing.
#include "data/Schema.h"
#include "core/Database.h"
#include "core/FileUtility.h"
#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

const char kUsage[] =
    "usage: quarnel-mkdb FOLDER [--ini PROGRAM_FOLDER --export EXPORT_FOLDER]\n"
    "       quarnel-mkdb --work TEMP_FOLDER\n"
    "       quarnel-mkdb --help\n";

// What the command line asks for; nothing is made before all of it is understood.
struct Request {
  enum { Databases, Work, Help, Wrong } what = Wrong;
  QString folder, iniFolder, exportFolder;
  QString problem;  // why the line was not understood
};

bool isOption(const QString& arg) { return arg.startsWith(QLatin1Char('-')); }

Request parse(QStringList args) {
  Request r;
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    r.what = Request::Help;
    return r;
  }
  if (args.isEmpty()) return r;
  if (args[0] == QLatin1String("--work")) {
    if (args.size() != 2 || isOption(args[1])) {
      r.problem = QStringLiteral("--work needs one folder");
      return r;
    }
    r.what = Request::Work;
    r.folder = args[1];
    return r;
  }
  if (isOption(args[0])) {
    r.problem = QStringLiteral("unknown option ") + args[0];
    return r;
  }
  r.folder = args.takeFirst();
  while (!args.isEmpty()) {
    const QString opt = args.takeFirst();
    QString* target = opt == QLatin1String("--ini")      ? &r.iniFolder
                      : opt == QLatin1String("--export") ? &r.exportFolder
                                                         : nullptr;
    if (!target) {
      r.problem = (isOption(opt) ? QStringLiteral("unknown option ") : QStringLiteral("unexpected argument ")) + opt;
      return r;
    }
    if (args.isEmpty() || isOption(args.first())) {
      r.problem = opt + QStringLiteral(" needs a folder");
      return r;
    }
    *target = args.takeFirst();
  }
  r.what = Request::Databases;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Request request = parse(app.arguments().mid(1));
  if (request.what == Request::Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (request.what == Request::Wrong) {
    if (!request.problem.isEmpty()) std::fprintf(stderr, "quarnel-mkdb: %s\n", qPrintable(request.problem));
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (request.what == Request::Work) {
    const QString temp = QDir(request.folder).absolutePath();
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
  const QString folder = QDir(request.folder).absolutePath();
  const QString iniFolder = request.iniFolder.isEmpty() ? QString() : QDir(request.iniFolder).absolutePath();
  QString exportFolder = request.exportFolder.isEmpty() ? QString() : QDir(request.exportFolder).absolutePath();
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
