/*
 * Builds the batch window, fills its lookup and choice boxes from the reference database, and acts
 * as the RunSite of the BatchRun it owns. Any change to a check box, numeric box or combo box
 * drops the cached template, so the run's next turn rebuilds it through readTemplate. Start runs
 * the whole batch inside start(), and closing during a run asks for a stop, postponing the close
 * until start() returns. The connection holder lists the reference and journal databases, and adds
 * the list's track connection only while the run is writing.
 */
#include "batch/BatchWindow.h"

#include "batch/ChoiceCombo.h"
#include "batch/PieGauge.h"
#include "data/Databases.h"
#include "data/ReferenceNames.h"
#include "data/SyncJournal.h"
#include "data/TrackRules.h"
#include "core/CaseFold.h"
#include "widgets/DriveList.h"
#include "widgets/ErrorReport.h"
#include "widgets/NumberKeyFilter.h"
#include "core/Settings.h"
#include "widgets/Centring.h"
#include "widgets/LookupCombo.h"
#include "widgets/TrackGridView.h"
#include "widgets/TrackListAccess.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Used as the parent when none is given; with no top-level widget of that name it returns null and
// the window has no parent.
QWidget* mainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == wnd::kMain) return w;
  return nullptr;
}

// A reference list's names in name order, each with its id when the box keeps it.
LookupCombo::TableLoader namesOf(const Database& ref, refnames::List list, bool withId) {
  // The database handle is captured by value and the names are read only when the box loads, not
  // when the loader is set.
  return [ref, list, withId] {
    QVector<LookupCombo::Entry> entries;
    for (const refnames::Entry& e : refnames::inNameOrder(ref, list))
      entries.append({e.name, withId ? QVariant(e.id) : QVariant(), {}});
    return entries;
  };
}

// A reference list's entries: the shown column, the id when the list has
// one, and the further columns its drop-down shows.
LookupCombo::TableLoader entriesOf(const Database& ref, const QString& sql, const QString& column, bool withId,
                                   const QStringList& more = {}) {
  // Each row's further columns become the entry's extra texts in the order given; the id is read
  // from a column named "id".
  return [ref, sql, column, withId, more] {
    QVector<LookupCombo::Entry> entries;
    for (const Row& r : ref.rows(sql)) {
      QStringList texts;
      for (const QString& c : more) texts << r.text(c);
      entries.append({r.text(column), withId ? r.value(QStringLiteral("id")) : QVariant(), texts});
    }
    return entries;
  };
}

// The id of the entry whose name the list shows; Null when the text names none.
QVariant idShown(LookupCombo* box) {
  // Loading first makes sure the items exist. When the current item's text equals the text
  // exactly, its data is returned; otherwise every item is compared after casefold::fold, and the
  // first match wins.
  box->ensureLoaded();
  const QString text = box->currentText();
  if (text.isEmpty()) return {};
  if (box->currentIndex() >= 0 && box->itemText(box->currentIndex()) == text) return box->currentData();
  const QString key = casefold::fold(text);
  for (int i = 0; i < box->count(); ++i)
    if (casefold::fold(box->itemText(i)) == key) return box->itemData(i);
  return {};
}

template <size_t N>
void readBoxes(std::array<bool, N>& out, const QVector<QCheckBox*>& boxes) {
  // Reads by position, so boxes must hold at least N check boxes.
  for (size_t i = 0; i < N; ++i) out[i] = boxes[static_cast<int>(i)]->isChecked();
}

}  // namespace

BatchWindow::BatchWindow(QWidget* parent)
    : QWidget(parent ? parent : mainWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                  Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(wnd::kBatch);
  setWindowTitle(QStringLiteral("Globale bewerking"));
  // Built before the run and the lists are set up, because both of them use c_.
  c_ = buildBatchControls(this);
  run_ = new batch::BatchRun(*this, this);
  loadLists();
  // Only the boxes returned by numberBoxes get the filter; the combo boxes keep free text.
  for (QLineEdit* box : c_.numberBoxes()) NumberKeyFilter::install(box, numeralChars());
  sync_ = syncjournal::open(syncjournal::Writer::Other, settings());
  // While it walks, the run writes through the list's connection to the
  // tracks; before that (its question, its take-over) nothing is held.
  const auto connections = [this] {
    QList<Database> all{reference_, sync_.database()};
    // The track connection is listed only while the run writes; before that the run's own
    // take-over of the side files must not be blocked.
    auto* list = run_->writing() ? WindowRegistry::instance().find<TrackListAccess>(wnd::kList) : nullptr;
    if (list) all << list->tracks();
    return all;
  };
  holder_ = std::make_unique<ownconnections::Holder>(
      windowTitle(), ownconnections::Holder::Hooks{connections, [this] { return run_->writing(); }, {}});

  watchTemplate();
  connect(c_.cdmStart, &QPushButton::clicked, this, [this] { guarded([this] { start(); }); });
  // The Stop button simply closes the window; closeEvent decides whether that means a stop.
  connect(c_.cmdStop, &QPushButton::clicked, this, [this] { close(); });
  connect(c_.optAll, &QRadioButton::clicked, this, [this] { guarded([this] { allShownChosen(); }); });
  // Fixed at the size of the controls as built.
  setFixedSize(sizeHint());
  centreOnFirstShow(this, CentreOn::Parent);
}

void BatchWindow::loadLists() {
  reference_ = dbfiles::open(settings().databaseFolder, schema::DbFile::Reference);
  const Database& ref = reference_;
  // Language, tempo and genre keep only names; voice and fades keep ids, because readTemplate
  // looks up voiceId and fadeId.
  c_.cobTaal->setTableLoader({QStringLiteral("Taal")}, namesOf(ref, refnames::List::Languages, false));
  c_.cobTempo->setTableLoader({QStringLiteral("Tempo")}, namesOf(ref, refnames::List::Tempos, false));
  c_.cobGenre->setTableLoader({QStringLiteral("Genre")}, namesOf(ref, refnames::List::Genres, false));
  c_.cobFades->setTableLoader({QStringLiteral("Omschrijving"), QStringLiteral("FadeTime")},
                              entriesOf(ref, QStringLiteral("SELECT [id], [Desc], [FadeTime] FROM [Fades] ORDER BY [id]"),
                                        QStringLiteral("Desc"), true, {QStringLiteral("FadeTime")}));
  c_.cobStem->setTableLoader({QStringLiteral("Stem")}, namesOf(ref, refnames::List::Voices, true));
  // Loaded now, so the boxes hold their entries before any text is cleared or read.
  for (LookupCombo* box : {c_.cobTaal, c_.cobTempo, c_.cobGenre, c_.cobFades, c_.cobStem}) box->ensureLoaded();

  c_.cobMood->addItems(track::moodNames());
  // Scores from 0 to track::kMaxScore, one entry each; readTemplate stores the chosen entry's
  // text.
  for (int score = 0; score <= track::kMaxScore; ++score) c_.cobScore->addItem(QString::number(score));
  c_.cobType->addItems(track::categoryDisplayNames());
  for (ChoiceCombo* box : {c_.cobMood, c_.cobScore, c_.cobType}) {
    // No entry is chosen at first, so chosen() gives -1 and the template records none.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
  }
  for (LookupCombo* box : {c_.cobTaal, c_.cobTempo, c_.cobGenre, c_.cobFades, c_.cobStem}) box->setText(QString());
}

void BatchWindow::watchTemplate() {
  // A change of any control makes the next turn read the template again.
  const auto changed = [this] { template_.reset(); };
  // Radio buttons are not check boxes: the all-or-marked choice is read separately through
  // allShown, not through the template.
  for (QCheckBox* box : findChildren<QCheckBox*>()) connect(box, &QCheckBox::toggled, this, changed);
  for (QLineEdit* box : c_.numberBoxes()) connect(box, &QLineEdit::textChanged, this, changed);
  for (QComboBox* box : findChildren<QComboBox*>()) {
    // Both signals are needed because the text of an editable box can change while its index stays
    // the same.
    connect(box, &QComboBox::currentIndexChanged, this, changed);
    connect(box, &QComboBox::currentTextChanged, this, changed);
    if (box->isEditable()) connect(box, &QComboBox::editTextChanged, this, changed);
  }
}

// Every control is read on each call, and texts are read even when unticked; ids are looked up
// only for ticked sections, because idShown loads and scans the box.
batch::Template BatchWindow::readTemplate() {
  batch::Template t;
  t.months = c_.chkMaand->isChecked();
  readBoxes(t.monthFlags, c_.months);
  t.weekdays = c_.chkWeek->isChecked();
  readBoxes(t.dayFlags, c_.days);
  t.dayParts = c_.chkDag->isChecked();
  readBoxes(t.partFlags, c_.parts);
  t.hours = c_.chkUren->isChecked();
  t.hoursText = c_.txtUren->text();
  t.usage = c_.chkToepas->isChecked();
  readBoxes(t.usageFlags, c_.usage);
  t.drive = c_.chkDrive->isChecked();
  t.driveRoot = c_.drive1->root();
  for (int i = 0; i < c_.drive1->count(); ++i) t.driveRoots << c_.drive1->itemText(i);
  t.fade = c_.chkFades->isChecked();
  t.fadeText = c_.cobFades->currentText();
  if (t.fade) t.fadeId = idShown(c_.cobFades);
  t.year = c_.chkJaar->isChecked();
  t.yearText = c_.txtJaar->text();
  t.language = c_.chkTaal->isChecked();
  t.languageText = c_.cobTaal->currentText();
  t.tempo = c_.chkTempo->isChecked();
  t.tempoText = c_.cobTempo->currentText();
  t.genre = c_.chkGenre->isChecked();
  t.genreText = c_.cobGenre->currentText();
  t.voice = c_.chkStem->isChecked();
  t.voiceText = c_.cobStem->currentText();
  if (t.voice) t.voiceId = idShown(c_.cobStem);
  t.score = c_.chkScore->isChecked();
  if (c_.cobScore->chosen() >= 0) t.scoreEntry = c_.cobScore->itemText(c_.cobScore->chosen());
  t.mood = c_.chkMood->isChecked();
  t.moodIndex = c_.cobMood->chosen();
  t.intro = c_.chkIntro->isChecked();
  t.introText = c_.txtIntro->text();
  t.cue = c_.chkCue->isChecked();
  t.cueText = c_.txtCue->text();
  t.outro = c_.chkOuttro->isChecked();
  t.outroText = c_.txtOuttro->text();
  t.mix = c_.chkMix->isChecked();
  t.mixText = c_.txtMix->text();
  t.category = c_.chkCat->isChecked();
  t.categoryIndex = c_.cobType->chosen();
  t.deleteTracks = c_.chkDeleteTracks->isChecked();
  t.deleteFiles = c_.chkDeleteFiles->isChecked();
  return t;
}

std::shared_ptr<const batch::Template> BatchWindow::currentTemplate() {
  // The cached object is kept until any control changes, after which a new one is made. The run
  // compares pointers with the one it planned from, so this new object is what makes it plan
  // again.
  if (!template_) template_ = std::make_shared<const batch::Template>(readTemplate());
  return template_;
}

bool BatchWindow::allShown() const { return c_.optAll->isChecked(); }

void BatchWindow::keepOnTop(bool on) {
  // Returning early skips setWindowFlag, which hides a visible window; show() brings it back after
  // the flag changes.
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) show();
}

void BatchWindow::gaugeStart(int count) {
  c_.barAantal->setMaximum(count);
  c_.barAantal->setValue(count);
  c_.barAantal->show();
}

void BatchWindow::gaugeValue(int remaining) { c_.barAantal->setValue(remaining); }

void BatchWindow::gaugeEnd() { c_.barAantal->hide(); }

void BatchWindow::start() {
  // The run handles events while it walks, so a second click could arrive here while it is still
  // running.
  if (run_->running()) return;
  run_->start();
  // Set by closeEvent when the user closed the window during the run; the close happens once the
  // run has returned.
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

void BatchWindow::allShownChosen() {
  // Does nothing when the list window is not open; otherwise it refreshes the list and shows its
  // grid again.
  auto* list = WindowRegistry::instance().get<TrackListAccess>(wnd::kList);
  if (!list) return;
  list->refresh();
  list->grid()->show();
}

void BatchWindow::closeEvent(QCloseEvent* e) {
  if (run_->running()) {
    // The run ends after its current track; the window closes then.
    run_->requestStop();
    closeAfterRun_ = true;
    // Ignored so the window stays open until start() finishes the run.
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}
