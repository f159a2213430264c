/*
 * Builds the table of the six reference lists once, at the first call of all(), and finds a list
 * by the name of either of its windows. Each entry sets only what differs from the defaults in
 * RefList. Genres and fades are top-level windows. Only performers are upper-cased and filtered as
 * one types, and only the fade find window can be resized.
 */
#include "reflists/RefLists.h"

namespace reflists {
namespace {

// A box that takes any text and has no unit; the label is read as UTF-8, the names as Latin-1.
BoundBox box(const char* name, const char* column, const char* label) {
  return {QString::fromLatin1(name), QString::fromLatin1(column), QString::fromUtf8(label), false, {}};
}

// The lists come in this order: genres, languages, tempos, performers, voices, fades.
QVector<RefList> members() {
  QVector<RefList> out;

  // Genres and fades set topLevel and get a window of their own; the other four stay children of
  // the main window.
  RefList g;
  g.list = refnames::List::Genres;
  g.window = "frmGenres";
  g.caption = "Genres bijvoegen/verwijderen";
  g.topLevel = true;
  g.dataControl = "datGenres";
  // The maintenance order and the find order use the same column, written in a different case.
  g.order = "[genre]";
  g.boxes = {box("Text2", "Genre", "Genre")};
  g.toolbar = "tlbGenre";
  g.tips[0] = "Genre toevoegen";
  g.tips[1] = "Genre verwijderen";
  g.tips[2] = "Genre opzoeken";
  g.saveTip = "Bewaar de wijziging";
  g.deleteTitle = "Genre verwijderen";
  g.duplicate = "Genre bestaat reeds";
  g.noName = "Geef een genre in";
  g.findWindow = "frmGenreList";
  g.findCaption = "Genrelijst";
  g.findDataControl = "datGenres";
  g.findGrid = "dbgGenres";
  g.findOrder = "[Genre]";
  g.findColumns = {{"Genre", "Genre"}};
  out << g;

  RefList t;
  t.list = refnames::List::Languages;
  t.window = "frmTalen";
  t.caption = "Talen bijvoegen/verwijderen";
  t.dataControl = "datTalen";
  t.order = "[Taal]";
  t.boxes = {box("Text2", "Taal", "Taal")};
  t.toolbar = "tlbTaal";
  t.tips[0] = "Taal toevoegen";
  t.tips[1] = "Taal verwijderen";
  t.tips[2] = "Taal zoeken";
  t.saveTip = "Bewaar de wijziging";
  t.deleteTitle = "Taal verwijderen";
  t.duplicate = "Taal bestaat reeds";
  t.noName = "Geef een taal in";
  t.findWindow = "frmTaalList";
  t.findCaption = "Taallijst";
  t.findDataControl = "datTalen";
  t.findGrid = "dbgTalen";
  t.findOrder = "[Taal]";
  t.findColumns = {{"Taal", "Taal"}};
  out << t;

  RefList m;
  m.list = refnames::List::Tempos;
  m.window = "frmTempos";
  m.caption = "Tempo's bijvoegen/verwijderen";
  m.dataControl = "datTempos";
  m.order = "[tempo]";
  m.boxes = {box("Text2", "tempo", "Tempo")};
  m.toolbar = "tlbTempo";
  m.tips[0] = "Tempo toevoegen";
  m.tips[1] = "Tempo verwijderen";
  m.tips[2] = "Tempo zoeken";
  m.saveTip = "Wijziging bewaren";
  m.deleteTitle = "Tempo verwijderen";
  m.duplicate = "Tempo bestaat reeds";
  m.noName = "Geef een tempo in";
  m.findWindow = "frmTempoList";
  m.findCaption = "Tempolijst";
  m.findDataControl = "datTempo";
  m.findGrid = "dbgTempo";
  m.findOrder = "[Tempo]";
  m.findColumns = {{"Tempo", "tempo"}};
  out << m;

  RefList u;
  u.list = refnames::List::Performers;
  u.window = "frmUitvoerders";
  u.caption = "Uitvoerders bijvoegen/verwijderen";
  u.dataControl = "datUitvoerders";
  u.order = "[uitvoerder]";
  u.boxes = {box("txtUitv", "Uitvoerder", "Uitvoerder(s)")};
  u.toolbar = "tlbUitv";
  u.tips[0] = "Uitvoerder toevoegen";
  u.tips[1] = "Uitvoerder verwijderen";
  u.tips[2] = "Uitvoerder zoeken";
  u.saveTip = "Wijziging bewaren";
  u.deleteTitle = "Uitvoerder verwijderen";
  u.duplicate = "Uitvoerder bestaat reeds";
  u.noName = "Geef een uitvoerder in";
  // Only the performer list stores its names in upper case, at Save and at Close.
  u.upperCase = true;
  u.findWindow = "frmUitvList";
  u.findCaption = "Uitvoerderslijst";
  u.findDataControl = "datUitv";
  u.findGrid = "dbgUitv";
  u.findOrder = "[Uitvoerder]";
  u.findColumns = {{"Uitvoerder(s)", "uitvoerder"}};
  // Only the performer find window gets the search box that narrows its list.
  u.findFilter = true;
  out << u;

  RefList s;
  s.list = refnames::List::Voices;
  s.window = "frmStemmen";
  s.caption = "Stemmen";
  s.dataControl = "datStem";
  s.order = "[stem]";
  s.boxes = {box("Text2", "Stem", "Stem")};
  s.toolbar = "tlbStemmen";
  s.tips[0] = "Stem toevoegen";
  s.tips[1] = "Stem verwijderen";
  s.tips[2] = "Stem opzoeken";
  s.saveTip = "Bewaar de wijziging";
  s.deleteTitle = "Stem verwijderen";
  s.duplicate = "Stem bestaat reeds";
  s.noName = "Geef een stem in";
  s.findWindow = "frmStemList";
  s.findCaption = "Stemmen";
  s.findDataControl = "datStem";
  s.findGrid = "dbgStem";
  s.findOrder = "[Stem]";
  s.findColumns = {{"Stem", "Stem"}};
  out << s;

  RefList f;
  f.list = refnames::List::Fades;
  f.window = "frmFades";
  f.caption = "FadeOutTijden";
  f.topLevel = true;
  f.dataControl = "datFade";
  f.order = "[Desc]";
  // The fade time is the only whole-number box, with its unit shown to the right of it.
  BoundBox time = box("Text2", "FadeTime", "FadeOutTijd");
  time.wholeNumber = true;
  time.unit = "Milliseconden";
  // The description comes first, so it takes the focus when the window is shown.
  f.boxes = {box("Text1", "Desc", "Omschrijving"), time};
  f.toolbar = "tlbFade";
  f.tips[0] = "Fade toevoegen";
  f.tips[1] = "Fade verwijderen";
  f.tips[2] = "Fade opzoeken";
  f.saveTip = "Bewaar de wijziging";
  f.deleteTitle = "Fade verwijderen";
  f.duplicate = "Fade bestaat reeds";
  f.noName = "Geef een omschrijving in";
  f.findWindow = "frmFadeList";
  f.findCaption = "Fade opzoeken";
  f.findDataControl = "datFade";
  f.findGrid = "dbgFade";
  f.findOrder = "[Desc]";
  // Two visible columns after the hidden id, one more than any other list.
  f.findColumns = {{"Omschrijving", "Desc"}, {"Lengte", "FadeTime"}};
  f.findSizable = true;
  out << f;

  return out;
}

}  // namespace

const QVector<RefList>& all() {
  // A function-local static, made at the first call; its elements stay at the same address, which
  // the registry factories rely on.
  static const QVector<RefList> lists = members();
  return lists;
}

const RefList* byWindow(const QString& window) {
  // All twelve window names differ, so any name matches at most one list.
  for (const RefList& l : all())
    if (l.window == window || l.findWindow == window) return &l;
  return nullptr;
}

}  // namespace reflists
