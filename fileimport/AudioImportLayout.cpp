/*
 * Builds the widgets of the audio import window and places them on the five pages of an
 * ImportWizard. Each control is recorded in an AudioImportControls record that the window keeps.
 * Each step function makes one page, writes its controls into the record passed by reference, and
 * returns the page. buildAudioImportControls adds the pages in order, so that order fixes the step
 * numbers the window reacts to. Controls get object names so the window can find them by name.
 * Defaults such as checked radio buttons and hidden frames are set here, before the window
 * connects any signal.
 */
#include "fileimport/AudioImportLayout.h"

#include "fileimport/FolderTree.h"
#include "fileimport/ImportWizard.h"
#include "widgets/DriveList.h"
#include "widgets/LookupCombo.h"
#include "widgets/PictureButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands the widget back, so creating and naming fit in one expression;
// the window looks up fields by these names with findChild when a settings check fails.
template <class T>
T* named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Captions, instructions and values alike: outside text is never rich text.
QLabel* plainLabel(const QString& text, QWidget* parent, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  // Plain text makes values such as the tag fields of a sound file show literally, even when they
  // hold markup characters.
  l->setTextFormat(Qt::PlainText);
  return l;
}

QLabel* instruction(const QString& text, QWidget* parent) {
  QLabel* l = plainLabel(text, parent);
  // Long instructions wrap inside their frame instead of widening the page.
  l->setWordWrap(true);
  return l;
}

QLineEdit* numberBox(const char* name, const QString& text, QWidget* parent) {
  auto* e = named(new QLineEdit(text, parent), name);
  e->setAlignment(Qt::AlignRight);
  // Right-aligned and at most 90 pixels wide; the window later adds a key filter to these number
  // boxes.
  e->setMaximumWidth(90);
  return e;
}

QWidget* stepOne(AudioImportControls& c) {
  auto* page = new QWidget;
  auto* frame = new QGroupBox(QStringLiteral("Import Methode"), page);
  auto* v = new QVBoxLayout(frame);
  v->addWidget(instruction(
      QStringLiteral("Geef op welke soort geluidsbestanden U wil importeren naar de Quarnel database"), frame));
  c.optImportMethod0 = named(new QRadioButton(QStringLiteral("WAV-bestanden"), frame), "optImportMethod0");
  c.optImportMethod1 = named(new QRadioButton(QStringLiteral("MP2 of MP3-bestanden"), frame), "optImportMethod1");
  // Both buttons share the frame as parent, so Qt keeps them mutually exclusive; WAV starts
  // checked, so a method is chosen before the user acts.
  c.optImportMethod0->setChecked(true);
  v->addWidget(c.optImportMethod0);
  v->addWidget(c.optImportMethod1);
  v->addStretch();
  (new QVBoxLayout(page))->addWidget(frame);
  return page;
}

// Builds one folder-picker frame and writes its drive list, folder tree and count label through
// the pointer references into the caller's record; the frame has no parent until stepTwo reparents
// it onto the page.
QGroupBox* folderFrame(const char* name, const QString& caption, const QString& text, DriveList*& drive,
                       const char* driveName, FolderTree*& tree, const char* treeName, QLabel*& count,
                       const char* countName) {
  auto* frame = named(new QGroupBox(caption), name);
  auto* v = new QVBoxLayout(frame);
  v->addWidget(instruction(text, frame));
  drive = named(new DriveList(frame), driveName);
  tree = named(new FolderTree(frame), treeName);
  count = plainLabel(QString(), frame, countName);
  v->addWidget(drive);
  // The tree takes the spare height of the frame.
  v->addWidget(tree, 1);
  v->addWidget(count);
  return frame;
}

QWidget* stepTwo(AudioImportControls& c) {
  auto* page = new QWidget;
  c.fraWAV1 = folderFrame("fraWAV1", QStringLiteral("WAV-bestanden importeren "),
                          QStringLiteral("Geef de locatie waarzich de te importeren WAV-bestanden bevinden"), c.drvWAV,
                          "drvWAV", c.dirWAV, "dirWAV", c.lblAantalWav, "lblAantalWav");
  c.fraMpeg1 = folderFrame("fraMpeg1", QStringLiteral("MP3-bestanden importeren "),
                           QStringLiteral("Geef de locatie waarzich de te importeren MPEG-bestanden bevinden"),
                           c.drvMP3, "drvMP3", c.dirMP3, "dirMP3", c.lblAantalMP3, "lblAantalMP3");
  // Both frames start hidden; on entering step 2 the window shows only the frame of the chosen
  // method, so the hidden one takes no room in the row.
  c.fraWAV1->setParent(page);
  c.fraMpeg1->setParent(page);
  c.fraWAV1->hide();
  c.fraMpeg1->hide();

  // The file list and its tag serve both kinds of sound file.
  c.File1 = named(new QListWidget(page), "File1");
  // Single selection, because the window previews one file at a time by its row.
  c.File1->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* tag = new QGroupBox(QStringLiteral("TrackInfo"), page);
  auto* form = new QFormLayout(tag);
  // The four value labels stay empty until the window shows a file's tag.
  c.lblUitv = plainLabel(QString(), tag, "lblUitv");
  c.lblTitel = plainLabel(QString(), tag, "lblTitel");
  c.lblJaar = plainLabel(QString(), tag, "lblJaar");
  c.lblGenre = plainLabel(QString(), tag, "lblGenre");
  form->addRow(plainLabel(QStringLiteral("Uitvoerder(s) :"), tag), c.lblUitv);
  form->addRow(plainLabel(QStringLiteral("Titel :"), tag), c.lblTitel);
  form->addRow(plainLabel(QStringLiteral("Jaartal :"), tag), c.lblJaar);
  form->addRow(plainLabel(QStringLiteral("Genre :"), tag), c.lblGenre);

  auto* right = new QVBoxLayout;
  right->addWidget(c.File1, 1);
  right->addWidget(tag);
  auto* h = new QHBoxLayout(page);
  h->addWidget(c.fraWAV1, 1);
  h->addWidget(c.fraMpeg1, 1);
  // Equal stretch gives the visible folder frame and the list half the width each.
  h->addLayout(right, 1);
  return page;
}

QWidget* stepThree(AudioImportControls& c) {
  auto* page = new QWidget;
  auto* frame = named(new QGroupBox(QStringLiteral("Import Instellingen "), page), "fraWAVsetting");
  auto* grid = new QGridLayout(frame);
  int row = 0;
  // Puts a caption in column 0 and its field in column 1 on the current row, with the caption as
  // the field's buddy; it does not advance row, so each call is followed by ++row or by a widget
  // placed with row++.
  auto caption = [&](const QString& text, QWidget* field) {
    QLabel* l = plainLabel(text, frame);
    l->setBuddy(field);
    grid->addWidget(l, row, 0);
    grid->addWidget(field, row, 1);
  };
  c.txtSep = named(new QLineEdit(QStringLiteral("-"), frame), "txtSep");
  c.txtSep->setMaximumWidth(90);
  caption(QStringLiteral("Scheidingsteken"), c.txtSep);
  ++row;
  c.chkID3Tag = named(new QCheckBox(QStringLiteral("Titel en Uitvoerder uit ID3 Tag halen indien aanwezig"), frame),
                      "chkID3Tag");
  c.chkID3Tag->setChecked(true);
  // Spans columns 1 and 2 of its own row, below the separator.
  grid->addWidget(c.chkID3Tag, row++, 1, 1, 2);
  c.cobTaal = named(new LookupCombo(true, frame), "cobTaal");
  c.cobTaal->setMinimumWidth(220);
  caption(QStringLiteral("Standaard Taal"), c.cobTaal);
  ++row;
  c.cobTempo = named(new LookupCombo(true, frame), "cobTempo");
  c.cobTempo->setMinimumWidth(220);
  caption(QStringLiteral("Standaard Tempo"), c.cobTempo);
  ++row;
  c.cobGenre = named(new LookupCombo(true, frame), "cobGenre");
  c.cobGenre->setMinimumWidth(220);
  caption(QStringLiteral("Standaard Genre"), c.cobGenre);
  c.chkID3Genre = named(new QCheckBox(QStringLiteral("ID3 Tag gebruiken indien aanwezig"), frame), "chkID3Genre");
  c.chkID3Genre->setChecked(true);
  // The ID3 box sits in column 2 of the genre row, and row++ then moves on; the year row below
  // does the same.
  grid->addWidget(c.chkID3Genre, row++, 2);
  c.txtJaar = named(new QLineEdit(frame), "txtJaar");
  c.txtJaar->setMaximumWidth(90);
  caption(QStringLiteral("Standaard Jaar"), c.txtJaar);
  c.chkID3Jaar = named(new QCheckBox(QStringLiteral("ID3 Tag gebruiken indien aanwezig"), frame), "chkID3Jaar");
  c.chkID3Jaar->setChecked(true);
  grid->addWidget(c.chkID3Jaar, row++, 2);
  c.txtUren = numberBox("txtUren", QStringLiteral("0"), frame);
  caption(QStringLiteral("Aantal uren tussen 2 tracks"), c.txtUren);
  ++row;
  c.txtMix = numberBox("txtMix", QStringLiteral("0"), frame);
  caption(QStringLiteral("Standaard Mix"), c.txtMix);
  // The unit label sits beside the mix box in column 2.
  grid->addWidget(plainLabel(QStringLiteral("Msec"), frame), row++, 2);

  auto* kind = new QGroupBox(QStringLiteral("Tracks importeren als"), frame);
  auto* kv = new QHBoxLayout(kind);
  c.OptSafe = named(new QRadioButton(QStringLiteral("Bewaartracks"), kind), "OptSafe");
  c.optHits = named(new QRadioButton(QStringLiteral("Hits"), kind), "optHits");
  c.optClass = named(new QRadioButton(QStringLiteral("Classics"), kind), "optClass");
  // The three buttons share the kind box, so exactly one is checked, Bewaartracks by default; the
  // window reads optHits and optClass and treats anything else as the third category.
  c.OptSafe->setChecked(true);
  for (QRadioButton* b : {c.OptSafe, c.optHits, c.optClass}) kv->addWidget(b);
  grid->addWidget(kind, row++, 0, 1, 3);
  // Only the field column stretches, so the captions and the ID3 boxes keep their width.
  grid->setColumnStretch(1, 1);
  (new QVBoxLayout(page))->addWidget(frame);
  return page;
}

QWidget* stepFour(AudioImportControls& c) {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  c.optCopyNot = named(new QRadioButton(QStringLiteral("Bestanden op hun huidige locatie laten staan"), page),
                       "optCopyNot");
  c.optCopy = named(new QRadioButton(QStringLiteral("Copie van de bestanden maken naar andere bestemming"), page),
                    "optCopy");
  // The two choices share the page as parent and exclude each other; leaving the files in place is
  // the default.
  c.optCopyNot->setChecked(true);
  c.fraDoel = named(new QGroupBox(QStringLiteral("Doelbestemming"), page), "fraDoel");
  auto* dv = new QVBoxLayout(c.fraDoel);
  dv->addWidget(instruction(QStringLiteral("Geef de locatie naar waar de geluidsbestanden dienen gecopieerd te worden"),
                            c.fraDoel));
  auto* h = new QHBoxLayout;
  c.txtDest = named(new QLineEdit(c.fraDoel), "txtDest");
  c.cmdDest = named(new QPushButton(QStringLiteral("..."), c.fraDoel), "cmdDest");
  // Not an auto-default button, so Enter in the destination box does not press it.
  c.cmdDest->setAutoDefault(false);
  h->addWidget(c.txtDest, 1);
  h->addWidget(c.cmdDest);
  dv->addLayout(h);
  dv->addWidget(instruction(
      QStringLiteral("LET OP ! Deze locatie MOET verschillen van de locatie vanwaar de bestanden afkomstig zijn !"),
      c.fraDoel));
  // Hidden until optCopy is checked, because the window ties the frame's visibility to that
  // button.
  c.fraDoel->hide();
  v->addWidget(c.optCopyNot);
  v->addWidget(c.optCopy);
  v->addWidget(c.fraDoel);
  v->addStretch();
  return page;
}

QWidget* stepFive(AudioImportControls& c) {
  auto* page = new QWidget;
  auto* frame = new QGroupBox(QStringLiteral("Importeren"), page);
  auto* grid = new QGridLayout(frame);
  // Six digits for the count of files still to import.
  c.ledAantal = named(new QLCDNumber(6, frame), "ledAantal");
  c.ledAantal->setSegmentStyle(QLCDNumber::Flat);
  c.ledAantal->setMinimumHeight(40);
  c.barAantal = named(new QProgressBar(frame), "barAantal");
  // A 0..0 range shows a busy bar until the window sets the real range on entering step 5.
  c.barAantal->setRange(0, 0);
  c.barAantal->setValue(0);
  c.barAantal->setTextVisible(false);
  c.lblBronBestand = plainLabel(QString(), frame, "lblBronBestand");
  c.lblDoelbestand = plainLabel(QString(), frame, "lblDoelbestand");
  // The minimum width keeps changing file names from resizing the grid.
  for (QLabel* l : {c.lblBronBestand, c.lblDoelbestand}) l->setMinimumWidth(360);
  c.cmdStart = pictureButton(frame, "cmdStart", QStyle::SP_MediaPlay, QStringLiteral("Importeren starten"));
  c.cmdStop = pictureButton(frame, "cmdStop", QStyle::SP_MediaStop, QStringLiteral("Importeren stoppen"));
  grid->addWidget(plainLabel(QStringLiteral("Bestanden te importeren"), frame), 0, 0);
  grid->addWidget(c.ledAantal, 0, 1);
  grid->addWidget(c.barAantal, 1, 0, 1, 3);
  grid->addWidget(plainLabel(QStringLiteral("Copieert  :"), frame), 2, 0);
  grid->addWidget(c.lblBronBestand, 2, 1, 1, 2);
  grid->addWidget(plainLabel(QStringLiteral("Naar :"), frame), 3, 0);
  grid->addWidget(c.lblDoelbestand, 3, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(c.cmdStart);
  buttons->addWidget(c.cmdStop);
  grid->addLayout(buttons, 4, 0, 1, 3);
  // The empty row below takes the spare height and keeps the controls at the top.
  grid->setRowStretch(5, 1);
  (new QVBoxLayout(page))->addWidget(frame);
  return page;
}

}  // namespace

// The steps are added in order, so stepOne is step 1 and stepFive is step 5, which are the numbers
// that the window's stepChange and goToStep use; the wizard fills the whole window through the
// layout set on it.
AudioImportControls buildAudioImportControls(QWidget* window) {
  AudioImportControls c;
  c.wizard = new ImportWizard(window);
  c.wizard->addStep(stepOne(c));
  c.wizard->addStep(stepTwo(c));
  c.wizard->addStep(stepThree(c));
  c.wizard->addStep(stepFour(c));
  c.wizard->addStep(stepFive(c));
  (new QVBoxLayout(window))->addWidget(c.wizard);
  return c;
}
