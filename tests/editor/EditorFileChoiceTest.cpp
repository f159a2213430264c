// Choosing a track's sound file in the editor: the "..." button with the
// file's tags, and the double click on the path box without them.
#include "EditorTestSupport.h"

#include "TagFiles.h"
#include "WavFile.h"
#include "ManualAudioOutput.h"
#include "editor/PreviewPanel.h"

#include <QComboBox>
#include <QLCDNumber>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace {

// Last line of the tag question, added after the found tags in every expected text.
const QString kQuestion = QStringLiteral("Mogen deze gegevens in de database ingevuld worden ?");

// Opens the editor on a stored CHER track whose sound file is a 100000 ms WAV, with GUNS N' ROSES
// already in Uitvoerder, so tests can see which fields and lists a chosen file changes.
class EditorFileChoice : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    refDb.insert("Uitvoerder", {{"Uitvoerder", "GUNS N' ROSES"}});
    previous = wav("previous.wav", 100000);
    openOn(insertTrack({{"Artiest", "CHER"}, {"Titel", "Believe"}, {"Jaartal", 1998}, {"Genre", "Pop"},
                        {"Type", "HITS"}, {"Taal", "Engels"}, {"Tempo", "Snel"}, {"path", previous}}));
  }
  // Copies the MP3 fixture into the program folder and writes the given tags; a failed tag write
  // fails the test without stopping it.
  QString mp3(const char* name, const TestTags& tags) {
    const QString p = copyMp3Fixture(inst.programFolder(), name);
    EXPECT_TRUE(tagMp3(p, tags));
    return p;
  }
  // Reads the shown text of a combo box or a line edit; the named widget must be one of the two.
  QString text(const char* name) {
    QWidget* w = editor()->findChild<QWidget*>(name);
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return qobject_cast<QLineEdit*>(w)->text();
  }
  int panel(const char* name) { return control<QLCDNumber>(name)->intValue(); }
  // Lists one column of a reference table in id order, so rows added by a choice come last.
  QStringList names(const char* table, const char* column) {
    QStringList out;
    for (const Row& r : refDb.rows(QStringLiteral("SELECT [%1] FROM [%2] ORDER BY id").arg(column, table)))
      out << r.text(column);
    return out;
  }
  // The "..." button, choosing `path` in the dialog and answering the question when one is expected.
  void choose(const QString& path, std::optional<msg::Answer> answer = msg::Answer::Yes) {
    // The path is queued before the answer because the file dialog is asked first and the tag
    // question second; nullopt queues no answer where no question may come.
    msgs.answerText(path);
    if (answer) msgs.answer(*answer);
    click("cmdFile");
  }
  // Finds the tag question by kind and title among all prompts; nullptr means none was asked.
  const msg::Asked* question() const {
    for (const msg::Asked& a : msgs.asked())
      if (a.kind == msg::Kind::Message && a.title == "Trackgegevens") return &a;
    return nullptr;
  }

  // Drives the player's time in AFileThatCannotBeOpenedChangesNothing, where advance(2000) sets
  // the position checked at the end.
  ManualClock clock;
  ScriptedMessages msgs;
  QString previous;
};

TEST_F(EditorFileChoice, AsksOnceWithWhatTheTagsSay) {
  const QString path = mp3("patience.mp3", {"Guns N' Roses", "Patience", "Rock", 1989});
  choose(path);
  ASSERT_GE(msgs.asked().size(), 2u);
  // The file dialog comes first; the tag question follows it.
  const msg::Asked& dialog = msgs.asked()[0];
  EXPECT_EQ(dialog.kind, msg::Kind::OpenFile);
  EXPECT_EQ(dialog.text, "Bestand openen");
  EXPECT_EQ(dialog.filter, "Geluidsbestanden (*.MP3 *.MP2 *.WAV)");
  ASSERT_NE(question(), nullptr);
  // Artist, title, year, genre in that order, the texts as the tags hold them, case unchanged;
  // there is no blank after "Artiest :".
  EXPECT_EQ(question()->text, "Gevonden gegevens : \nArtiest :Guns N' Roses\nTitel : Patience\nJaartal : 1989\n"
                              "Genre : Rock\n" + kQuestion);
  EXPECT_EQ(question()->icon, msg::Icon::Question);
  EXPECT_EQ(question()->buttons, msg::Buttons::YesNo);

  // With the file chosen, the player holds it and the slider spans its length in ms; the seconds
  // box and the millisecond panel show its parts, for example 100000 ms gives 40 seconds and 0 ms.
  EXPECT_EQ(text("txtPath"), path);
  EXPECT_EQ(editor()->preview().player().fileName(), path);
  const qint64 length = editor()->preview().player().length();
  EXPECT_EQ(control<QSlider>("sliPlay")->maximum(), length);
  EXPECT_EQ(text("txtSec"), QString::number(length / 1000 % 60));
  EXPECT_EQ(panel("ledMilli"), length % 1000);
}

TEST_F(EditorFileChoice, YesFindsThePerformerInAnyCaseAndAddsAMissingGenre) {
  const QStringList performers = names("Uitvoerder", "Uitvoerder");
  choose(mp3("patience.mp3", {"guns n' roses", "Patience", "Nederrock", 1989}));
  // Performer matching ignores case, so "guns n' roses" finds the stored row and adds none; the
  // field then shows the stored GUNS N' ROSES, while the unknown genre is appended as read.
  EXPECT_EQ(names("Uitvoerder", "Uitvoerder"), performers) << "no second row in other letters";
  EXPECT_EQ(names("Genres", "Genre"), QStringList({"Pop", "Rock", "Chanson", "Nederrock"}));
  EXPECT_EQ(text("dbcUitvoerders"), "GUNS N' ROSES");
  // Titles are upper-cased when taken from the tags; the genre is not.
  EXPECT_EQ(text("txtTitel"), "PATIENCE");
  EXPECT_EQ(text("txtJaar"), "1989");
  EXPECT_EQ(text("cobGenre"), "Nederrock") << "the genre as read";
  // The window title follows the new performer and title.
  EXPECT_EQ(editor()->windowTitle(), "GUNS N' ROSES - PATIENCE");
  // The lists show the names at once.
  auto* genres = control<LookupCombo>("cobGenre");
  // ensureLoaded fills the combo, so findText sees the added genre without reopening the editor.
  genres->ensureLoaded();
  EXPECT_GE(genres->findText("Nederrock"), 0);
}

TEST_F(EditorFileChoice, YesAddsAMissingPerformerWithItsApostrophe) {
  // A performer not yet stored is added upper-cased, trailing apostrophe included; the known genre
  // Rock adds no row.
  choose(mp3("a.mp3", {"Guns N' Roses'", "Yesterdays", "Rock", 1991}));
  EXPECT_EQ(names("Uitvoerder", "Uitvoerder").last(), "GUNS N' ROSES'");
  EXPECT_EQ(names("Genres", "Genre"), QStringList({"Pop", "Rock", "Chanson"}));
  EXPECT_EQ(text("dbcUitvoerders"), "GUNS N' ROSES'");
  auto* performers = control<LookupCombo>("cobArtiest2");
  performers->ensureLoaded();
  EXPECT_GE(performers->findText("GUNS N' ROSES'"), 0);
}

TEST_F(EditorFileChoice, AnEmptyGenreAddsNothingAndKeepsTheGenre) {
  const qint64 genresBefore = refDb.scalar("SELECT COUNT(*) FROM Genres").toLongLong();
  choose(mp3("a.mp3", {"Nirvana", "Lithium", "", 1991}));
  ASSERT_NE(question(), nullptr);
  // An empty genre tag shows as an empty line in the question, and cobGenre keeps the track's Pop
  // with no new Genres row.
  EXPECT_TRUE(question()->text.contains("\nGenre : \n"));
  EXPECT_EQ(refDb.scalar("SELECT COUNT(*) FROM Genres").toLongLong(), genresBefore);
  EXPECT_EQ(text("cobGenre"), "Pop");
  EXPECT_EQ(text("dbcUitvoerders"), "NIRVANA");
}

// WAV files tagged by Windows tools hold their INFO texts in Windows-1252.
TEST_F(EditorFileChoice, WindowsTextsInAWavFileAreReadAsTheyWereWritten) {
  const QString path = inst.path("cafe.wav");
  ASSERT_TRUE(writeWavMs(path, 3000));
  // The expected texts below show these bytes read as é, è and an en dash.
  ASSERT_TRUE(appendWavInfo(path, {{"IART", "Caf\xE9 Del Mar"}, {"INAM", "Cr\xE8me"}, {"IGNR", "Chill\x96Out"},
                                   {"ICRD", "2001"}}));
  choose(path);
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(question()->text, "Gevonden gegevens : \nArtiest :Café Del Mar\nTitel : Crème\nJaartal : 2001\n"
                              "Genre : Chill–Out\n" + kQuestion);
  // Upper-casing covers accented letters: Café becomes CAFÉ in the field and in Uitvoerder.
  EXPECT_EQ(text("dbcUitvoerders"), "CAFÉ DEL MAR");
  EXPECT_EQ(text("txtTitel"), "CRÈME");
  EXPECT_EQ(text("cobGenre"), "Chill–Out");
  EXPECT_EQ(names("Uitvoerder", "Uitvoerder").last(), "CAFÉ DEL MAR");
}

// A tag without a year leaves the year shown, as an empty genre leaves the
// genre; the track then saves with it.
TEST_F(EditorFileChoice, ATagWithoutAYearKeepsTheYearShown) {
  choose(mp3("a.mp3", {"Nirvana", "Lithium", "Grunge", 0}));
  ASSERT_NE(question(), nullptr);
  // A year of 0 counts as no year: the question shows an empty Jaartal line, and txtJaar keeps
  // 1998.
  EXPECT_TRUE(question()->text.contains("\nJaartal : \nGenre : Grunge\n")) << question()->text.toStdString();
  EXPECT_EQ(text("dbcUitvoerders"), "NIRVANA");
  EXPECT_EQ(text("txtJaar"), "1998");
  msgs.clear();
  save();
  // The kept year is valid, so the save asks nothing.
  EXPECT_TRUE(msgs.asked().empty()) << msgs.texts().join("|").toStdString();
  EXPECT_EQ(tracks()[0].integer("Jaartal"), 1998);
  EXPECT_EQ(tracks()[0].text("Artiest"), "NIRVANA");
}

TEST_F(EditorFileChoice, NoLeavesTheFieldsAndTheListsAlone) {
  const QString path = mp3("a.mp3", {"Nirvana", "Lithium", "Grunge", 1991});
  const QStringList performers = names("Uitvoerder", "Uitvoerder");
  // No still sets the file itself, but no field or list changes.
  choose(path, msg::Answer::No);
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(text("dbcUitvoerders"), "CHER");
  EXPECT_EQ(text("txtTitel"), "Believe");
  EXPECT_EQ(text("txtJaar"), "1998");
  EXPECT_EQ(text("cobGenre"), "Pop");
  EXPECT_EQ(names("Uitvoerder", "Uitvoerder"), performers);
  EXPECT_EQ(text("txtPath"), path) << "the file itself is chosen";
}

TEST_F(EditorFileChoice, TagsAreShownAsPlainTextAndTheChoiceWritesOnlyTwoLists) {
  // Row counts of the four lists the choice must not touch; only Uitvoerder and Genres may grow.
  const auto counts = [this] {
    QStringList out;
    for (const char* t : {"Talen", "Tempos", "Stemmen", "Fades"})
      out << refDb.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toString();
    return out;
  };
  const QStringList before = counts();
  choose(mp3("a.mp3", {"AC\nDC", "Back\rIn Black", "Hard\x01Rock", 1980}));
  ASSERT_NE(question(), nullptr);
  // Line breaks and control characters in tags become single spaces, both in the question and in
  // the stored names.
  EXPECT_TRUE(question()->text.startsWith("Gevonden gegevens : \nArtiest :AC DC\nTitel : Back In Black\n"));
  EXPECT_EQ(text("dbcUitvoerders"), "AC DC");
  EXPECT_EQ(names("Genres", "Genre").last(), "Hard Rock");
  EXPECT_EQ(counts(), before);
  // The choice itself saves no track: only the original CHER row exists.
  EXPECT_TRUE(tracks().size() == 1 && tracks()[0].text("Artiest") == "CHER") << "no track is written";
}

TEST_F(EditorFileChoice, AFileWithoutPerformerOrWithAYearTooLargeAsksNothing) {
  // 4320 ms is shown as 4 in txtSec and 320 on ledMilli.
  const QString bare = wav("bare.wav", 4320);
  // A file with no performer tag brings no question, so no answer is queued.
  choose(bare, std::nullopt);
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(text("txtPath"), bare);
  EXPECT_EQ(text("txtSec"), "4");
  EXPECT_EQ(panel("ledMilli"), 320);

  // A year of five figures, in an APE tag and in an ID3v2 tag alike: never cut to four.
  const QString far = copyMp3Fixture(inst.programFolder(), "far.mp3");
  // A year of 70000 is too large, so the file is taken without a question, and the fields keep
  // CHER and 1998 for both tag kinds.
  ASSERT_TRUE(tagMp3Ape(far, {"Future Band", "Later", "Pop", 70000}));
  const QString id3 = mp3("far2.mp3", {"Future Band", "Later", "Pop", 70000});
  for (const QString& path : {far, id3}) {
    msgs.clear();
    choose(path, std::nullopt);
    EXPECT_EQ(question(), nullptr) << path.toStdString();
    EXPECT_EQ(text("txtPath"), path);
    EXPECT_EQ(text("dbcUitvoerders"), "CHER");
    EXPECT_EQ(text("txtJaar"), "1998");
  }
}

TEST_F(EditorFileChoice, AFileThatCannotBeOpenedChangesNothing) {
  // Playback of the previous file starts and moves 2000 ms, so the test can check that a failed
  // choice stops the player yet leaves its file and position.
  click("cmdStart");
  clock.advance(2000);
  const QString notSound = inst.path("notes.mp3");
  {
    QFile f(notSound);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 3000 'x' bytes under an MP3 name: not sound data.
    f.write(QByteArray(3000, 'x'));
  }
  for (const QString& path : {notSound, inst.path("db")}) {
    msgs.clear();
    choose(path, std::nullopt);
    // The file dialog and the error message only, with no tag question.
    ASSERT_EQ(msgs.asked().size(), 2u) << path.toStdString();
    EXPECT_EQ(msgs.asked()[1].text, "Het bestand kan niet als geluidsbestand gelezen worden");
    EXPECT_EQ(msgs.asked()[1].title, "Bestand openen");
    EXPECT_EQ(msgs.asked()[1].icon, msg::Icon::Exclamation);
    EXPECT_EQ(text("txtPath"), previous);
    // 1 minute 40 seconds is the previous file's 100000 ms, still shown.
    EXPECT_EQ(text("txtMin"), "1");
    EXPECT_EQ(text("txtSec"), "40");
    EXPECT_EQ(control<QSlider>("sliPlay")->maximum(), 100000);
    EXPECT_EQ(editor()->preview().player().fileName(), previous);
  }
  EXPECT_FALSE(editor()->preview().player().playing()) << "the choice stops the player";
  EXPECT_EQ(editor()->preview().player().position(), 2000);
}

TEST_F(EditorFileChoice, CancelChangesNothing) {
  // Cancel answers the file dialog itself, so nothing is chosen.
  msgs.answer(msg::Answer::Cancel);
  click("cmdFile");
  EXPECT_EQ(text("txtPath"), previous);
  EXPECT_EQ(editor()->preview().player().fileName(), previous);
}

TEST_F(EditorFileChoice, TheDoubleClickReadsNoTagsButSetsTheWholeLength) {
  const QString path = mp3("a.mp3", {"Nirvana", "Lithium", "Grunge", 1991});
  msgs.answerText(path);
  QTest::mouseDClick(control<QLineEdit>("txtPath"), Qt::LeftButton);
  // The double click on txtPath asks only the file dialog and reads no tags, so the performer
  // stays CHER, yet length, slider and panel follow the new file as with the button.
  ASSERT_EQ(msgs.asked().size(), 1u);
  EXPECT_EQ(msgs.asked()[0].kind, msg::Kind::OpenFile);
  EXPECT_EQ(text("txtPath"), path);
  EXPECT_EQ(text("dbcUitvoerders"), "CHER");
  const qint64 length = editor()->preview().player().length();
  EXPECT_EQ(control<QSlider>("sliPlay")->maximum(), length);
  EXPECT_EQ(panel("ledMilli"), length % 1000);
}

TEST_F(EditorFileChoice, ANameEndingInABlankIsOpenedAndSavedAsChosen) {
  // The trailing blank must survive opening and saving without being trimmed.
  const QString path = inst.path("blank.wav ");
  ASSERT_TRUE(QFile::copy(wav("blank.wav", 3000), path));
  choose(path, std::nullopt);
  EXPECT_EQ(msgs.asked().size(), 1u) << "the dialog only";
  EXPECT_EQ(text("txtPath"), path);
  EXPECT_EQ(editor()->preview().player().fileName(), path);
  EXPECT_EQ(editor()->preview().player().length(), 3000);
  save();
  const Row stored = tracks()[0];
  EXPECT_EQ(stored.text("path"), path);
  // 3000 ms is stored as 3 seconds.
  EXPECT_EQ(stored.integer("LengteSec"), 3);
  ASSERT_EQ(journal().size(), 1);
  // One journal entry, with action 3 for a new sound file.
  EXPECT_EQ(journal()[0].integer("Action"), 3) << "a new sound file";
}

}  // namespace
