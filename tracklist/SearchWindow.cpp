/*
 * Runs the search window: it builds four key rows, fills their lists from the reference database
 * and from fixed lists, and per row shows only the value controls of the chosen key. A search
 * reads every row as typed, lets searchkeys build either a query on the list's type filter or a
 * refusal, and hands the query to the list window. Message boxes are shown with the window's
 * stays-on-top flag dropped, so the box is not hidden under it, and the flag is set again
 * afterwards.
 */
#include "tracklist/SearchWindow.h"

#include "data/Databases.h"
#include "data/ListQueries.h"
#include "data/ReferenceNames.h"
#include "data/TrackRules.h"
#include "widgets/ErrorReport.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "tracklist/TrackListWindow.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

using searchkeys::Field;
using searchkeys::Key;

// The item a coded list's text stands for (case-blind, blanks around it
// ignored); nothing when the text is empty or none of its items.
std::optional<qint64> chosenCode(const QComboBox* box) {
  // The text is matched case-blind and exactly against the items, and the matching item's data is
  // returned. For example, "7" typed in the score list gives 7, and a name not in the list gives
  // nothing.
  const QString text = listquery::trimBlanks(box->currentText());
  if (text.isEmpty()) return std::nullopt;
  const int i = box->findText(text, Qt::MatchFixedString);
  if (i < 0) return std::nullopt;
  return box->itemData(i).toLongLong();
}

// With withId, each item carries the entry's id for chosenCode to read; otherwise only the name
// counts. Index -1 leaves nothing chosen.
void fillNames(QComboBox* box, const QVector<refnames::Entry>& entries, bool withId) {
  box->clear();
  for (const refnames::Entry& e : entries) box->addItem(e.name, withId ? QVariant(e.id) : QVariant());
  box->setCurrentIndex(-1);
}

}  // namespace

SearchWindow::SearchWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(wnd::kSearch);
  setWindowTitle(QStringLiteral("Zoekscherm"));
  ui_ = buildSearchLayout(this);
  for (int i = 0; i < 4; ++i) {
    SearchRowControls& r = ui_.rows[i];
    r.cobSleutel->addItems(searchkeys::keyNames());
    r.cobSleutel->setCurrentIndex(-1);
    r.cobStart->setDate(QDate::currentDate());
    // activated fires only on a user's choice, so clearRow setting index -1 does not call
    // keyChosen again. Each lambda captures its row number i.
    connect(r.cobSleutel, &QComboBox::activated, this, [this, i] { keyChosen(i); });
    connect(r.cmdWissen, &QPushButton::clicked, this, [this, i] { clearRow(i); });
  }
  connect(ui_.cmdZoek, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
  connect(ui_.cmdExit, &QPushButton::clicked, this, [this] { exit(); });

  fillReferenceLists();
  vulLijsten();
}

void SearchWindow::fillReferenceLists() {
  reference_ = dbfiles::open(settings().databaseFolder, schema::DbFile::Reference);
  using refnames::List;
  const QVector<refnames::Entry> tempos = refnames::inNameOrder(reference_, List::Tempos);
  const QVector<refnames::Entry> languages = refnames::inNameOrder(reference_, List::Languages);
  const QVector<refnames::Entry> genres = refnames::inNameOrder(reference_, List::Genres);
  const QVector<refnames::Entry> voices = refnames::inNameOrder(reference_, List::Voices);
  for (SearchRowControls& r : ui_.rows) {
    fillNames(r.cobTempo, tempos, false);
    fillNames(r.cobTaal, languages, false);
    fillNames(r.cobGenre, genres, false);
    fillNames(r.cobStem, voices, true);
  }
}

void SearchWindow::vulLijsten() {
  const QStringList moods = track::moodNames();
  for (SearchRowControls& r : ui_.rows) {
    // Code and name side by side; the list shows and completes the name.
    auto* model = new QStandardItemModel(0, 2, r.cobStemming);
    for (int code = 0; code < moods.size(); ++code) {
      auto* name = new QStandardItem(moods[code]);
      // The code sits on the name item because chosenCode reads item data through the model
      // column, which is column 1.
      name->setData(code, Qt::UserRole);
      model->appendRow({new QStandardItem(QString::number(code)), name});
    }
    model->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("Stemming")});
    r.cobStemming->setModel(model);
    r.cobStemming->setModelColumn(1);
    r.cobStemming->setCurrentIndex(-1);
    // The code column is sized to fit two digits plus a margin.
    if (auto* view = qobject_cast<QTableView*>(r.cobStemming->view()))
      view->setColumnWidth(0, view->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 12);
    // Scores run from 0 through track::kMaxScore, and each item's data is its number.
    for (int s = 0; s <= track::kMaxScore; ++s) r.cobScore->addItem(QString::number(s), s);
    r.cobScore->setCurrentIndex(-1);
    r.cobJaar1->addItems(searchkeys::operatorNames());
    r.cobJaar2->addItems(searchkeys::operatorNames());
    r.cobOperator->addItems(searchkeys::operatorNames());
    // No operator is chosen until keyChosen preselects the first one for its key; cobJaar2 stays
    // at -1 until the user picks one.
    r.cobJaar2->setCurrentIndex(-1);
    r.cobOperator->setCurrentIndex(-1);
    r.cobJaar1->setCurrentIndex(-1);
  }
}

void SearchWindow::keyChosen(int row) {
  SearchRowControls& r = ui_.rows[row];
  // Everything is hidden first, so changing the key leaves only the new key's controls visible.
  for (QWidget* w : r.values()) w->hide();
  // The list index is taken as the Key, so the order of keyNames() must follow Key's enumerators.
  switch (static_cast<Key>(r.cobSleutel->currentIndex())) {
    case Key::None: break;
    case Key::Performer: r.txtUitv->show(); break;
    case Key::Title: r.txtTitel->show(); break;
    case Key::Year:
      for (QWidget* w : {static_cast<QWidget*>(r.cobJaar1), static_cast<QWidget*>(r.txtJaar1),
                         static_cast<QWidget*>(r.lblEn), static_cast<QWidget*>(r.cobJaar2),
                         static_cast<QWidget*>(r.txtJaar2)})
        w->show();
      r.cobJaar1->setCurrentIndex(0);
      break;
    case Key::Tempo: r.cobTempo->show(); break;
    case Key::Language: r.cobTaal->show(); break;
    case Key::Genre: r.cobGenre->show(); break;
    case Key::Mood: r.cobStemming->show(); break;
    case Key::Voice: r.cobStem->show(); break;
    case Key::Score: r.cobScore->show(); break;
    case Key::ImportDate:
      r.cobOperator->show();
      r.cobStart->show();
      r.cobOperator->setCurrentIndex(0);
      break;
  }
}

// Only the key is unselected; the hidden controls keep what was typed in them.
void SearchWindow::clearRow(int row) {
  SearchRowControls& r = ui_.rows[row];
  for (QWidget* w : r.values()) w->hide();
  r.cobSleutel->setCurrentIndex(-1);
}

// Every control of every row is read, whatever the row's key. Mood, voice and score come through
// chosenCode, so text that names no item leaves them unset.
searchkeys::KeyRows SearchWindow::rowsAsTyped() const {
  searchkeys::KeyRows rows;
  for (int i = 0; i < 4; ++i) {
    const SearchRowControls& c = ui_.rows[i];
    searchkeys::KeyRow& r = rows[i];
    r.key = static_cast<Key>(c.cobSleutel->currentIndex());
    r.performer = c.txtUitv->text();
    r.title = c.txtTitel->text();
    r.yearOperator = c.cobJaar1->currentIndex();
    r.year = c.txtJaar1->text();
    r.secondYearOperator = c.cobJaar2->currentIndex();
    r.secondYear = c.txtJaar2->text();
    r.tempo = c.cobTempo->currentText();
    r.language = c.cobTaal->currentText();
    r.genre = c.cobGenre->currentText();
    if (const auto code = chosenCode(c.cobStemming)) r.mood = static_cast<int>(*code);
    r.voice = chosenCode(c.cobStem);
    if (const auto score = chosenCode(c.cobScore)) r.score = static_cast<int>(*score);
    r.dateOperator = c.cobOperator->currentIndex();
    r.date = c.cobStart->date();
  }
  return rows;
}

// This maps a refusal's field to the control that gets focus; a field outside these cases gives
// nullptr, and then no focus is set.
QWidget* SearchWindow::controlOf(int row, Field f) const {
  const SearchRowControls& r = ui_.rows[row];
  switch (f) {
    case Field::Performer: return r.txtUitv;
    case Field::Title: return r.txtTitel;
    case Field::Year: return r.txtJaar1;
    case Field::SecondYear: return r.txtJaar2;
    case Field::Tempo: return r.cobTempo;
    case Field::Language: return r.cobTaal;
    case Field::Genre: return r.cobGenre;
    case Field::Mood: return r.cobStemming;
    case Field::Voice: return r.cobStem;
    case Field::Score: return r.cobScore;
  }
  return nullptr;
}

void SearchWindow::search() {
  auto* list = WindowRegistry::instance().get<TrackListWindow>(wnd::kList);
  // Without an open list window, a search does nothing.
  if (!list) return;
  // While the check owns the list's tracks, a search would replace them under it.
  if (list->checkRunning()) {
    keepOnTop(false);
    msg::exclamation(QStringLiteral("De database wordt gecontroleerd. Zoeken kan weer als de controle klaar is."),
                     QStringLiteral("Database controle"));
    keepOnTop(true);
    return;
  }
  // The result is either a Refusal, which names the row and field at fault, or the Query to show.
  const auto built = searchkeys::build(rowsAsTyped(), list->typeValue());
  if (const auto* refusal = std::get_if<searchkeys::Refusal>(&built)) {
    keepOnTop(false);
    msg::exclamation(refusal->message, QStringLiteral("Ontbrekende gegevens"));
    if (QWidget* w = controlOf(refusal->row, refusal->field)) w->setFocus();
    keepOnTop(true);
    return;
  }
  const Query& q = std::get<Query>(built);
  // The list takes over the query; the search window stays open.
  list->setListQuery(q);
}

void SearchWindow::exit() {
  // The flag is dropped first, so a closed window does not stay marked as on top.
  keepOnTop(false);
  close();
}

void SearchWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The frame is set up only once, on the first show.
  if (framed_) return;
  framed_ = true;
  // The frame of a fixed dialog: a title and a close button, nothing to resize.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    // Setting window flags hides a widget, so the frame is shown again before its size is measured
    // and fixed.
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    frame->show();
    frame->adjustSize();
    frame->setFixedSize(frame->size());
  }
  keepOnTop(true);
}

QWidget* SearchWindow::frame() {
  // Inside the main window, the MDI sub-window carries the flags; on its own, the window itself
  // does.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
  return this;
}

void SearchWindow::keepOnTop(bool on) {
  QWidget* w = frame();
  // An unchanged flag returns early, because setWindowFlag hides the widget, which a visible one
  // must then be shown again after.
  if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  const bool visible = w->isVisible();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) w->show();
}
