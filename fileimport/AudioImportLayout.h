/*
 * Declares the record of pointers to every control of the audio import window, grouped by the
 * wizard step that holds it, and the function that builds them all.
 */
#pragma once
// The controls of frmAudioImport, built into its wizard's five steps.
#include <QString>

class DriveList;
class FolderTree;
class ImportWizard;
class LookupCombo;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

// Raw pointers with no destructor, filled by buildAudioImportControls: the record owns none of the
// widgets, and copying it copies only the pointers.
struct AudioImportControls {
  ImportWizard* wizard = nullptr;  // ISWizard1
  // Step 1
  QRadioButton* optImportMethod0 = nullptr;  // "WAV-bestanden"
  QRadioButton* optImportMethod1 = nullptr;  // "MP2 of MP3-bestanden"
  // Step 2
  QGroupBox* fraWAV1 = nullptr;
  DriveList* drvWAV = nullptr;
  FolderTree* dirWAV = nullptr;
  QLabel* lblAantalWav = nullptr;
  QGroupBox* fraMpeg1 = nullptr;
  DriveList* drvMP3 = nullptr;
  FolderTree* dirMP3 = nullptr;
  QLabel* lblAantalMP3 = nullptr;
  // Shared by both methods; each item's text is the readable name and its user data is the name on
  // disk.
  QListWidget* File1 = nullptr;
  QLabel* lblUitv = nullptr;
  QLabel* lblTitel = nullptr;
  QLabel* lblJaar = nullptr;
  QLabel* lblGenre = nullptr;
  // Step 3
  QLineEdit* txtSep = nullptr;
  QCheckBox* chkID3Tag = nullptr;
  LookupCombo* cobTaal = nullptr;
  LookupCombo* cobTempo = nullptr;
  LookupCombo* cobGenre = nullptr;
  QCheckBox* chkID3Genre = nullptr;
  QLineEdit* txtJaar = nullptr;
  QCheckBox* chkID3Jaar = nullptr;
  QLineEdit* txtUren = nullptr;
  QLineEdit* txtMix = nullptr;
  QRadioButton* OptSafe = nullptr;
  QRadioButton* optHits = nullptr;
  QRadioButton* optClass = nullptr;
  // Step 4
  QRadioButton* optCopyNot = nullptr;
  QRadioButton* optCopy = nullptr;
  QGroupBox* fraDoel = nullptr;
  QLineEdit* txtDest = nullptr;
  QPushButton* cmdDest = nullptr;
  // Step 5
  QLCDNumber* ledAantal = nullptr;
  QProgressBar* barAantal = nullptr;
  QLabel* lblBronBestand = nullptr;
  QLabel* lblDoelbestand = nullptr;
  QPushButton* cmdStart = nullptr;
  QPushButton* cmdStop = nullptr;
};

AudioImportControls buildAudioImportControls(QWidget* window);
