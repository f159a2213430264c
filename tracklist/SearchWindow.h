#pragma once
// frmZoek "Zoekscherm": narrows the track list with up to four search keys. A
// search replaces the list's query (and the list query the header sort builds
// on) with the keys' query on the list's type filter, unsorted. The window
// stays above the others, and open, until its exit button.
#include "core/Database.h"
#include "tracklist/SearchKeys.h"
#include "tracklist/SearchLayout.h"

#include <QWidget>

class SearchWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SearchWindow(QWidget* parent = nullptr);

  // VulLijsten: fills the fixed lists of the four rows.
  void vulLijsten();
  const SearchControls& controls() const { return ui_; }

  void keyChosen(int row);  // cobSleutel of a row
  void clearRow(int row);   // cmdWissen
  void search();            // cmdZoek
  void exit();              // cmdExit

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void fillReferenceLists();
  searchkeys::KeyRows rowsAsTyped() const;
  QWidget* controlOf(int row, searchkeys::Field f) const;
  // Keeps the window (its frame in the main window) above the other windows.
  void keepOnTop(bool on);
  QWidget* frame();

  SearchControls ui_;
  Database reference_;
  bool framed_ = false;
};
