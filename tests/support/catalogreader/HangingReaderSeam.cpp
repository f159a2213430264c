/*
 * Writes a shell script that only sleeps 60 s, makes it owner-executable and sets it as JetTable's
 * reader with the silence limit; the destructor clears that setting again.
 */
#include "HangingReaderSeam.h"

#include "catalogreader/JetTable.h"

#include <QFile>

HangingReaderSeam::HangingReaderSeam(int silenceLimitMs) {
  const QString reader = dir_.path() + "/hanging-reader";
  QFile f(reader);
  if (f.open(QIODevice::WriteOnly)) f.write("#!/bin/sh\nexec sleep 60\n");
  f.close();
  QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  JetTable::setReaderForTests(reader, silenceLimitMs);
}

HangingReaderSeam::~HangingReaderSeam() { JetTable::setReaderForTests({}, 0); }
