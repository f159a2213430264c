#include "editor/TrackEditorWindow.h"

#include "data/Databases.h"
#include "data/ReferenceNames.h"
#include "data/SyncJournal.h"
#include "data/TrackRules.h"
#include "editor/BpmPanel.h"
#include "editor/EditRequest.h"
#include "editor/PreviewPanel.h"
#include "editor/QuickAdd.h"
#include "editor/SoundFileChoice.h"
#include "editor/TrackCard.h"
#include "editor/TrackChecks.h"
#include "editor/TrackSave.h"
#include "editor/TrackShow.h"
#include "widgets/ErrorReport.h"
#include "widgets/Messages.h"
#include "widgets/NumberKeyFilter.h"
#include "core/Settings.h"
#include "sound/SoundLength.h"
#include "widgets/LookupCombo.h"
#include "widgets/TrackListAccess.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <utility>

namespace {

void setCombo(QComboBox* box, int index) { box->setCurrentIndex(index < box->count() ? index : -1); }

// An editable list: the item when the text is one, else the text as typed.
void setEditableText(QComboBox* box, const QString& text) {
  const int i = text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly);
  box->setCurrentIndex(i);
  if (i < 0) box->setEditText(text);
}

QVector<LookupCombo::Item> namesOf(const Database& db, refnames::List list) {
  QVector<LookupCombo::Item> items;
  for (const refnames::Entry& e : refnames::inNameOrder(db, list)) items.append({e.name, {}});
  return items;
}

}  // namespace

TrackEditorWindow::TrackEditorWindow(const EditorRequest& request, QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setObjectName(wnd::kEditor);
  setWindowTitle(QStringLiteral("Tracks Bewerken"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ui_ = buildEditorLayout(this);
  preview_ = new PreviewPanel(ui_, this);
  bpm_ = new BpmPanel(ui_, this);
  masterModel_ = new RowTableModel(this);
  masterModel_->setReadFailed([this](const QString& reason) { reportErrorLater(this, reason); });
  ui_.dbgMaster->setModel(masterModel_);
  // The journal's connection reads the tracks too (attached) while it delivers.
  // A refusal names the window by the caption the user sees then (the track
  // it shows).
  holder_ = std::make_unique<ownconnections::Holder>(
      [this] { return windowTitle(); },
      ownconnections::Holder::Hooks{
          [this] { return QList<Database>{tracks_, reference_, tagBase_, journal_.database()}; }, {}, {}});
  setFixedSize(QSize(860, 651).expandedTo(minimumSizeHint()));
  fillFixedLists();
  connectControls();
  load(request);
}

TrackEditorWindow::~TrackEditorWindow() = default;

BpmCounter& TrackEditorWindow::bpmCounter() { return bpm_->counter(); }

void TrackEditorWindow::fillFixedLists() {
  ui_.cobStemming->addItems(track::moodNames());
  ui_.cobCatMuziekBuma->addItems(track::musicCategories());
  ui_.cobHoed->addItems(track::capacityNames());
  ui_.cobScore->clear();
  for (int s = 0; s <= track::kMaxScore; ++s) ui_.cobScore->addItem(QString::number(s));
  ui_.cobType->addItems(track::categoryDisplayNames());
  for (QComboBox* box : {ui_.cobStemming, ui_.cobCatMuziekBuma, ui_.cobHoed, ui_.cobScore, ui_.cobType})
    box->setCurrentIndex(-1);
}

void TrackEditorWindow::load(const EditorRequest& request) {
  move(0, 0);
  ui_.tabBewerk->setCurrentIndex(0);
  const Settings& s = settings();
  tracks_ = dbfiles::open(s.databaseFolder, schema::DbFile::Tracks);
  reference_ = dbfiles::open(s.databaseFolder, schema::DbFile::Reference);

  // The list's query with its sort, as the list held it when it asked.
  Query browse = request.browse;
  if (browse.orderBy.isEmpty()) browse.orderBy = QStringLiteral("Artiest");
  cursor_ = RowCursor(tracks_, browse, request.shownOrder);

  const Database& ref = reference_;
  ui_.dbcUitvoerders->setLoader([&ref] { return namesOf(ref, refnames::List::Performers); });
  ui_.cobArtiest2->setLoader([&ref] { return namesOf(ref, refnames::List::Performers); });
  ui_.cobTaal->setLoader([&ref] { return namesOf(ref, refnames::List::Languages); });
  ui_.cobTempo->setLoader([&ref] { return namesOf(ref, refnames::List::Tempos); });
  ui_.cobGenre->setLoader([&ref] { return namesOf(ref, refnames::List::Genres); });
  // The editor's own load gives voices and fade-out types in id order.
  ui_.cobStem->setLoader([&ref] {
    QVector<LookupCombo::Item> items;
    for (const Row& r : ref.rows(QStringLiteral("SELECT id, Stem FROM Stemmen ORDER BY id")))
      items.append({r.text(QStringLiteral("Stem")), r.integer(QStringLiteral("id"))});
    return items;
  });
  ui_.cobFade->setLoader([&ref] {
    QVector<LookupCombo::Item> items;
    for (const Row& r : ref.rows(QStringLiteral("SELECT id, [Desc] FROM Fades ORDER BY id")))
      items.append({trackshow::fadeName(r.text(QStringLiteral("Desc"))), r.integer(QStringLiteral("id"))});
    return items;
  });
  ui_.cobStem->ensureLoaded();
  ui_.cobFade->ensureLoaded();

  journal_ = syncjournal::open(syncjournal::Writer::Editor, s);
  syncAvailable_ = journal_.kept();
  useTracks(tracks_);

  // New or existing, as asked. An id the list's query no longer holds (an
  // empty list too) gives a blank new track.
  if (!request.trackId) {
    startBlank();
    return;
  }
  findCriteria_ = QStringLiteral("id=%1").arg(*request.trackId);
  if (cursor_.find(*request.trackId))
    toonTrack();
  else
    startBlank();
}

void TrackEditorWindow::reloadList(const QString& table) {
  const Database& ref = reference_;
  // Reloaded, the list holds its entries in name order, each with its id.
  auto byName = [&ref](refnames::List list) {
    return [&ref, list] {
      QVector<LookupCombo::Item> items;
      for (const refnames::Entry& e : refnames::inNameOrder(ref, list))
        items.append({list == refnames::List::Fades ? trackshow::fadeName(e.name) : e.name, QVariant(e.id)});
      return items;
    };
  };
  if (table.compare(QLatin1String("Uitvoerder"), Qt::CaseInsensitive) == 0) {
    ui_.dbcUitvoerders->requery();
    ui_.cobArtiest2->requery();
  } else if (table.compare(QLatin1String("Talen"), Qt::CaseInsensitive) == 0) {
    ui_.cobTaal->requery();
  } else if (table.compare(QLatin1String("Tempos"), Qt::CaseInsensitive) == 0) {
    ui_.cobTempo->requery();
  } else if (table.compare(QLatin1String("Genres"), Qt::CaseInsensitive) == 0) {
    ui_.cobGenre->requery();
  } else if (table.compare(QLatin1String("Stemmen"), Qt::CaseInsensitive) == 0) {
    // The track holds the voice by its id: the list shows that id's name as it
    // is now, or none when the voice is gone (the id itself stays the track's).
    ui_.cobStem->setLoader(byName(refnames::List::Voices));
    ui_.cobStem->requery();
    ui_.cobStem->ensureLoaded();
  } else if (table.compare(QLatin1String("Fades"), Qt::CaseInsensitive) == 0) {
    ui_.cobFade->setLoader(byName(refnames::List::Fades));
    ui_.cobFade->requery();
    ui_.cobFade->ensureLoaded();
  }
}

void TrackEditorWindow::connectControls() {
  NumberKeyFilter::install(ui_.cobScore, numeralChars());
  NumberKeyFilter::install(ui_.txtJaar, numeralChars());
  NumberKeyFilter::install(ui_.txtUren, numeralChars());
  ui_.txtTitel->installEventFilter(this);

  // The caption follows performer and title; the rights-society title follows the title.
  connect(ui_.txtTitel, &QLineEdit::textChanged, this, [this](const QString& t) {
    applyCaption();
    ui_.txtTitelBuma->setText(t);
  });
  connect(ui_.dbcUitvoerders, &QComboBox::editTextChanged, this, [this] { applyCaption(); });

  // Unticking automation unticks opener and promo follower; ticking changes nothing else.
  connect(ui_.chkAuto, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) {
      ui_.chkOpener->setChecked(false);
      ui_.chkPromoVolg->setChecked(false);
    }
  });

  // The "Overnemen" buttons copy a non-empty source unchanged.
  auto copyButton = [this](QPushButton* b, std::function<QString()> source, QLineEdit* target) {
    connect(b, &QPushButton::clicked, this, [source, target] {
      const QString text = source();
      if (!text.isEmpty()) target->setText(text);
    });
  };
  copyButton(ui_.cmdTitelOvernemen, [this] { return ui_.txtTitel->text(); }, ui_.txtTitelBuma);
  copyButton(ui_.cmdArtiest1Overnemen, [this] { return ui_.dbcUitvoerders->currentText(); }, ui_.txtArtiest1Buma);
  copyButton(ui_.cmdArtiest2Overnemen, [this] { return ui_.cobArtiest2->currentText(); }, ui_.txtArtiest2Buma);

  connectLists();

  // A stored value that a control cannot show is written back until the user changes that control.
  connect(ui_.cobStemming, &QComboBox::currentIndexChanged, this, [this] { kept_.mood.reset(); });
  connect(ui_.cobScore, &QComboBox::currentTextChanged, this, [this] { kept_.score.reset(); });
  connect(ui_.cobHoed, &QComboBox::currentIndexChanged, this, [this] { kept_.hoed.reset(); });
  const std::pair<QSpinBox*, std::optional<QVariant> EditorValues::Kept::*> cues[] = {
      {ui_.autoStart.led, &EditorValues::Kept::autoStart}, {ui_.intro.led, &EditorValues::Kept::intro},
      {ui_.cue.led, &EditorValues::Kept::cue},             {ui_.outtro.led, &EditorValues::Kept::outtro},
      {ui_.mix.led, &EditorValues::Kept::mix},             {ui_.startRef.led, &EditorValues::Kept::startRef},
      {ui_.stopRef.led, &EditorValues::Kept::stopRef}};
  for (const auto& [led, member] : cues) {
    connect(led, &QSpinBox::valueChanged, this, [this, member] { (kept_.*member).reset(); });
    // A point the user sets is his, also when it equals what the box showed.
    connect(preview_, &PreviewPanel::pointSet, this, [this, box = led, member = member](QSpinBox* set) {
      if (set == box) (kept_.*member).reset();
    });
  }

  connect(ui_.tabBewerk, &QTabWidget::currentChanged, this, [this] {
    if (ui_.dbgMaster->isVisible()) guarded([this] { masterModel_->load(); });
  });

  // The sound file: "..." reads its tags too, a double click on the path box does not.
  filechoice::Hooks fileHooks;
  fileHooks.fileChosen = [this](const QString& path, qint64 ms) { setSoundFile(path, ms); };
  fileHooks.listChanged = [this](const QString& table) { reloadList(table); };
  fileChoice_ = std::make_unique<filechoice::SoundFileChoice>(ui_, *preview_, reference_, fileHooks);
  connect(ui_.cmdFile, &QPushButton::clicked, this, [this] { guarded([this] { fileChoice_->choose(true); }); });
  onEditRequest(ui_.txtPath, [this] { guarded([this] { fileChoice_->choose(false); }); }, false);

  connect(ui_.sdbFirst, &QToolButton::clicked, this, [this] { guarded([this] { navigate(Move::First); }); });
  connect(ui_.sdbPrevious, &QToolButton::clicked, this, [this] { guarded([this] { navigate(Move::Previous); }); });
  connect(ui_.sdbNext, &QToolButton::clicked, this, [this] { guarded([this] { navigate(Move::Next); }); });
  connect(ui_.sdbLast, &QToolButton::clicked, this, [this] { guarded([this] { navigate(Move::Last); }); });
  connect(ui_.cmdSave, &QToolButton::clicked, this, [this] { guarded([this] { opslaan(); }); });
  connect(ui_.cmdExit, &QToolButton::clicked, this, [this] { guarded([this] { verlaten(); }); });
  connect(ui_.cmdPrint, &QToolButton::clicked, this, [this] { guarded([this] { printCard(); }); });
}

void TrackEditorWindow::connectLists() {
  // Entering the performer, language, tempo or genre list drops it down; so
  // does a press on it while it holds no text.
  for (LookupCombo* list : {ui_.dbcUitvoerders, ui_.cobTaal, ui_.cobTempo, ui_.cobGenre}) {
    connect(list, &LookupCombo::entered, list, [list] { list->showPopup(); });
    connect(list, &LookupCombo::pressed, list, [list] {
      if (list->currentText().isEmpty()) list->showPopup();
    });
  }

  // A performer chosen: the caption and the rights-society artist follow it.
  connect(ui_.dbcUitvoerders, &LookupCombo::chosen, this, [this] {
    applyCaption();
    ui_.txtArtiest1Buma->setText(ui_.dbcUitvoerders->currentText());
  });
  connect(ui_.dbcUitvoerders, &LookupCombo::committed, this, [this] { guarded([this] { commitPerformer(); }); });
  connect(ui_.cobArtiest2, &LookupCombo::chosen, this,
          [this] { ui_.txtArtiest2Buma->setText(ui_.cobArtiest2->currentText()); });
  // The voice and the fade-out type the user picks are kept by id.
  connect(ui_.cobStem, &LookupCombo::chosen, this, [this](int i) {
    ui_.lblStemVar->setText(QString::number(ui_.cobStem->itemData(i).toLongLong()));
  });
  connect(ui_.cobFade, &LookupCombo::chosen, this, [this](int i) { fadeId_ = ui_.cobFade->itemData(i).toLongLong(); });

  // F2 in a list shows its maintenance window; the fade-out types' window waits for its closing.
  const std::pair<LookupCombo*, const char*> maintained[] = {
      {ui_.dbcUitvoerders, "frmUitvoerders"}, {ui_.cobTaal, "frmTalen"}, {ui_.cobTempo, "frmTempos"},
      {ui_.cobGenre, "frmGenres"}, {ui_.cobStem, "frmStemmen"}, {ui_.cobFade, "frmFades"}};
  for (const auto& [list, window] : maintained) {
    const QString name = QLatin1String(window);
    const bool modal = list == ui_.cobFade;
    connect(list, &LookupCombo::maintainRequested, this, [name, modal] {
      auto& reg = WindowRegistry::instance();
      if (modal) reg.showModal(name); else reg.show(name);
    });
  }

  // The "+" buttons add to their table at once; the one beside the fade-out
  // types shows their window instead.
  for (const quickadd::Kind& kind : quickadd::kinds()) {
    auto* button = findChild<QPushButton*>(kind.button);
    if (!button) continue;
    connect(button, &QPushButton::clicked, this, [this, &kind] { guarded([this, &kind] { quickAdd(kind); }); });
  }
  connect(ui_.cmdFades, &QPushButton::clicked, this, [] { WindowRegistry::instance().show(QStringLiteral("frmFades")); });
}

void TrackEditorWindow::commitPerformer() {
  // The performer's tracks, in the table's own order, then the text in upper case.
  const QString performer = ui_.dbcUitvoerders->currentText();
  masterModel_->setQuery(tracks_,
                         Query{QStringLiteral("Audio"), QStringLiteral("Artiest = ?"), {performer}, QStringLiteral("id")});
  if (ui_.dbgMaster->isVisible()) masterModel_->load();
  const QString up = performer.toUpper();
  if (up != performer) ui_.dbcUitvoerders->setText(up);
}

void TrackEditorWindow::quickAdd(const quickadd::Kind& kind) {
  const auto added = quickadd::run(kind, reference_);
  if (!added) return;
  if (kind.table == QLatin1String("Uitvoerder")) {
    ui_.dbcUitvoerders->requery();
    ui_.cobArtiest2->requery();
  }
  auto* list = findChild<LookupCombo*>(kind.list);
  if (!list) return;
  list->requery();
  if (list == ui_.cobStem) {
    // The voice shown is the voice saved: the new voice's id goes with it.
    list->selectId(added->id);
    ui_.lblStemVar->setText(QString::number(added->id));
  } else {
    list->ensureLoaded();
    list->setText(added->name);
  }
}

void TrackEditorWindow::printCard() {
  if (shownId_) trackcard::print(*shownId_, this);
}

void TrackEditorWindow::updatePrintButton() {
  // Only a stored track has a card: a new track prints once it is saved.
  ui_.cmdPrint->setEnabled(shownId_.has_value());
}

bool TrackEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the title box upper-cases the title.
  if (watched == ui_.txtTitel && event->type() == QEvent::FocusOut) {
    const QString up = ui_.txtTitel->text().toUpper();
    if (up != ui_.txtTitel->text()) ui_.txtTitel->setText(up);
  }
  return QWidget::eventFilter(watched, event);
}

void TrackEditorWindow::applyCaption() {
  setWindowTitle(ui_.dbcUitvoerders->currentText() + QStringLiteral(" - ") + ui_.txtTitel->text());
}

void TrackEditorWindow::startBlank() {
  newMode_ = true;
  shownId_.reset();
  const QString caption = windowTitle();
  setValues(blankTrack());
  setWindowTitle(caption);  // a blank track keeps "Tracks Bewerken"
  fadeId_.reset();
  kept_ = {};
  shown_ = {};
  updatePrintButton();
}

void TrackEditorWindow::setLengthDisplay(qint64 ms) {
  const sound::TimeSplit t = sound::split(ms);
  ui_.ledMin->display(static_cast<int>(t.minutes));
  ui_.ledSec->display(static_cast<int>(t.seconds));
  ui_.ledMilli->display(static_cast<int>(t.milliseconds));
}

EditorValues TrackEditorWindow::values() const {
  EditorValues v;
  const EditorControls& c = ui_;
  v.trackId = c.txtTrackID->text();
  v.typeIndex = c.cobType->currentIndex();
  v.artiest = c.dbcUitvoerders->currentText();
  v.artiest2 = c.cobArtiest2->currentText();
  v.titel = c.txtTitel->text();
  v.jaar = c.txtJaar->text();
  v.moodIndex = c.cobStemming->currentIndex();
  v.score = c.cobScore->currentText();
  v.taal = c.cobTaal->currentText();
  v.genre = c.cobGenre->currentText();
  v.tempo = c.cobTempo->currentText();
  v.stemName = c.cobStem->currentText();
  v.stemId = c.lblStemVar->text();
  v.comment = c.txtComment->toPlainText();
  v.path = c.txtPath->text();
  v.lengteMin = c.txtMin->text();
  v.lengteSec = c.txtSec->text();
  v.lengthMs = c.sliPlay->maximum();
  v.autoStart = c.autoStart.led->value();
  v.intro = c.intro.led->value();
  v.cue = c.cue.led->value();
  v.outtro = c.outtro.led->value();
  v.mix = c.mix.led->value();
  v.startRef = c.startRef.led->value();
  v.stopRef = c.stopRef.led->value();
  v.bpm = c.ledBPM->text();
  for (int i = 0; i < 12; ++i) v.months[i] = c.chkMonths[i]->checkState() == Qt::Checked;
  for (int i = 0; i < 7; ++i) v.days[i] = c.chkDays[i]->checkState() == Qt::Checked;
  for (int i = 0; i < 4; ++i) v.dayParts[i] = c.chkDayParts[i]->checkState() == Qt::Checked;
  v.uren = c.txtUren->text();
  v.nonstop = c.chkAuto->checkState() == Qt::Checked;
  v.live = c.chkLive->checkState() == Qt::Checked;
  v.opener = c.chkOpener->checkState() == Qt::Checked;
  v.afterPromo = c.chkPromoVolg->checkState() == Qt::Checked;
  v.fadeId = fadeId_;
  v.fadeText = c.cobFade->currentText();
  v.rdsTekst = c.txtRDSTekst->text();
  v.webTekst = c.txtWEBtekst->text();
  v.webRequest = c.chkWebRequest->checkState() == Qt::Checked;
  v.requestTime = c.txtRequestTime->text();
  v.importDate = c.txtImport->text();
  v.playCount = c.txtAantal->text();
  v.lastPlayed = c.txtLaatst->text();
  v.titelBuma = c.txtTitelBuma->text();
  v.uitvoeringBuma = c.txtUitvoeringBuma->text();
  v.deelBuma = c.txtDeelBuma->text();
  v.isrcBuma = c.txtISRCbuma->text();
  v.artiest1Buma = c.txtArtiest1Buma->text();
  v.artiest2Buma = c.txtArtiest2Buma->text();
  v.componist = c.txtComp->text();
  v.comp2Buma = c.txtComp2Buma->text();
  v.arrangeurBuma = c.txtArrangeurBuma->text();
  v.dirigentBuma = c.txtDirigentBuma->text();
  v.orkestBuma = c.txtOrkestBuma->text();
  v.catMuziekBuma = c.cobCatMuziekBuma->currentText();
  v.label = c.txtLabel->text();
  v.catNr = c.txtCatNr->text();
  v.titelDrager = c.txtTitelGeluidsdragerBuma->text();
  v.trackNr = c.txtTrackNr->text();
  v.hoedIndex = c.cobHoed->currentIndex();
  v.kept = kept_;
  return v;
}

void TrackEditorWindow::setValues(const EditorValues& v) {
  const EditorControls& c = ui_;
  c.txtTrackID->setText(v.trackId);
  setCombo(c.cobType, v.typeIndex);
  c.dbcUitvoerders->setText(v.artiest);
  c.txtTitel->setText(v.titel);  // its change handling sets the caption and the rights-society title
  c.txtJaar->setText(v.jaar);
  setCombo(c.cobStemming, v.moodIndex);
  setEditableText(c.cobScore, v.score);
  c.cobTaal->setText(v.taal);
  c.cobGenre->setText(v.genre);
  c.cobTempo->setText(v.tempo);
  if (v.stemName.isEmpty() || !c.cobStem->selectId(v.stemId.toLongLong())) c.cobStem->setCurrentIndex(-1);
  c.lblStemVar->setText(v.stemId);
  c.txtComment->setPlainText(v.comment);
  c.txtPath->setText(v.path);
  c.txtMin->setText(v.lengteMin);
  c.txtSec->setText(v.lengteSec);
  c.sliPlay->setRange(0, static_cast<int>(qMin<qint64>(v.lengthMs, INT_MAX)));
  c.sliPlay->setValue(0);
  setLengthDisplay(v.lengthMs);
  preview_->showPoint(c.intro.led, v.intro);
  preview_->showPoint(c.cue.led, v.cue);
  preview_->showPoint(c.outtro.led, v.outtro);
  preview_->showPoint(c.mix.led, v.mix);
  preview_->showPoint(c.autoStart.led, v.autoStart);
  preview_->showPoint(c.startRef.led, v.startRef);
  preview_->showPoint(c.stopRef.led, v.stopRef);
  c.ledBPM->setText(v.bpm);
  for (int i = 0; i < 12; ++i) c.chkMonths[i]->setChecked(v.months[i]);
  for (int i = 0; i < 7; ++i) c.chkDays[i]->setChecked(v.days[i]);
  for (int i = 0; i < 4; ++i) c.chkDayParts[i]->setChecked(v.dayParts[i]);
  c.txtUren->setText(v.uren);
  c.chkAuto->setChecked(v.nonstop);  // unticking unticks the two below, which are set after it
  c.chkLive->setChecked(v.live);
  c.chkOpener->setChecked(v.opener);
  c.chkPromoVolg->setChecked(v.afterPromo);
  fadeId_ = v.fadeId;
  if (v.fadeText.isEmpty() || !v.fadeId || !c.cobFade->selectId(*v.fadeId)) c.cobFade->setCurrentIndex(-1);
  c.txtImport->setText(v.importDate);
  c.txtAantal->setText(v.playCount);
  c.txtLaatst->setText(v.lastPlayed);
  c.txtComp->setText(v.componist);
  setCombo(c.cobHoed, v.hoedIndex);
  c.txtLabel->setText(v.label);
  c.txtCatNr->setText(v.catNr);
  c.txtTrackNr->setText(v.trackNr);
  c.cobArtiest2->setText(v.artiest2);
  c.txtRDSTekst->setText(v.rdsTekst);
  c.txtWEBtekst->setText(v.webTekst);
  c.txtRequestTime->setText(v.requestTime);
  c.chkWebRequest->setChecked(v.webRequest);
  c.txtTitelBuma->setText(v.titelBuma);
  c.txtUitvoeringBuma->setText(v.uitvoeringBuma);
  c.txtDeelBuma->setText(v.deelBuma);
  c.txtISRCbuma->setText(v.isrcBuma);
  c.txtArtiest1Buma->setText(v.artiest1Buma);
  c.txtArtiest2Buma->setText(v.artiest2Buma);
  c.txtComp2Buma->setText(v.comp2Buma);
  c.txtArrangeurBuma->setText(v.arrangeurBuma);
  c.txtDirigentBuma->setText(v.dirigentBuma);
  c.txtOrkestBuma->setText(v.orkestBuma);
  setEditableText(c.cobCatMuziekBuma, v.catMuziekBuma);
  c.txtTitelGeluidsdragerBuma->setText(v.titelDrager);
  applyCaption();
}

void TrackEditorWindow::toonTrack() {
  if (!cursor_.current()) return;
  const Row row = *cursor_.current();
  trackshow::Shown shown;
  try {
    // Everything is read before a control changes, so a failure never mixes two tracks.
    // The player opens the track's file (what played before stops) and gives its length.
    shown = trackshow::valuesOf(row, reference_, [this](const QString& path) { return preview_->load(path); });
  } catch (...) {
    showBlankAfterFailure();
    throw;
  }
  // A track without a file that plays leaves the player empty, never on the track shown before.
  if (!shown.lengthFromFile) preview_->unload();
  setValues(shown.values);
  kept_ = shown.values.kept;  // after the controls, whose change handling drops it
  // What the controls hold now is the user's starting point: a save writes what he changes from here.
  shown_ = tracksave::asShown(row, values());
  loadedPath_ = ui_.txtPath->text();
  measuredPath_ = loadedPath_;
  // The performer's other tracks; read when the grid is looked at.
  if (!shown.values.artiest.isEmpty()) {
    masterModel_->setQuery(tracks_, Query{QStringLiteral("Audio"), QStringLiteral("Artiest = ?"),
                                          {shown.values.artiest}, QStringLiteral("Titel, id")});
    if (ui_.dbgMaster->isVisible()) masterModel_->load();
  }
  newMode_ = false;
  shownId_ = row.integer(QStringLiteral("id"));
  ui_.cmdSave->setEnabled(true);
  updatePrintButton();
  applyCaption();
}

void TrackEditorWindow::showBlankAfterFailure() {
  // A show that failed leaves no saveable mixture: blank controls, no save until a show succeeds.
  preview_->unload();
  setValues(blankTrack());
  kept_ = {};
  shown_ = {};
  shownId_.reset();
  ui_.cmdSave->setEnabled(false);
  updatePrintButton();
}

void TrackEditorWindow::navigate(Move move) {
  std::optional<Row> row;
  switch (move) {
    case Move::First: row = cursor_.first(); break;
    case Move::Previous: row = cursor_.previous(); break;
    case Move::Next: row = cursor_.next(); break;
    case Move::Last: row = cursor_.last(); break;
  }
  if (row) toonTrack();
}

void TrackEditorWindow::setSoundFile(const QString& path, std::optional<qint64> lengthMs) {
  ui_.txtPath->setText(path);
  if (lengthMs) {
    EditorValues v;
    trackchecks::setLength(v, *lengthMs);
    ui_.txtMin->setText(v.lengteMin);
    ui_.txtSec->setText(v.lengteSec);
    ui_.sliPlay->setRange(0, static_cast<int>(qMin<qint64>(*lengthMs, INT_MAX)));
    ui_.sliPlay->setValue(0);
    setLengthDisplay(*lengthMs);
    measuredPath_ = path;
  }
}

void TrackEditorWindow::useTracks(const Database& tracks) {
  const Settings& s = settings();
  tracks_ = tracks;
  // The browsing and the performer's grid read through it too.
  cursor_.setDatabase(tracks_);
  masterModel_->setDatabase(tracks_);
  outbox_ = std::make_unique<outbox::Outbox>(tracks_, journal_,
                                             outbox::ExportChoice{s.exportNewTracks, s.extendedExport, s.exportFolder});
}

void TrackEditorWindow::takeWritableConnections() {
  // Side files it may not write can be taken over only once every connection
  // of the program to the file has gone: the editor's own, the list's. The
  // browsing, the performer's grid and the outbox share the connection
  // opened again; a connection that could only read stored nothing, so its
  // outbox holds no record.
  for (const Database* db : {&tracks_, &tagBase_}) ownconnections::takeForWriting(*db);
}

const Database& TrackEditorWindow::tagBase() {
  if (!tagBase_.isOpen()) tagBase_ = dbfiles::open(settings().databaseFolder, schema::DbFile::TagBase);
  return tagBase_;
}

void TrackEditorWindow::focusControl(const QString& name, bool showTab) {
  QWidget* w = findChild<QWidget*>(name);
  if (!w) return;
  if (showTab) {
    for (int i = 0; i < ui_.tabBewerk->count(); ++i)
      if (ui_.tabBewerk->widget(i)->isAncestorOf(w)) ui_.tabBewerk->setCurrentIndex(i);
  }
  w->setFocus(Qt::OtherFocusReason);
}

void TrackEditorWindow::opslaan() {
  if (!ui_.cmdSave->isEnabled()) return;
  EditorValues v = values();
  bool measured = false;
  // A path typed by hand is opened in the player, which gives its length.
  const auto failure =
      trackchecks::check(v, measuredPath_, [this](const QString& path) { return preview_->load(path); }, measured);
  // What the checks put in: "0" for empty hours, the length of a file typed by hand.
  ui_.txtUren->setText(v.uren);
  if (measured) setSoundFile(v.path, v.lengthMs);
  if (failure) {
    msg::box(failure->message, msg::Icon::Exclamation, msg::Buttons::Ok, failure->title);
    focusControl(failure->control, failure->showTab);
    return;
  }
  if (v.score.isEmpty() && !v.kept.score) {
    ui_.cobScore->setCurrentIndex(0);
    v.score = ui_.cobScore->currentText();
  }

  takeWritableConnections();
  tracksave::Environment env;
  env.tracks = &tracks_;
  env.tagBase = [this]() -> const Database& { return tagBase(); };
  env.outbox = outbox_.get();

  tracksave::Target target;
  target.isNew = newMode_;
  target.id = shownId_.value_or(0);
  target.loadedPath = loadedPath_;
  target.shown = shown_;

  tracksave::Hooks hooks;
  hooks.tagCodeGiven = [this](const QString& code) { ui_.txtTrackID->setText(code); };
  hooks.stored = [this](qint64 id, const Row& stored) {
    // From here on the window edits the stored row: a retry never adds it again.
    newMode_ = false;
    shownId_ = id;
    cursor_.setCurrent(stored);
    updatePrintButton();
    // The caption names the track as it is stored (the performer in upper case), as a show does.
    setWindowTitle(stored.text(QStringLiteral("Artiest")) + QStringLiteral(" - ") + stored.text(QStringLiteral("Titel")));
  };
  hooks.shownNow = [this](const tracksave::AsShown& now) { shown_ = now; };
  const QStringList failures = tracksave::save(env, v, target, hooks);

  // The track is stored: the list shows it whatever failed after the store, and then that is reported.
  if (auto* list = WindowRegistry::instance().find<TrackListAccess>(wnd::kList))
    guarded([list] { list->refresh(); });
  for (const QString& failure : failures) reportError(failure);
}

void TrackEditorWindow::verlaten() {
  auto& reg = WindowRegistry::instance();
  reg.show(wnd::kList);  // loads it again when it was closed; shown maximised
  std::optional<qint64> id = shownId_;
  if (!id && !newMode_) id = cursor_.currentId();
  if (id) {
    if (auto* list = reg.get<TrackListAccess>(wnd::kList)) list->positioneer(static_cast<qint32>(*id));
  }
  close();
}

void TrackEditorWindow::closeEvent(QCloseEvent* event) {
  // Playback ends, the file is released and the BPM clock stops; closing is never refused.
  preview_->shutDown();
  bpm_->stop();
  event->accept();
}
