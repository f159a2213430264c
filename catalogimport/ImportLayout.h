#pragma once
// The controls of the catalogue import window frmImport, each under its name
// as objectName: the settings tab "Importeren" and the two review tabs, each
// with its two grids (one per catalogue format, in one place), its player
// buttons and the performer and title of the current row. Building them is all
// this does; the window gives them their behaviour.
#include <QString>

class DriveList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TrackGridView;
class WorkListModel;

// One review tab: "Tracks op CD-ROM" (OK) or "Dupe-tracks op CD-ROM" (Dupe).
struct ReviewControls {
  TrackGridView* gridOld = nullptr;  // dbgOK / dbgDupe
  TrackGridView* gridNew = nullptr;  // dbgOK2 / dbgDupe2
  WorkListModel* rowsOld = nullptr;
  WorkListModel* rowsNew = nullptr;
  QPushButton* stop = nullptr;     // cmdStopOK / cmdStopDupe
  QPushButton* play = nullptr;     // cmdStartOK / cmdPlayDupe
  QPushButton* back = nullptr;     // cmdRewOK / cmdRewDupe
  QPushButton* forward = nullptr;  // cmdFfwOK / cmdFfwDupe
  QLabel* artiest = nullptr;       // lblArtiestOK / lblArtiestDupe
  QLabel* titel = nullptr;         // lblTitelOK / lblTitelDupe
};

struct ImportControls {
  QTabWidget* tabImport = nullptr;
  QRadioButton* optOud = nullptr;
  QRadioButton* optNieuw = nullptr;
  QCheckBox* chkBestanden = nullptr;
  QComboBox* cobType = nullptr;
  DriveList* drive1 = nullptr;
  QPushButton* cmdAdvanced = nullptr;
  DriveList* drive2 = nullptr;
  QLineEdit* txtDoel = nullptr;
  QPushButton* cmdPath = nullptr;
  QLabel* lblStatus = nullptr;
  QProgressBar* barStatus = nullptr;
  QPushButton* cmdStart = nullptr;
  QPushButton* cmdAnnuleer = nullptr;
  ReviewControls ok;
  ReviewControls dupe;
};

ImportControls buildImportControls(QWidget* window);
