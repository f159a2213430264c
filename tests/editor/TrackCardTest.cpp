// The track card: the print button of the editor, its preview, and the card's
// text as it reaches the printer.
#include "EditorTestSupport.h"

#include "widgets/TrackListAccess.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class TrackCard : public EditorTest {
 protected:
  void TearDown() override {
    for (QWidget* w : previews()) delete w;
    EditorTest::TearDown();
  }
  static QList<QWidget*> previews() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmRapport" && w->isVisible()) out << w;
    return out;
  }
  // The card as it comes out of the printer the preview offers first.
  QString printed(const PrinterSeam& seam) {
    const auto shown = previews();
    EXPECT_EQ(shown.size(), 1);
    if (shown.isEmpty()) return {};
    QWidget* preview = shown.first();
    const int before = static_cast<int>(seam.jobs().size());
    QTest::mouseClick(preview->findChild<QPushButton*>("cmdAfdrukken"), Qt::LeftButton);
    auto* button = preview->findChild<QPushButton*>("cmdAfdrukken");
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->isEnabled() && seam.jobs().size() == before + 1; }, 20000));
    lastPdf_ = seam.folder() + "/" + QString::number(before + 1) + ".pdf";
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pdfText(lastPdf_);
  }
  QString lastPdf_;
};

TEST_F(TrackCard, ShowsTheStoredTrackNotWhatTheWindowHoldsUnsaved) {
  installTemplate(inst, "quarnel-track.rpt");
  PrinterSeam seam("Kantoor");
  Row t = sampleTrack();
  t.set("Titel", "<i>Tom & Jerry</i> café");
  t.set("Comment", "Eerste regel & meer");
  t.set("path", wav("waterloo.wav", 2000));
  const qint64 id = insertTrack(t);
  ScriptedMessages msgs;
  openOn(id);
  type("txtTitel", "Niet bewaard");
  click("cmdPrint");
  const QString card = printed(seam);
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  // Each stored value with its label, as the editor shows it.
  const std::pair<const char*, QString> expected[] = {
      {"TAG-code", "TA7"},        {"Tracknummer", "57"}, {"Categorie", "Hits"}, {"Uitvoerder(s) 1", "ABBA"},
      {"Uitvoerder(s) 2", "Abba Fans"}, {"Titel", "<i>Tom & Jerry</i> café"}, {"Jaar", "1974"},
      {"Taal", "Engels"},         {"Genre", "Pop"},      {"Tempo", "Snel"},     {"Lengte", "2:45"},
      {"Intro", "1500"},          {"Cue", "1600"},       {"Outtro", "5000"},    {"Mix", "4000"},
      {"AutoStart", "100"},       {"Start Refrein", "30000"}, {"Stop Refrein", "45000"}, {"BPM", "120,5"},
      {"Commentaar", "Eerste regel & meer"}, {"Bestand", "waterloo.wav"}};
  for (const auto& [label, value] : expected) {
    EXPECT_TRUE(card.contains(QLatin1String(label))) << label;
    EXPECT_TRUE(card.contains(value)) << label << ": " << value.toStdString() << "\n" << card.toStdString();
  }
  EXPECT_FALSE(card.contains("Niet bewaard"));
  EXPECT_EQ(pdfPages(lastPdf_), 1);

  // Saved, the card follows.
  save();
  click("cmdPrint");
  const QString after = printed(seam);
  EXPECT_TRUE(after.contains("NIET BEWAARD"));
}

TEST_F(TrackCard, ATrackSharingItsNumberStillGetsOneCard) {
  installTemplate(inst, "quarnel-track.rpt");
  PrinterSeam seam("Kantoor");
  insertTrack({{"tracknr", 9}, {"Artiest", "CHER"}, {"Titel", "Believe"}});
  const qint64 id = insertTrack({{"tracknr", 9}, {"Artiest", "QUEEN"}, {"Titel", "Innuendo"}});
  insertTrack({{"tracknr", 0}, {"Artiest", "ABBA"}, {"Titel", "Zonder nummer"}});
  ScriptedMessages msgs;
  openOn(id);
  click("cmdPrint");
  const QString card = printed(seam);
  EXPECT_EQ(pdfPages(lastPdf_), 1);
  EXPECT_TRUE(card.contains("Innuendo"));
  EXPECT_FALSE(card.contains("Believe"));
}

TEST_F(TrackCard, WithoutAPrinterTheUserIsWarned) {
  installTemplate(inst, "quarnel-track.rpt");
  PrinterSeam none("");
  const qint64 id = insertTrack({{"Artiest", "QUEEN"}, {"Titel", "Innuendo"}});
  ScriptedMessages msgs;
  openOn(id);
  click("cmdPrint");
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].text, "Er is geen printer geinstalleerd");
  EXPECT_EQ(msgs.asked()[0].title, "Waarschuwing");
  EXPECT_EQ(msgs.asked()[0].icon, msg::Icon::Exclamation);
  EXPECT_EQ(msgs.asked()[0].buttons, msg::Buttons::Ok);
  EXPECT_TRUE(previews().isEmpty());
  EXPECT_EQ(control<QLineEdit>("txtTitel")->text(), "Innuendo");
}

TEST_F(TrackCard, OtherFailuresEndWithoutAMessage) {
  PrinterSeam seam("Kantoor");
  const qint64 id = insertTrack({{"Artiest", "QUEEN"}, {"Titel", "Innuendo"}});
  ScriptedMessages msgs;
  openOn(id);
  click("cmdPrint");  // no template in rep/
  QFile broken(inst.path("rep/quarnel-track.rpt"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(R"({"kind": "card", "table": "Audio", "fields": [{"column": "Titel; DROP TABLE Audio"}]})");
  broken.close();
  click("cmdPrint");  // a template that is refused
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  EXPECT_TRUE(previews().isEmpty());
  EXPECT_TRUE(seam.jobs().isEmpty());
  EXPECT_EQ(tracks().size(), 1);
}

TEST_F(TrackCard, ANewTrackPrintsOnlyOnceItIsSaved) {
  installTemplate(inst, "quarnel-track.rpt");
  PrinterSeam seam("Kantoor");
  insertTrack({{"Artiest", "CHER"}, {"Titel", "Believe"}});
  ScriptedMessages msgs;
  openNew();
  auto* print = control<QToolButton>("cmdPrint");
  EXPECT_FALSE(print->isEnabled());  // it would print another track's card
  click("cmdPrint");
  EXPECT_TRUE(previews().isEmpty());
  fillMinimal("queen", "innuendo");
  save();
  ASSERT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  EXPECT_TRUE(print->isEnabled());
  click("cmdPrint");
  const QString card = printed(seam);
  EXPECT_TRUE(card.contains("INNUENDO"));
  EXPECT_FALSE(card.contains("Believe"));
}

// On a network folder an open read of quarnel.mdb holds every other
// connection's commit off: with the card's preview open, another station's
// write commits at once and this editor stores what the user typed.
class TrackCardOnANetworkFolder : public TrackCard {
 protected:
  NetworkFolderMode network_;  // before the fixture opens a file
};

TEST_F(TrackCardOnANetworkFolder, AnOpenPreviewHoldsNoWriteOff) {
  installTemplate(inst, "quarnel-track.rpt");
  PrinterSeam seam("Kantoor");
  Row stored = sampleTrack();
  stored.set("path", wav("waterloo.wav", 165000));  // plays the 2:45 that is stored
  const qint64 id = insertTrack(stored);
  const qint64 other = insertTrack({{"Artiest", "CHER"}, {"Titel", "Believe"}});
  ScriptedMessages msgs;
  openOn(id);
  // The list's refresh holds the file for a moment, for the read of its ids: here it has ended.
  WindowRegistry::instance().get<TrackListAccess>(wnd::kList)->heldIds();
  click("cmdPrint");
  ASSERT_EQ(previews().size(), 1);

  EXPECT_EQ(writeWithoutWaiting(inst.dbFolder() + "/quarnel.mdb", "UPDATE Audio SET Titel = ? WHERE id = ?",
                                {"Strong Enough", other}).toStdString(), "");
  type("txtTitel", "Waterloo (live)");
  save();
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  EXPECT_EQ(track(id).text("Titel"), "WATERLOO (LIVE)");
  EXPECT_EQ(track(other).text("Titel"), "Strong Enough");
  // The card shows the track as it was stored when it was asked for.
  EXPECT_TRUE(printed(seam).contains("Waterloo"));
  EXPECT_FALSE(pdfText(lastPdf_).contains("LIVE"));
}

}  // namespace
