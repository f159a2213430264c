/*
 * Builds every control of the track editor inside the given window and hands back pointers to them
 * in one EditorControls value. buildEditorLayout creates the tab widget, lets one builder per tab
 * fill both its page and the matching members of that shared struct, then adds the navigation bar
 * and the print, save and close buttons. Small helpers give each widget its objectName and common
 * settings, so other code can find a control by name. Every widget is created with a parent and
 * every layout is set on a widget or added to one, so the window owns all of it; the returned
 * struct holds only pointers.
 */
#include "editor/EditorLayout.h"

#include "widgets/Icons.h"
#include "widgets/LookupCombo.h"
#include "widgets/NavigationBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Green-on-black look shared by the time displays, the colon between them, the cue-point spin
// boxes and the BPM display.
const char* const kLedStyle =
    "background-color: black; color: #40ff40; font-family: monospace; font-weight: bold;";

// Sets the objectName and returns the same pointer with its own type, so creating, naming and
// storing a widget fit in one expression.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QLineEdit* lineEdit(const char* name, QWidget* parent) { return named(new QLineEdit(parent), name); }

QPushButton* button(const char* name, const QString& caption, QWidget* parent, const QString& tip = {}) {
  auto* b = named(new QPushButton(caption, parent), name);
  if (!tip.isEmpty()) b->setToolTip(tip);
  // With auto-default off, the button does not become the default one that Enter presses while it
  // has the focus in a dialog.
  b->setAutoDefault(false);
  return b;
}

QPushButton* plusButton(const char* name, QWidget* parent, const QString& tip) {
  // A 24 px wide "+" button that sits beside a list, with a tooltip about adding or removing that
  // list's entries.
  auto* b = button(name, QStringLiteral("+"), parent, tip);
  b->setFixedWidth(24);
  return b;
}

// Takes its icon from the parent's style, so parent must not be null.
QToolButton* toolButton(const char* name, QStyle::StandardPixmap icon, const QString& tip, QWidget* parent) {
  auto* b = named(new QToolButton(parent), name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(tip);
  b->setAutoRaise(false);
  return b;
}

QComboBox* fixedList(const char* name, bool editable, QWidget* parent) {
  auto* c = named(new QComboBox(parent), name);
  c->setEditable(editable);
  // NoInsert keeps text typed into an editable list from being added to it as a new item.
  c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

LookupCombo* lookup(const char* name, bool editable, QWidget* parent) {
  return named(new LookupCombo(editable, parent), name);
}

// A list with its "+" button beside it.
QWidget* withButton(QWidget* field, QPushButton* plus) {
  // The box takes the field's current parent; only after that are field and button moved into it,
  // so the caller adds the box, not the field, to its layout.
  auto* box = new QWidget(field->parentWidget());
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  field->setParent(box);
  plus->setParent(box);
  // Stretch 1 gives the list all extra width; the button keeps its fixed width.
  h->addWidget(field, 1);
  h->addWidget(plus);
  return box;
}

// digits sets how many places the LCD shows: 3 for minutes, 2 for seconds and 3 for milliseconds
// in the file group.
QLCDNumber* ledPanel(const char* name, int digits, QWidget* parent) {
  auto* l = named(new QLCDNumber(digits, parent), name);
  l->setSegmentStyle(QLCDNumber::Flat);
  l->setFrameShape(QFrame::NoFrame);
  l->setStyleSheet(QString::fromLatin1(kLedStyle));
  l->display(0);
  return l;
}

QProgressBar* levelMeter(const char* name, QWidget* parent) {
  auto* p = named(new QProgressBar(parent), name);
  p->setOrientation(Qt::Vertical);
  // A level from 0 to 100, drawn as a thin vertical bar without text.
  p->setRange(0, 100);
  p->setValue(0);
  p->setTextVisible(false);
  p->setFixedWidth(8);
  return p;
}

// The small buttons of the cue-point frames take the width their frame gives them.
QPushButton* compact(QPushButton* b) {
  QFont f = b->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  b->setFont(f);
  // The Ignored horizontal policy lets the layout make the button narrower than its caption asks,
  // down to 36 px; the font is cut to 85% to suit that narrow width.
  b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  b->setMinimumWidth(36);
  return b;
}

CuePointControls cuePoint(QGridLayout* grid, int row, int col, const char* caption, const char* led,
                          const char* bepaal, const char* test, const char* reset, QWidget* parent) {
  // Each cue point is a titled frame at the given cell of the shared grid, holding the spin box
  // over the full width, BEPAAL below it and TEST and RESET side by side at the bottom.
  auto* frame = new QGroupBox(QString::fromLatin1(caption), parent);
  // The frame name replaces the first three letters of the spin box name with fra, e.g. ledIntro
  // gives fraIntro.
  frame->setObjectName(QStringLiteral("fra") + QString::fromLatin1(led).mid(3));
  auto* g = new QGridLayout(frame);
  g->setContentsMargins(4, 2, 4, 4);
  g->setSpacing(2);
  CuePointControls c;
  c.led = named(new QSpinBox(frame), led);
  // 0 to 999999 milliseconds, the same bound as track::kMaxCuePoint; the arrows move in 10 ms
  // steps.
  c.led->setRange(0, 999999);
  c.led->setSingleStep(10);
  c.led->setValue(0);
  c.led->setAlignment(Qt::AlignRight);
  c.led->setStyleSheet(QString::fromLatin1(kLedStyle));
  c.bepaal = compact(button(bepaal, QStringLiteral("BEPAAL"), frame));
  c.test = compact(button(test, QStringLiteral("TEST"), frame));
  c.reset = compact(button(reset, QStringLiteral("RESET"), frame));
  g->addWidget(c.led, 0, 0, 1, 2);
  g->addWidget(c.bepaal, 1, 0, 1, 2);
  g->addWidget(c.test, 2, 0);
  g->addWidget(c.reset, 2, 1);
  grid->addWidget(frame, row, col);
  return c;
}

// The two copy buttons stand narrow between the frames they join.
void narrowCopyButton(QPushButton* b) {
  QFont f = b->font();
  // A 6 pt font and a fixed 40 px width keep the arrow caption inside the narrow column between
  // two frames.
  f.setPointSize(6);
  b->setFont(f);
  b->setFixedWidth(40);
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

void buildGeneralGroup(EditorControls& c, QGroupBox* group) {
  auto* f = new QGridLayout(group);
  f->setVerticalSpacing(3);
  int row = 0;
  // Each call puts a label in column 0 and its field in column 1 of the next row; row is captured
  // by reference, so the comment row below starts where the last add left off.
  auto add = [&](const QString& caption, QWidget* field) {
    f->addWidget(label(caption, group), row, 0);
    f->addWidget(field, row, 1);
    ++row;
  };
  c.txtTrackID = lineEdit("txtTrackID", group);
  add(QStringLiteral("Track-ID"), c.txtTrackID);
  c.cobType = fixedList("cobType", false, group);
  add(QStringLiteral("Track-Categorie"), c.cobType);
  const QString performerTip = QStringLiteral("Uitvoerders bijvoegen en/of verwijderen");
  c.dbcUitvoerders = lookup("dbcUitvoerders", true, group);
  c.cmdUitv = plusButton("cmdUitv", group, performerTip);
  add(QStringLiteral("Uitvoerder(s) 1"), withButton(c.dbcUitvoerders, c.cmdUitv));
  c.cobArtiest2 = lookup("cobArtiest2", true, group);
  c.cmdUitv2 = plusButton("cmdUitv2", group, performerTip);
  add(QStringLiteral("Uitvoerder(s) 2"), withButton(c.cobArtiest2, c.cmdUitv2));
  c.txtTitel = lineEdit("txtTitel", group);
  add(QStringLiteral("Titel"), c.txtTitel);
  c.txtJaar = lineEdit("txtJaar", group);
  c.txtJaar->setMaximumWidth(70);
  add(QStringLiteral("Jaartal"), c.txtJaar);
  c.cobStemming = fixedList("cobStemming", false, group);
  add(QStringLiteral("Stemming"), c.cobStemming);
  c.cobScore = fixedList("cobScore", true, group);
  c.cobScore->setMaximumWidth(70);
  add(QStringLiteral("Score"), c.cobScore);
  c.cobTaal = lookup("cobTaal", true, group);
  c.cmdTaal = plusButton("cmdTaal", group, QStringLiteral("Talen bijvoegen en/of verwijderen"));
  add(QStringLiteral("Taal"), withButton(c.cobTaal, c.cmdTaal));
  c.cobGenre = lookup("cobGenre", true, group);
  c.cmdGenre = plusButton("cmdGenre", group, QStringLiteral("Genres bijvoegen en/of verwijderen"));
  add(QStringLiteral("Genre"), withButton(c.cobGenre, c.cmdGenre));
  c.cobTempo = lookup("cobTempo", true, group);
  c.cmdTempo = plusButton("cmdTempo", group, QStringLiteral("Tempo's bijvoegen en/of verwijderen"));
  add(QStringLiteral("Tempo"), withButton(c.cobTempo, c.cmdTempo));
  c.cobStem = lookup("cobStem", false, group);
  c.cmdStem = plusButton("cmdStem", group, QStringLiteral("Stemmen bijvoegen en/of verwijderen"));
  add(QStringLiteral("Stem"), withButton(c.cobStem, c.cmdStem));
  // A hidden label with text 0, never placed in the grid.
  c.lblStemVar = named(new QLabel(QStringLiteral("0"), group), "lblStemVar");
  c.lblStemVar->setVisible(false);
  c.txtComment = named(new QPlainTextEdit(group), "txtComment");
  c.txtComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves the focus on instead of being typed into the comment.
  c.txtComment->setTabChangesFocus(true);
  f->addWidget(label(QStringLiteral("Commentaar"), group), row, 0, Qt::AlignTop);
  f->addWidget(c.txtComment, row, 1);
  // The comment row takes all spare height of the group.
  f->setRowStretch(row, 1);
}

void buildFileGroup(EditorControls& c, QGroupBox* group) {
  auto* v = new QVBoxLayout(group);
  v->setSpacing(4);

  auto* pathRow = new QHBoxLayout;
  c.txtPath = lineEdit("txtPath", group);
  c.cmdFile = button("cmdFile", QStringLiteral("..."), group);
  c.cmdFile->setFixedWidth(28);
  pathRow->addWidget(label(QStringLiteral("Bestand"), group));
  pathRow->addWidget(c.txtPath, 1);
  pathRow->addWidget(c.cmdFile);
  v->addLayout(pathRow);

  auto* lengthRow = new QHBoxLayout;
  c.txtMin = lineEdit("txtMin", group);
  c.txtSec = lineEdit("txtSec", group);
  c.txtMin->setMaximumWidth(40);
  c.txtSec->setMaximumWidth(40);
  lengthRow->addWidget(label(QStringLiteral("Lengte"), group));
  lengthRow->addWidget(c.txtMin);
  lengthRow->addWidget(label(QStringLiteral("Min"), group));
  lengthRow->addWidget(c.txtSec);
  lengthRow->addWidget(label(QStringLiteral("Sec"), group));
  lengthRow->addStretch(1);
  v->addLayout(lengthRow);

  // Transport buttons, the black display panel and the slider under it.
  auto* playerRow = new QHBoxLayout;
  // Tool buttons with the style's media icons; the tooltips say they stop, play and jump 10 or 30
  // seconds back or forward.
  c.cmdStop = toolButton("cmdStop", QStyle::SP_MediaStop, QStringLiteral("stop weergave"), group);
  c.cmdStart = toolButton("cmdStart", QStyle::SP_MediaPlay, QStringLiteral("start weergave"), group);
  c.cmdRREW = toolButton("cmdRREW", QStyle::SP_MediaSkipBackward, QStringLiteral("30 seconden achteruit"), group);
  c.cmdREW = toolButton("cmdREW", QStyle::SP_MediaSeekBackward, QStringLiteral("10 seconden achteruit"), group);
  c.cmdFFW = toolButton("cmdFFW", QStyle::SP_MediaSeekForward, QStringLiteral("10 seconden vooruit"), group);
  c.cmdFFFW = toolButton("cmdFFFW", QStyle::SP_MediaSkipForward, QStringLiteral("30 seconden vooruit"), group);
  for (QToolButton* b : {c.cmdStop, c.cmdStart, c.cmdRREW, c.cmdREW, c.cmdFFW, c.cmdFFFW}) playerRow->addWidget(b);

  auto* panelAndSlider = new QVBoxLayout;
  auto* panel = named(new QFrame(group), "MMPanelX");
  // The selector limits the black background to the panel frame itself, not to the widgets inside
  // it.
  panel->setStyleSheet(QStringLiteral("QFrame#MMPanelX { background-color: black; }"));
  auto* p = new QHBoxLayout(panel);
  p->setContentsMargins(4, 2, 4, 2);
  p->setSpacing(2);
  c.level1 = levelMeter("MMLevelX1", panel);
  c.level2 = levelMeter("MMLevelX2", panel);
  c.ledMin = ledPanel("ledMin", 3, panel);
  c.ledSec = ledPanel("ledSec", 2, panel);
  c.ledMilli = ledPanel("ledMilli", 3, panel);
  c.ledMilli->setMaximumWidth(40);
  auto* colon = new QLabel(QStringLiteral(":"), panel);
  colon->setStyleSheet(QString::fromLatin1(kLedStyle));
  p->addWidget(c.level1);
  // Stretch factors 3, 2 and 2 share the width between minutes, seconds and milliseconds.
  p->addWidget(c.ledMin, 3);
  p->addWidget(colon);
  p->addWidget(c.ledSec, 2);
  // Milliseconds are aligned to the bottom of the panel and capped at 40 px wide.
  p->addWidget(c.ledMilli, 2, Qt::AlignBottom);
  p->addWidget(c.level2);
  panel->setFixedHeight(44);
  c.sliPlay = named(new QSlider(Qt::Horizontal, group), "sliPlay");
  // A range of 0 to 0 gives the slider no travel yet.
  c.sliPlay->setRange(0, 0);
  panelAndSlider->addWidget(panel);
  panelAndSlider->addWidget(c.sliPlay);
  playerRow->addLayout(panelAndSlider, 1);
  v->addLayout(playerRow);

  // Cue points in two rows: Intro >>> Cue Outtro <<< Mix; AutoStart, Start and Stop Refrein, BPM.
  auto* cues = new QGridLayout;
  cues->setSpacing(3);
  // Row 0 holds Intro, Cue, Outtro and Mix in columns 0, 2, 3 and 5, with the two copy buttons in
  // columns 1 and 4; row 1 uses columns 0, 2, 3 and 5 and leaves 1 and 4 empty.
  c.intro = cuePoint(cues, 0, 0, "Intro", "ledIntro", "cmdStartIntro", "cmdTestIntro", "cmdResetIntro", group);
  c.cmdIntro2Cue = button("cmdIntro2Cue", QStringLiteral(">>>>>>"), group, QStringLiteral("Cue gelijkmaken aan intro"));
  narrowCopyButton(c.cmdIntro2Cue);
  cues->addWidget(c.cmdIntro2Cue, 0, 1);
  c.cue = cuePoint(cues, 0, 2, "Cue", "ledCue", "cmdStartCue", "cmdTestCue", "cmdResetCue", group);
  c.outtro = cuePoint(cues, 0, 3, "Outtro", "ledOuttro", "cmdStartOuttro", "cmdTestOuttro", "cmdResetOuttro", group);
  c.cmdOuttro2Mix = button("cmdOuttro2Mix", QStringLiteral("<<<<<<"), group, QStringLiteral("Outtro gelijkmaken aan mix"));
  narrowCopyButton(c.cmdOuttro2Mix);
  cues->addWidget(c.cmdOuttro2Mix, 0, 4);
  c.mix = cuePoint(cues, 0, 5, "Mix", "ledMix", "cmdStartMix", "cmdTestMix", "cmdResetMix", group);
  c.autoStart = cuePoint(cues, 1, 0, "AutoStart", "ledAutoStart", "cmdStartAutoStart", "cmdTestAutoStart",
                         "cmdResetAutoStart", group);
  c.startRef = cuePoint(cues, 1, 2, "Start Refrein", "ledStartRef", "cmdStartStartRef", "cmdTestStartRef",
                        "cmdResetStartRef", group);
  c.stopRef = cuePoint(cues, 1, 3, "Stop Refrein", "ledStopRef", "cmdStartStopRef", "cmdTestStopRef",
                       "cmdResetStopref", group);

  auto* bpm = named(new QGroupBox(QStringLiteral("BPM"), group), "fraBPM");
  auto* b = new QGridLayout(bpm);
  b->setContentsMargins(4, 2, 4, 4);
  b->setSpacing(2);
  // Read-only, so the value comes from the tap and typed-value actions rather than direct typing;
  // BpmPanel lifts the seven-place limit set here.
  c.ledBPM = lineEdit("ledBPM", bpm);
  c.ledBPM->setReadOnly(true);
  c.ledBPM->setAlignment(Qt::AlignCenter);
  c.ledBPM->setMaxLength(7);
  c.ledBPM->setText(QStringLiteral("0"));
  c.ledBPM->setStyleSheet(QString::fromLatin1(kLedStyle));
  c.cmdCountBPM = compact(button("cmdCountBPM", QStringLiteral("TEL"), bpm));
  c.cmdResetBPM = compact(button("cmdResetBPM", QStringLiteral("RESET"), bpm));
  b->addWidget(c.ledBPM, 0, 0, 1, 2);
  // Each button spans rows 1 and 2 of the BPM box, so the two stand side by side under the
  // display.
  b->addWidget(c.cmdCountBPM, 1, 0, 2, 1);
  b->addWidget(c.cmdResetBPM, 1, 1, 2, 1);
  cues->addWidget(bpm, 1, 5);
  // Only the frame columns stretch, so the copy-button columns stay at their 40 px.
  for (int col : {0, 2, 3, 5}) cues->setColumnStretch(col, 1);
  v->addLayout(cues);
  v->addStretch(1);
}

// The general page puts the Algemeen group on the left and the file group on the right.
QWidget* buildGeneralTab(EditorControls& c, QWidget* tabs) {
  auto* page = new QWidget(tabs);
  auto* h = new QHBoxLayout(page);
  auto* general = named(new QGroupBox(QStringLiteral("Algemeen"), page), "fraAlgemeen");
  // The doubled ampersand shows a single & in the title instead of marking a shortcut letter.
  auto* file = named(new QGroupBox(QStringLiteral("Bestand && Tijden"), page), "fraBestand");
  buildGeneralGroup(c, general);
  buildFileGroup(c, file);
  // Extra width is split 4 to 6 between the two groups.
  h->addWidget(general, 4);
  h->addWidget(file, 6);
  return page;
}

QWidget* buildAutomationTab(EditorControls& c, QWidget* tabs) {
  auto* page = new QWidget(tabs);
  auto* v = new QVBoxLayout(page);
  // The planning group has no title; its grid is twelve columns wide, one per month.
  auto* plan = named(new QGroupBox(page), "fraPlanning");
  auto* g = new QGridLayout(plan);

  g->addWidget(label(QStringLiteral("Maanden waarin deze track mag gedraaid worden"), plan), 0, 0, 1, 12);
  static const char* const months[] = {"JAN", "FEB", "MAA", "APR", "MEI", "JUN",
                                       "JUL", "AUG", "SEP", "OKT", "NOV", "DEC"};
  // Twelve boxes chkM1 to chkM12, checked by default, each under its month abbreviation in rows 1
  // and 2; the vector keeps them January first.
  for (int m = 0; m < 12; ++m) {
    auto* box = new QCheckBox(plan);
    box->setObjectName(QStringLiteral("chkM%1").arg(m + 1));
    box->setChecked(true);
    g->addWidget(label(QString::fromLatin1(months[m]), plan), 1, m, Qt::AlignHCenter);
    g->addWidget(box, 2, m, Qt::AlignHCenter);
    c.chkMonths << box;
  }
  g->addWidget(label(QStringLiteral("Dagen waarop deze track mag gedraaid worden"), plan), 3, 0, 1, 12);
  static const char* const days[] = {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"};
  for (int d = 0; d < 7; ++d) {
    auto* box = new QCheckBox(plan);
    // Names come from the abbreviation, e.g. chkMA; the vector keeps Monday first.
    box->setObjectName(QStringLiteral("chk") + QString::fromLatin1(days[d]));
    box->setChecked(true);
    g->addWidget(label(QString::fromLatin1(days[d]), plan), 4, d, Qt::AlignHCenter);
    g->addWidget(box, 5, d, Qt::AlignHCenter);
    c.chkDays << box;
  }
  g->addWidget(label(QStringLiteral("Tijdstippen v/d dag waarop de track mag gedraaid worden"), plan), 6, 0, 1, 12);
  const std::pair<const char*, const char*> parts[] = {
      {"chkVM", "Voormiddag"}, {"chkNM", "Namiddag"}, {"chkAV", "Avond"}, {"chkNA", "Nacht"}};
  int col = 0;
  for (const auto& [name, caption] : parts) {
    auto* box = named(new QCheckBox(QString::fromLatin1(caption), plan), name);
    box->setChecked(true);
    // Each part spans three columns, at 0, 3, 6 and 9, so the four fill the twelve month columns.
    g->addWidget(box, 7, col, 1, 3);
    col += 3;
    c.chkDayParts << box;
  }
  auto* hours = new QHBoxLayout;
  c.txtUren = lineEdit("txtUren", plan);
  // A default of 72 in a plain text field; nothing here limits it to a number.
  c.txtUren->setText(QStringLiteral("72"));
  c.txtUren->setMaximumWidth(60);
  hours->addWidget(label(QStringLiteral("Minimum aantal uren tussen twee tracks"), plan));
  hours->addWidget(c.txtUren);
  hours->addStretch(1);
  g->addLayout(hours, 8, 0, 1, 12);

  // Unlike the month, day and part boxes, these four start unchecked, two per row across the two
  // halves of the grid.
  c.chkAuto = named(new QCheckBox(QStringLiteral("Gebruiken in automatisatie "), plan), "chkAuto");
  c.chkLive = named(new QCheckBox(QStringLiteral("Gebruiken in Live-modus"), plan), "chkLive");
  c.chkOpener = named(new QCheckBox(QStringLiteral("Gebruiken als opener"), plan), "chkOpener");
  c.chkPromoVolg = named(new QCheckBox(QStringLiteral("Gebruiken als promo-volger"), plan), "chkPromoVolg");
  g->addWidget(c.chkAuto, 9, 0, 1, 6);
  g->addWidget(c.chkLive, 9, 6, 1, 6);
  g->addWidget(c.chkOpener, 10, 0, 1, 6);
  g->addWidget(c.chkPromoVolg, 10, 6, 1, 6);

  auto* fadeRow = new QHBoxLayout;
  // The fade list is not editable, unlike most other lookup lists of the editor.
  c.cobFade = lookup("cobFade", false, plan);
  c.cmdFades = plusButton("cmdFades", plan, QStringLiteral("Fade-types bijvoegen en/of verwijderen"));
  fadeRow->addWidget(label(QStringLiteral("FadeOut Type"), plan));
  fadeRow->addWidget(withButton(c.cobFade, c.cmdFades), 1);
  fadeRow->addStretch(1);
  g->addLayout(fadeRow, 11, 0, 1, 12);
  v->addWidget(plan);

  auto* web = named(new QGroupBox(QStringLiteral("WEB/RDS"), page), "fraWebRds");
  auto* w = new QGridLayout(web);
  // Both alternative texts and the request limit are plain text fields; the limit starts at 0.
  c.txtRDSTekst = lineEdit("txtRDSTekst", web);
  c.txtWEBtekst = lineEdit("txtWEBtekst", web);
  c.chkWebRequest = named(new QCheckBox(QStringLiteral("Track is aanvraagbaar via Website"), web), "chkWebRequest");
  c.txtRequestTime = lineEdit("txtRequestTime", web);
  c.txtRequestTime->setText(QStringLiteral("0"));
  c.txtRequestTime->setMaximumWidth(60);
  w->addWidget(label(QStringLiteral("Alternatieve RDS-tekst"), web), 0, 0);
  w->addWidget(c.txtRDSTekst, 0, 1);
  w->addWidget(label(QStringLiteral("Alternatieve WEB-tekst"), web), 1, 0);
  w->addWidget(c.txtWEBtekst, 1, 1);
  w->addWidget(c.chkWebRequest, 2, 0, 1, 2);
  w->addWidget(label(QStringLiteral("Maximaal aantal aanvragen per 24 uur"), web), 3, 0);
  w->addWidget(c.txtRequestTime, 3, 1, Qt::AlignLeft);
  v->addWidget(web);
  v->addStretch(1);
  return page;
}

QWidget* buildStatisticsTab(EditorControls& c, QWidget* tabs) {
  auto* page = new QWidget(tabs);
  auto* v = new QVBoxLayout(page);
  auto* g = new QGridLayout;
  c.txtImport = lineEdit("txtImport", page);
  // The import date is both disabled and read-only; the play count and last-played date are only
  // read-only, so their text can still be selected and copied.
  c.txtImport->setEnabled(false);
  c.txtImport->setReadOnly(true);
  c.txtAantal = lineEdit("txtAantal", page);
  c.txtAantal->setReadOnly(true);
  c.txtLaatst = lineEdit("txtLaatst", page);
  c.txtLaatst->setReadOnly(true);
  g->addWidget(label(QStringLiteral("Importdatum"), page), 0, 0);
  g->addWidget(c.txtImport, 0, 1);
  g->addWidget(label(QStringLiteral("Aantal keer gedraaid"), page), 1, 0);
  g->addWidget(c.txtAantal, 1, 1);
  g->addWidget(label(QStringLiteral("Laatst gedraaid"), page), 2, 0);
  g->addWidget(c.txtLaatst, 2, 1);
  // The empty third column takes the extra width so the fields keep their natural size.
  g->setColumnStretch(2, 1);
  v->addLayout(g);
  c.dbgMaster = named(new QTableView(page), "dbgMaster");
  // A display-only grid: no editing, whole-row selection and 20 px rows.
  c.dbgMaster->setEditTriggers(QAbstractItemView::NoEditTriggers);
  c.dbgMaster->setSelectionBehavior(QAbstractItemView::SelectRows);
  c.dbgMaster->verticalHeader()->setDefaultSectionSize(20);
  v->addWidget(c.dbgMaster, 1);
  return page;
}

QWidget* buildRightsTab(EditorControls& c, QWidget* tabs) {
  auto* page = new QWidget(tabs);
  auto* v = new QVBoxLayout(page);
  auto* group = named(new QGroupBox(QStringLiteral("SABAM/BUMA"), page), "fraSabamBuma");
  auto* g = new QGridLayout(group);
  g->setVerticalSpacing(3);
  int row = 0;
  // Like the general group's helper, but an optional Overnemen button goes in column 2 of the same
  // row.
  auto add = [&](const QString& caption, QWidget* field, QPushButton* copy = nullptr) {
    g->addWidget(label(caption, group), row, 0);
    g->addWidget(field, row, 1);
    if (copy) g->addWidget(copy, row, 2);
    ++row;
  };
  const QString take = QStringLiteral("Overnemen");
  c.txtTitelBuma = lineEdit("txtTitelBuma", group);
  c.cmdTitelOvernemen = button("cmdTitelOvernemen", take, group);
  add(QStringLiteral("Titel"), c.txtTitelBuma, c.cmdTitelOvernemen);
  c.txtUitvoeringBuma = lineEdit("txtUitvoeringBuma", group);
  add(QStringLiteral("Uitvoering"), c.txtUitvoeringBuma);
  c.txtDeelBuma = lineEdit("txtDeelBuma", group);
  add(QStringLiteral("Deel"), c.txtDeelBuma);
  c.txtISRCbuma = lineEdit("txtISRCbuma", group);
  add(QStringLiteral("ISRC-Code"), c.txtISRCbuma);
  c.txtArtiest1Buma = lineEdit("txtArtiest1Buma", group);
  c.cmdArtiest1Overnemen = button("cmdArtiest1Overnemen", take, group);
  add(QStringLiteral("Artiest (1)"), c.txtArtiest1Buma, c.cmdArtiest1Overnemen);
  c.txtArtiest2Buma = lineEdit("txtArtiest2Buma", group);
  c.cmdArtiest2Overnemen = button("cmdArtiest2Overnemen", take, group);
  add(QStringLiteral("Artiest (2)"), c.txtArtiest2Buma, c.cmdArtiest2Overnemen);
  c.txtComp = lineEdit("txtComp", group);
  add(QStringLiteral("Componist (1)"), c.txtComp);
  c.txtComp2Buma = lineEdit("txtComp2Buma", group);
  add(QStringLiteral("Componist (2)"), c.txtComp2Buma);
  c.txtArrangeurBuma = lineEdit("txtArrangeurBuma", group);
  add(QStringLiteral("Arrangeur"), c.txtArrangeurBuma);
  c.txtDirigentBuma = lineEdit("txtDirigentBuma", group);
  add(QStringLiteral("Dirigent"), c.txtDirigentBuma);
  c.txtOrkestBuma = lineEdit("txtOrkestBuma", group);
  add(QStringLiteral("Orkest"), c.txtOrkestBuma);
  // Editable with NoInsert, so a letter can be typed without joining the list; Hoedanigheid below
  // is a fixed choice.
  c.cobCatMuziekBuma = fixedList("cobCatMuziekBuma", true, group);
  c.cobCatMuziekBuma->setMaximumWidth(70);
  add(QStringLiteral("Categorie Muziek"), c.cobCatMuziekBuma);
  c.txtLabel = lineEdit("txtLabel", group);
  add(QStringLiteral("Label"), c.txtLabel);
  c.txtCatNr = lineEdit("txtCatNr", group);
  add(QStringLiteral("Catalogusnummer"), c.txtCatNr);
  c.txtTitelGeluidsdragerBuma = lineEdit("txtTitelGeluidsdragerBuma", group);
  add(QStringLiteral("Titel Geluidsdrager"), c.txtTitelGeluidsdragerBuma);
  c.txtTrackNr = lineEdit("txtTrackNr", group);
  add(QStringLiteral("Tracknummer"), c.txtTrackNr);
  c.cobHoed = fixedList("cobHoed", false, group);
  c.cobHoed->setMaximumWidth(200);
  add(QStringLiteral("Hoedanigheid"), c.cobHoed);
  v->addWidget(group);
  v->addStretch(1);
  return page;
}

QWidget* buildNavigationBar(EditorControls& c, QWidget* window) {
  // The bar hands out its four move buttons, which are stored in the struct next to the bar
  // itself.
  auto* bar = named(new NavigationBar(QStringLiteral("track"), window), "sdbTracks");
  c.sdbTracks = bar;
  c.sdbFirst = bar->button(NavigationBar::Move::First);
  c.sdbPrevious = bar->button(NavigationBar::Move::Previous);
  c.sdbNext = bar->button(NavigationBar::Move::Next);
  c.sdbLast = bar->button(NavigationBar::Move::Last);
  return bar;
}

QToolButton* pictureButton(const char* name, const QIcon& icon, const QString& tip, QWidget* parent) {
  auto* b = named(new QToolButton(parent), name);
  b->setIcon(icon);
  b->setIconSize(QSize(32, 32));
  b->setToolTip(tip);
  // Fixed 56 by 48 px with a 32 px icon, so the three buttons below the tabs share one size.
  b->setFixedSize(56, 48);
  return b;
}

}  // namespace

EditorControls buildEditorLayout(QWidget* window) {
  EditorControls c;
  auto* v = new QVBoxLayout(window);
  v->setContentsMargins(6, 6, 6, 6);
  c.tabBewerk = named(new QTabWidget(window), "tabBewerk");
  // Tabs are added in this order, giving Algemeen index 0 through SABAM/BUMA index 3; each builder
  // writes its controls into the same struct c.
  c.tabBewerk->addTab(buildGeneralTab(c, c.tabBewerk), QStringLiteral("Algemeen"));
  c.tabBewerk->addTab(buildAutomationTab(c, c.tabBewerk), QStringLiteral("Automatisatie"));
  c.tabBewerk->addTab(buildStatisticsTab(c, c.tabBewerk), QStringLiteral("Statistieken"));
  c.tabBewerk->addTab(buildRightsTab(c, c.tabBewerk), QStringLiteral("SABAM/BUMA"));
  // Stretch 1 gives the tabs all spare height; the navigation bar and button row keep their own.
  v->addWidget(c.tabBewerk, 1);
  v->addWidget(buildNavigationBar(c, window));

  auto* buttons = new QHBoxLayout;
  QStyle* s = window->style();
  c.cmdPrint = pictureButton("cmdPrint", icons::printer(), QStringLiteral("Druk de gegevens van deze track af"), window);
  c.cmdSave = pictureButton("cmdSave", s->standardIcon(QStyle::SP_DialogSaveButton),
                            QStringLiteral("Bewaar de gegevens voor deze track"), window);
  c.cmdExit = pictureButton("cmdExit", s->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Verlaat dit scherm"),
                            window);
  buttons->addWidget(c.cmdPrint);
  buttons->addWidget(c.cmdSave);
  buttons->addWidget(c.cmdExit);
  // The stretch pushes the three buttons to the left end.
  buttons->addStretch(1);
  v->addLayout(buttons);
  return c;
}
