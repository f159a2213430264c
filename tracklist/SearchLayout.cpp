/*
 * Builds the search window's controls: four framed key rows stacked in a column, then the search
 * and exit buttons at the bottom right, and hands the widgets back in SearchControls for the
 * caller to wire up. Each row shows only its label, key list and clear button at first; its value
 * controls are all created hidden.
 */
#include "tracklist/SearchLayout.h"

#include "widgets/PictureButton.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Object names come from Latin-1 text; every row reuses the same names, so within the window they
// are told apart only by their frame, fraZoekSleutel1 to fraZoekSleutel4.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A list the user chooses from (arrow keys and type-ahead work closed).
QComboBox* chooseList(const char* name, QWidget* parent, int width) {
  auto* c = named(new QComboBox(parent), name);
  c->setFixedWidth(width);
  return c;
}

// A list that can be typed into and completes as one types.
QComboBox* typedList(const char* name, QWidget* parent, int width) {
  // Typed text is never added to the list's items, and it completes in place, ignoring case.
  auto* c = chooseList(name, parent, width);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  c->completer()->setCompletionMode(QCompleter::InlineCompletion);
  return c;
}

QLineEdit* textBox(const char* name, QWidget* parent, int width) {
  auto* t = named(new QLineEdit(parent), name);
  t->setFixedWidth(width);
  return t;
}

// n is 1-based: it numbers the frame's caption and object name.
SearchRowControls buildRow(int n, QWidget* window) {
  SearchRowControls r;
  r.frame = new QGroupBox(QStringLiteral("ZoekSleutel %1").arg(n), window);
  r.frame->setObjectName(QStringLiteral("fraZoekSleutel%1").arg(n));
  QWidget* f = r.frame;
  r.lblZoek = named(new QLabel(QStringLiteral("Zoeken op :"), f), "lblZoek");
  r.cobSleutel = chooseList("cobSleutel", f, 130);
  r.lblZoek->setBuddy(r.cobSleutel);
  r.txtUitv = textBox("txtUitv", f, 320);
  r.txtTitel = textBox("txtTitel", f, 320);
  r.cobJaar1 = chooseList("cobJaar1", f, 56);
  r.txtJaar1 = textBox("txtJaar1", f, 64);
  r.lblEn = named(new QLabel(QStringLiteral("en"), f), "lblEn");
  r.cobJaar2 = chooseList("cobJaar2", f, 56);
  r.txtJaar2 = textBox("txtJaar2", f, 64);
  // Both year boxes start with 0, right-aligned like numbers.
  for (QLineEdit* year : {r.txtJaar1, r.txtJaar2}) {
    year->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    year->setText(QStringLiteral("0"));
  }
  r.cobTempo = typedList("cobTempo", f, 240);
  r.cobTaal = typedList("cobTaal", f, 240);
  r.cobGenre = typedList("cobGenre", f, 240);
  r.cobStemming = typedList("cobStemming", f, 240);
  // The mood list drops down with its code beside the name it shows.
  auto* moodView = new QTableView(r.cobStemming);
  moodView->horizontalHeader()->hide();
  moodView->verticalHeader()->hide();
  moodView->setSelectionBehavior(QAbstractItemView::SelectRows);
  moodView->setShowGrid(false);
  moodView->setWordWrap(false);
  moodView->horizontalHeader()->setStretchLastSection(true);
  r.cobStemming->setView(moodView);
  r.cobStem = typedList("cobStem", f, 240);
  r.cobScore = typedList("cobScore", f, 64);
  r.cobOperator = chooseList("cobOperator", f, 56);
  r.cobStart = named(new QDateEdit(f), "cobStart");
  r.cobStart->setCalendarPopup(true);
  r.cmdWissen = pictureButton(f, "cmdWissen", QStyle::SP_DialogResetButton, QStringLiteral("Wis de zoeksleutel"));
  r.cmdWissen->setAutoDefault(false);

  auto* row = new QHBoxLayout(f);
  row->addWidget(r.lblZoek);
  row->addWidget(r.cobSleutel);
  // values() gives the value controls in left-to-right layout order, so they sit between the key
  // list and the stretch.
  for (QWidget* w : r.values()) {
    row->addWidget(w);
    w->hide();
  }
  row->addStretch(1);
  row->addWidget(r.cmdWissen);
  return r;
}

}  // namespace

QList<QWidget*> SearchRowControls::values() const {
  return {txtUitv,  txtTitel, cobJaar1,    txtJaar1, lblEn,    cobJaar2,    txtJaar2, cobTempo,
          cobTaal,  cobGenre, cobStemming, cobStem,  cobScore, cobOperator, cobStart};
}

SearchControls buildSearchLayout(QWidget* window) {
  SearchControls c;
  auto* col = new QVBoxLayout(window);
  for (int i = 0; i < 4; ++i) {
    c.rows[i] = buildRow(i + 1, window);
    // The minimum width keeps the frames wide while their value controls are hidden.
    c.rows[i].frame->setMinimumWidth(900);
    col->addWidget(c.rows[i].frame);
  }
  c.cmdZoek = pictureButton(window, "cmdZoek", QStyle::SP_FileDialogContentsView,
                            QStringLiteral("Zoek volgens de gekozen selectie"));
  c.cmdExit = pictureButton(window, "cmdExit", QStyle::SP_DialogCloseButton, QStringLiteral("Verlaat dit scherm"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(c.cmdZoek);
  buttons->addWidget(c.cmdExit);
  col->addLayout(buttons);
  // The window takes its layout's size hint and cannot be resized by the user.
  col->setSizeConstraint(QLayout::SetFixedSize);
  return c;
}
