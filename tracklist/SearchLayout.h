#pragma once
// The controls of the search window: four key rows in frames
// "ZoekSleutel 1" .. "ZoekSleutel 4" (objectNames fraZoekSleutel1 ..), each
// holding its controls under the same names, then the search and exit buttons.
#include <QList>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

struct SearchRowControls {
  QGroupBox* frame = nullptr;
  QLabel* lblZoek = nullptr;
  QComboBox* cobSleutel = nullptr;
  QLineEdit* txtUitv = nullptr;
  QLineEdit* txtTitel = nullptr;
  QComboBox* cobJaar1 = nullptr;
  QLineEdit* txtJaar1 = nullptr;
  QLabel* lblEn = nullptr;
  QComboBox* cobJaar2 = nullptr;
  QLineEdit* txtJaar2 = nullptr;
  QComboBox* cobTempo = nullptr;
  QComboBox* cobTaal = nullptr;
  QComboBox* cobGenre = nullptr;
  QComboBox* cobStemming = nullptr;
  QComboBox* cobStem = nullptr;
  QComboBox* cobScore = nullptr;
  QComboBox* cobOperator = nullptr;
  QDateEdit* cobStart = nullptr;
  QPushButton* cmdWissen = nullptr;

  // The fifteen value controls, each shown only for its key.
  QList<QWidget*> values() const;
};

struct SearchControls {
  SearchRowControls rows[4];
  QPushButton* cmdZoek = nullptr;
  QPushButton* cmdExit = nullptr;
};

// Builds the controls into the window, every value control hidden, in the
// tab order of the layout.
SearchControls buildSearchLayout(QWidget* window);
