/*
 * Builds the batch window's whole layout in one call and returns pointers to its controls in a
 * BatchControls. All widgets are parented to the window or its group boxes, so the window owns
 * them and the struct only refers to them. Each template setting is a tick box at the left of a
 * row with its value controls beside it; months, days, parts of the day and usage boxes go into
 * vectors in the order they appear. The gauge keeps its space when hidden, so hiding it does not
 * move the buttons.
 */
#include "batch/BatchLayout.h"

#include "batch/ChoiceCombo.h"
#include "batch/PieGauge.h"
#include "widgets/DriveList.h"
#include "widgets/LookupCombo.h"
#include "widgets/PictureButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Without a caption the box shows no text; labelledBoxes uses that and puts the caption above.
QCheckBox* box(QWidget* parent, const char* name, const QString& caption = QString()) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

QLineEdit* numberBox(QWidget* parent, const char* name) {
  // Starts at "0", right-aligned and 70 wide, as every numeric field of the template.
  auto* e = new QLineEdit(QStringLiteral("0"), parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setAlignment(Qt::AlignRight);
  e->setFixedWidth(70);
  return e;
}

template <class T>
T* named(T* w, const char* name, int width = 150) {
  w->setObjectName(QString::fromLatin1(name));
  w->setMinimumWidth(width);
  return w;
}

// A section's tick box with its caption at the left of a row.
QHBoxLayout* row(QVBoxLayout* frame, QCheckBox* tick, int captionWidth = 330) {
  auto* r = new QHBoxLayout;
  // Every tick gets the same minimum width of 330, so the value controls of the different rows
  // start in one column.
  tick->setMinimumWidth(captionWidth);
  r->addWidget(tick);
  frame->addLayout(r);
  return r;
}

// Bare boxes with their text as a label above each.
void labelledBoxes(QWidget* parent, QHBoxLayout* r, QVector<QCheckBox*>& out, const QStringList& texts,
                   const QStringList& names) {
  // Row 0 holds the labels, row 1 the boxes; zero vertical spacing keeps each label close to its
  // box.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(0);
  for (int i = 0; i < texts.size(); ++i) {
    auto* label = new QLabel(texts[i], parent);
    label->setAlignment(Qt::AlignCenter);
    // names must be at least as long as texts; each index gives the caption and the object name of
    // one box.
    QCheckBox* c = box(parent, names[i].toLatin1().constData());
    // The box has no caption of its own, so the label text is given as its accessible name.
    c->setAccessibleName(texts[i]);
    // Buddy ties the label to its box, so the label's mnemonic moves focus to the box.
    label->setBuddy(c);
    grid->addWidget(label, 0, i, Qt::AlignHCenter);
    grid->addWidget(c, 1, i, Qt::AlignHCenter);
    // The boxes are appended in list order: months from index 0 for JAN to 11 for DEC, days from 0
    // for MA to 6 for ZO.
    out << c;
  }
  r->addLayout(grid);
  r->addStretch();
}

}  // namespace

BatchControls buildBatchControls(QWidget* window) {
  BatchControls c;
  auto* top = new QVBoxLayout(window);

  auto* selectie = new QGroupBox(QStringLiteral("Selectie"), window);
  auto* sel = new QHBoxLayout(selectie);
  c.optAll = new QRadioButton(QStringLiteral("Alle Tracks die in de lijst getoond worden"), selectie);
  c.optAll->setObjectName(QStringLiteral("OptAll"));
  // Selecting all listed tracks is the default choice.
  c.optAll->setChecked(true);
  c.optMark = new QRadioButton(QStringLiteral("Alle gemarkeerde tracks"), selectie);
  c.optMark->setObjectName(QStringLiteral("OptMark"));
  sel->addWidget(c.optAll);
  sel->addWidget(c.optMark);
  sel->addStretch();
  top->addWidget(selectie);

  c.fraTemplate = new QGroupBox(QStringLiteral("Template"), window);
  c.fraTemplate->setObjectName(QStringLiteral("fraTemplate"));
  QWidget* f = c.fraTemplate;
  auto* t = new QVBoxLayout(f);

  c.chkMaand = box(f, "chkMaand", QStringLiteral("Maanden waarin deze track mag gedraaid worden"));
  labelledBoxes(f, row(t, c.chkMaand), c.months,
                {"JAN", "FEB", "MAA", "APR", "MEI", "JUN", "JUL", "AUG", "SEP", "OKT", "NOV", "DEC"},
                {"chkJAN", "chkFEB", "chkMAA", "chkAPR", "chkMEI", "chkJUN", "chkJUL", "chkAUG", "chkSEP", "chkOKT",
                 "chkNOV", "chkDEC"});
  c.chkWeek = box(f, "chkWeek", QStringLiteral("Dagen waarop deze track mag gedraaid worden"));
  labelledBoxes(f, row(t, c.chkWeek), c.days, {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"},
                {"chkMA", "chkDI", "chkWO", "chkDO", "chkVR", "chkZA", "chkZO"});

  c.chkDag = box(f, "chkDag", QStringLiteral("Tijdstippen v/d dag waarop de track mag gedraaid worden"));
  QHBoxLayout* dag = row(t, c.chkDag);
  for (const auto& [name, caption] : {std::pair{"chkVM", "Voormiddag"}, std::pair{"chkNM", "Namiddag"},
                                      std::pair{"chkAV", "Avond"}, std::pair{"chkNA", "Nacht"}}) {
    // parts is filled in the order VM, NM, AV, NA, index 0 to 3.
    c.parts << box(f, name, QString::fromLatin1(caption));
    dag->addWidget(c.parts.last());
  }
  dag->addStretch();

  c.chkUren = box(f, "chkUren", QStringLiteral("Minimum aantal uren tussen twee tracks"));
  QHBoxLayout* uren = row(t, c.chkUren);
  c.txtUren = numberBox(f, "txtUren");
  uren->addWidget(c.txtUren);
  uren->addSpacing(24);
  c.chkJaar = box(f, "chkJaar", QStringLiteral("Jaartal"));
  c.txtJaar = numberBox(f, "txtJaar");
  uren->addWidget(c.chkJaar);
  uren->addWidget(c.txtJaar);
  uren->addStretch();

  c.chkToepas = box(f, "chkToepas", QStringLiteral("Toepassingsgebied van de tracks"));
  QHBoxLayout* toepas = row(t, c.chkToepas);
  for (const auto& [name, caption] : {std::pair{"chkNonstop", "Nonstop "}, std::pair{"chkLive", "Live "},
                                      std::pair{"chkOpener", "Opener"}, std::pair{"chkPromo", "Promovolger"}}) {
    // usage is filled in the order Nonstop, Live, Opener, Promo, index 0 to 3.
    c.usage << box(f, name, QString::fromLatin1(caption));
    toepas->addWidget(c.usage.last());
  }
  toepas->addStretch();

  c.chkDrive = box(f, "chkDrive", QStringLiteral("Wijzigen van schijfstation van geluidsbestanden naar"));
  QHBoxLayout* drive = row(t, c.chkDrive);
  c.drive1 = named(new DriveList(f), "Drive1", 220);
  drive->addWidget(c.drive1);
  drive->addStretch();

  // Each pair is a tick followed by its value with 16 pixels after it, so a row of three pairs
  // reads tick, value, gap three times.
  auto valueRow = [&](std::initializer_list<std::pair<QCheckBox*, QWidget*>> cells) {
    auto* r = new QHBoxLayout;
    for (const auto& [tick, value] : cells) {
      r->addWidget(tick);
      r->addWidget(value);
      r->addSpacing(16);
    }
    r->addStretch();
    t->addLayout(r);
  };
  c.chkTaal = box(f, "chkTaal", QStringLiteral("Taal"));
  c.cobTaal = named(new LookupCombo(true, f), "cobTaal");
  c.chkTempo = box(f, "chkTempo", QStringLiteral("Tempo"));
  c.cobTempo = named(new LookupCombo(true, f), "cobTempo");
  c.chkGenre = box(f, "chkGenre", QStringLiteral("Genre"));
  c.cobGenre = named(new LookupCombo(true, f), "cobGenre");
  valueRow({{c.chkTaal, c.cobTaal}, {c.chkTempo, c.cobTempo}, {c.chkGenre, c.cobGenre}});

  c.chkStem = box(f, "chkStem", QStringLiteral("Stem"));
  c.cobStem = named(new LookupCombo(true, f), "cobStem");
  c.chkMood = box(f, "chkMood", QStringLiteral("Stemming"));
  c.cobMood = named(new ChoiceCombo(f), "cobMood");
  c.chkScore = box(f, "chkScore", QStringLiteral("Score"));
  c.cobScore = named(new ChoiceCombo(f), "cobScore", 70);
  valueRow({{c.chkStem, c.cobStem}, {c.chkMood, c.cobMood}, {c.chkScore, c.cobScore}});

  c.chkIntro = box(f, "chkIntro", QStringLiteral("Intro"));
  c.txtIntro = numberBox(f, "txtIntro");
  c.chkCue = box(f, "chkCue", QStringLiteral("Cue"));
  c.txtCue = numberBox(f, "txtCue");
  c.chkOuttro = box(f, "chkOuttro", QStringLiteral("Outtro"));
  c.txtOuttro = numberBox(f, "txtOuttro");
  c.chkMix = box(f, "chkMix", QStringLiteral("Mix"));
  c.txtMix = numberBox(f, "txtMix");
  valueRow({{c.chkIntro, c.txtIntro}, {c.chkCue, c.txtCue}, {c.chkOuttro, c.txtOuttro}, {c.chkMix, c.txtMix}});

  c.chkFades = box(f, "chkFades", QStringLiteral("Fade-out tijd"));
  c.cobFades = named(new LookupCombo(true, f), "cobFades", 200);
  c.chkCat = box(f, "chkCat", QStringLiteral("Track-categorie"));
  c.cobType = named(new ChoiceCombo(f), "cobType");
  valueRow({{c.chkFades, c.cobFades}, {c.chkCat, c.cobType}});
  top->addWidget(c.fraTemplate);

  auto* deleten = new QGroupBox(QStringLiteral("Tracks Deleten"), window);
  auto* del = new QVBoxLayout(deleten);
  // The delete boxes stand in their own frame, outside the template frame.
  c.chkDeleteTracks = box(deleten, "chkDeleteTracks",
                          QStringLiteral("Verwijder de geslecteerde tracks (OPGELET ! Geen UNDO - Mogelijkheid)"));
  c.chkDeleteFiles = box(deleten, "chkDeleteFiles", QStringLiteral("Wis bestanden eveneens"));
  del->addWidget(c.chkDeleteTracks);
  del->addWidget(c.chkDeleteFiles);
  top->addWidget(deleten);

  auto* bottom = new QHBoxLayout;
  c.barAantal = new PieGauge(window);
  c.barAantal->setObjectName(QStringLiteral("barAantal"));
  c.barAantal->setFixedSize(48, 48);
  QSizePolicy keepPlace = c.barAantal->sizePolicy();
  // Without this, hiding the gauge would let the stretch take its space.
  keepPlace.setRetainSizeWhenHidden(true);  // the window keeps its layout when the gauge goes
  c.barAantal->setSizePolicy(keepPlace);
  bottom->addWidget(c.barAantal);
  bottom->addStretch();
  // Start and stop sit at the right of the bottom row, after the stretch.
  c.cdmStart = pictureButton(window, "cdmStart", QStyle::SP_MediaPlay, QStringLiteral("Start globale verwerking"));
  c.cmdStop = pictureButton(window, "cmdStop", QStyle::SP_DialogCloseButton, QStringLiteral("Verlaat dit scherm"));
  bottom->addWidget(c.cdmStart);
  bottom->addWidget(c.cmdStop);
  top->addLayout(bottom);
  return c;
}
