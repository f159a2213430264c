#pragma once
// The catalogue import window's own state: set and read by the window, its two
// readings and the two import runs. It lives outside the window, so it keeps
// its values when the window closes and opens again; a load sets only
// syncOpen and importType.
#include "data/CatalogueColumns.h"

#include <QString>

struct CatalogImportState {
  bool useChosenCatalogue = false;  // the new-format reading takes chosenCatalogue
  QString chosenCatalogue;          // the file chosen with "Geavanceerd"
  QString destinationRoot;          // old format: the destination drive's root; new: the folder
  QString cataloguePath;            // the catalogue being read (also when it is missing)
  QString previewFileOK;            // the files last loaded into the two preview players
  QString previewFileDupe;
  qint32 catalogueRowCount = 0;
  QString sourceDrive;              // root of the drive holding the catalogue read last
  // Per format, the root of the medium whose catalogue its lists hold: the
  // runs copy and the previews play the sound files from there, whatever the
  // source drive list or the other format's reading shows since.
  QString oldListsFrom, newListsFrom;
  QString& listsFrom(catalogue::Format f) { return f == catalogue::Format::Old ? oldListsFrom : newListsFrom; }
  qint32 lastYear = 0;              // year and year category of the track a run imported before
  qint32 lastYearCategory = 0;
  double spaceNeeded = 0;           // bytes in use on the catalogue's drive, from the last reading
  double freeSpace = 0;             // free bytes of the destination drive
  qint16 importType = 0;            // cobType: 0 as on the catalogue, 1 Hits, 2 Classics, 3 Bewaartracks
  bool syncOpen = false;            // the window keeps the sync journal (open, or waiting for its folder)
};

CatalogImportState& catalogImportState();
