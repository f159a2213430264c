/*
 * Holds pointers to the batch window's controls, all null until buildBatchControls fills them for
 * one window. The window connects its signals to these fields and reads their ticks, texts and
 * choices into a template for each run. Grouped check boxes sit in vectors whose order matches the
 * flag arrays they are read into.
 */
#pragma once
// The controls of frmBatch, built in their frames from top to bottom (the
// tab order follows), each named as the program's design names it.
#include <QVector>

class ChoiceCombo;
class DriveList;
class LookupCombo;
class PieGauge;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

struct BatchControls {
  QRadioButton* optAll = nullptr;
  QRadioButton* optMark = nullptr;
  QGroupBox* fraTemplate = nullptr;
  QCheckBox* chkMaand = nullptr;
  // readBoxes reads these by position into the template's twelve month flags, so the vector must
  // hold at least twelve boxes in month order; days, parts and usage likewise need seven, four and
  // four.
  QVector<QCheckBox*> months;  // chkJAN..chkDEC
  QCheckBox* chkWeek = nullptr;
  QVector<QCheckBox*> days;  // chkMA..chkZO
  QCheckBox* chkDag = nullptr;
  QVector<QCheckBox*> parts;  // chkVM, chkNM, chkAV, chkNA
  QCheckBox* chkUren = nullptr;
  QLineEdit* txtUren = nullptr;
  QCheckBox* chkJaar = nullptr;
  QLineEdit* txtJaar = nullptr;
  QCheckBox* chkToepas = nullptr;
  QVector<QCheckBox*> usage;  // chkNonstop, chkLive, chkOpener, chkPromo
  QCheckBox* chkDrive = nullptr;
  DriveList* drive1 = nullptr;
  QCheckBox* chkTaal = nullptr;
  LookupCombo* cobTaal = nullptr;
  QCheckBox* chkTempo = nullptr;
  LookupCombo* cobTempo = nullptr;
  QCheckBox* chkGenre = nullptr;
  LookupCombo* cobGenre = nullptr;
  QCheckBox* chkStem = nullptr;
  LookupCombo* cobStem = nullptr;
  QCheckBox* chkMood = nullptr;
  ChoiceCombo* cobMood = nullptr;
  QCheckBox* chkScore = nullptr;
  ChoiceCombo* cobScore = nullptr;
  QCheckBox* chkIntro = nullptr;
  QLineEdit* txtIntro = nullptr;
  QCheckBox* chkCue = nullptr;
  QLineEdit* txtCue = nullptr;
  QCheckBox* chkOuttro = nullptr;
  QLineEdit* txtOuttro = nullptr;
  QCheckBox* chkMix = nullptr;
  QLineEdit* txtMix = nullptr;
  QCheckBox* chkFades = nullptr;
  LookupCombo* cobFades = nullptr;
  QCheckBox* chkCat = nullptr;
  ChoiceCombo* cobType = nullptr;
  QCheckBox* chkDeleteTracks = nullptr;
  QCheckBox* chkDeleteFiles = nullptr;
  // The count-down gauge: the run sets its maximum and value to the track count, then lowers the
  // value as each turn ends.
  PieGauge* barAantal = nullptr;
  QPushButton* cdmStart = nullptr;
  // Clicking it closes the window; while a run is going, closeEvent turns that into a stop after
  // the current track.
  QPushButton* cmdStop = nullptr;

  // The six numeric text boxes, in a fixed order: the window gives each a numeral-only key filter
  // and drops the cached template when any of their texts change, so a new numeric field needs
  // adding here to get both.
  QVector<QLineEdit*> numberBoxes() const { return {txtUren, txtJaar, txtIntro, txtCue, txtOuttro, txtMix}; }
};

BatchControls buildBatchControls(QWidget* window);
