#pragma once
// The controls of the track editor frmBewerk, each under its name as
// objectName, laid out on the four tabs with the navigation bar and the three
// buttons below them. Building them is all this does; the window gives them
// their behaviour.
#include <QVector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;
class LookupCombo;

struct CuePointControls {
  QSpinBox* led = nullptr;
  QPushButton* bepaal = nullptr;  // cmdStart<point>
  QPushButton* test = nullptr;
  QPushButton* reset = nullptr;
};

struct EditorControls {
  QTabWidget* tabBewerk = nullptr;

  // Tab "Algemeen", group "Algemeen"
  QLineEdit* txtTrackID = nullptr;
  QComboBox* cobType = nullptr;
  LookupCombo* dbcUitvoerders = nullptr;
  QPushButton* cmdUitv = nullptr;
  LookupCombo* cobArtiest2 = nullptr;
  QPushButton* cmdUitv2 = nullptr;
  QLineEdit* txtTitel = nullptr;
  QLineEdit* txtJaar = nullptr;
  QComboBox* cobStemming = nullptr;
  QComboBox* cobScore = nullptr;
  LookupCombo* cobTaal = nullptr;
  QPushButton* cmdTaal = nullptr;
  LookupCombo* cobGenre = nullptr;
  QPushButton* cmdGenre = nullptr;
  LookupCombo* cobTempo = nullptr;
  QPushButton* cmdTempo = nullptr;
  LookupCombo* cobStem = nullptr;
  QPushButton* cmdStem = nullptr;
  QLabel* lblStemVar = nullptr;
  QPlainTextEdit* txtComment = nullptr;

  // Tab "Algemeen", group "Bestand & Tijden"
  QLineEdit* txtPath = nullptr;
  QPushButton* cmdFile = nullptr;
  QLineEdit* txtMin = nullptr;
  QLineEdit* txtSec = nullptr;
  QToolButton* cmdStop = nullptr;
  QToolButton* cmdStart = nullptr;
  QToolButton* cmdRREW = nullptr;
  QToolButton* cmdREW = nullptr;
  QToolButton* cmdFFW = nullptr;
  QToolButton* cmdFFFW = nullptr;
  QLCDNumber* ledMin = nullptr;
  QLCDNumber* ledSec = nullptr;
  QLCDNumber* ledMilli = nullptr;
  QProgressBar* level1 = nullptr;
  QProgressBar* level2 = nullptr;
  QSlider* sliPlay = nullptr;
  CuePointControls autoStart, intro, cue, outtro, mix, startRef, stopRef;
  QPushButton* cmdIntro2Cue = nullptr;
  QPushButton* cmdOuttro2Mix = nullptr;
  QLineEdit* ledBPM = nullptr;
  QPushButton* cmdCountBPM = nullptr;
  QPushButton* cmdResetBPM = nullptr;

  // Tab "Automatisatie"
  QVector<QCheckBox*> chkMonths;    // chkM1 .. chkM12
  QVector<QCheckBox*> chkDays;      // chkMA .. chkZO
  QVector<QCheckBox*> chkDayParts;  // chkVM, chkNM, chkAV, chkNA
  QLineEdit* txtUren = nullptr;
  QCheckBox* chkAuto = nullptr;
  QCheckBox* chkLive = nullptr;
  QCheckBox* chkOpener = nullptr;
  QCheckBox* chkPromoVolg = nullptr;
  LookupCombo* cobFade = nullptr;
  QPushButton* cmdFades = nullptr;
  QLineEdit* txtRDSTekst = nullptr;
  QLineEdit* txtWEBtekst = nullptr;
  QCheckBox* chkWebRequest = nullptr;
  QLineEdit* txtRequestTime = nullptr;

  // Tab "Statistieken"
  QLineEdit* txtImport = nullptr;
  QLineEdit* txtAantal = nullptr;
  QLineEdit* txtLaatst = nullptr;
  QTableView* dbgMaster = nullptr;

  // Tab "SABAM/BUMA"
  QLineEdit* txtTitelBuma = nullptr;
  QPushButton* cmdTitelOvernemen = nullptr;
  QLineEdit* txtUitvoeringBuma = nullptr;
  QLineEdit* txtDeelBuma = nullptr;
  QLineEdit* txtISRCbuma = nullptr;
  QLineEdit* txtArtiest1Buma = nullptr;
  QPushButton* cmdArtiest1Overnemen = nullptr;
  QLineEdit* txtArtiest2Buma = nullptr;
  QPushButton* cmdArtiest2Overnemen = nullptr;
  QLineEdit* txtComp = nullptr;
  QLineEdit* txtComp2Buma = nullptr;
  QLineEdit* txtArrangeurBuma = nullptr;
  QLineEdit* txtDirigentBuma = nullptr;
  QLineEdit* txtOrkestBuma = nullptr;
  QComboBox* cobCatMuziekBuma = nullptr;
  QLineEdit* txtLabel = nullptr;
  QLineEdit* txtCatNr = nullptr;
  QLineEdit* txtTitelGeluidsdragerBuma = nullptr;
  QLineEdit* txtTrackNr = nullptr;
  QComboBox* cobHoed = nullptr;

  // Below the tabs
  QWidget* sdbTracks = nullptr;
  QToolButton* sdbFirst = nullptr;
  QToolButton* sdbPrevious = nullptr;
  QToolButton* sdbNext = nullptr;
  QToolButton* sdbLast = nullptr;
  QToolButton* cmdPrint = nullptr;
  QToolButton* cmdSave = nullptr;
  QToolButton* cmdExit = nullptr;
};

// Builds every control inside `window` and returns them.
EditorControls buildEditorLayout(QWidget* window);
