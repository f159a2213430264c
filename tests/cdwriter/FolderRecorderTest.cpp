// The folder recorder: what a write leaves in the folder, what an erase
// takes away, and the writes it refuses.
#include "cdwriter/FolderRecorder.h"

#include "WavFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <functional>

namespace {

using cdwriter::FolderRecorder;

// Holds one errorEx emission, its code and its text; the defaulted equality lets a whole list of
// errors be compared in one EXPECT_EQ.
struct Error {
  int code;
  QString text;
  bool operator==(const Error&) const = default;
};
// Lets gtest print an Error as its code and text in a failure message, instead of as raw bytes.
void PrintTo(const Error& e, std::ostream* os) { *os << e.code << " " << e.text.toStdString(); }

// Each test starts with a fresh temporary directory holding an empty "recorder" folder and two
// source WAV files; errors_ collects every errorEx of the recorder, in order of emission.
class FolderRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_.filePath("recorder");
    QDir().mkpath(folder_);
    // CD audio holds 588 stereo frames a sector (2352 bytes / 4), so one second at 44.1 kHz is
    // 44100 / 588 = 75 sectors; the 44101 frames of two_ come to 75.002 sectors, so a partial
    // sector makes the 76th.
    one_ = dir_.filePath("one.wav");   // 1 s at 44.1 kHz stereo: 75 sectors
    two_ = dir_.filePath("two.wav");   // 48001 frames of 48 kHz mono: 44101 frames, 76 sectors
    ASSERT_TRUE(writeWav(one_, 44100, 44100, 2));
    ASSERT_TRUE(writeWav(two_, 48001, 48000, 1));
    // The recorder is built only after the folder exists, so it finds its folder from the start.
    make();
  }
  // Replaces any earlier recorder on the same folder with a fresh one; errors_ is not cleared
  // here, so its errors keep adding to those already collected.
  void make() {
    w_ = std::make_unique<FolderRecorder>(folder_);
    QObject::connect(w_.get(), &cdwriter::CdWriter::errorEx,
                     [this](int code, const QString& text) { errors_.push_back({code, text}); });
  }
  // Writes the listed tracks and waits for the run's end.
  bool writeAndWait() {
    // The spy is set up before the write starts, so an end signalled quickly is not missed.
    QSignalSpy ended(w_.get(), &cdwriter::CdWriter::operationEnded);
    w_->writeDisc(0);
    // A refused write never starts and signals no end, so returning at once spares a ten-second
    // wait.
    if (!w_->isBusy()) return false;
    // The first argument of operationEnded tells whether the run succeeded.
    return ended.wait(10000) && ended.at(0).at(0).toBool();
  }
  // Unlike writeAndWait, a refused erase is not caught early and costs the full five-second wait.
  bool eraseAndWait() {
    QSignalSpy ended(w_.get(), &cdwriter::CdWriter::operationEnded);
    w_->eraseDisc(true);
    return ended.wait(5000) && ended.at(0).at(0).toBool();
  }
  // Hidden and system entries are listed too, so a leftover temporary file of any name would show
  // up in the comparisons.
  QStringList entries() const {
    return QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  QTemporaryDir dir_;
  QString folder_, one_, two_;
  std::unique_ptr<FolderRecorder> w_;
  std::vector<Error> errors_;
};

// Each track takes its sectors plus 150 more, all counted at 2048 bytes a sector: 75 sectors give
// (75 + 150) * 2048 = 460800 bytes.
qint64 discBytes(qint64 sectors) { return (sectors + 150) * 2048; }

TEST_F(FolderRecorderTest, WritesNumberedWavFilesAndATocAndThenReadsClosed) {
  w_->initializeWriter();
  EXPECT_EQ(w_->recorderNames(), QStringList({"Folder recorder"}));
  w_->refreshMedia();
  EXPECT_EQ(w_->discType(), cdwriter::kCdRw);
  EXPECT_EQ(w_->discStatus(), cdwriter::kBlank);
  EXPECT_EQ(w_->usedSpace(), 0);
  // A blank disc offers 359849 sectors of 2048 bytes, 736970752 bytes, all of them free.
  EXPECT_EQ(w_->capacity(), 359849LL * 2048);
  EXPECT_EQ(w_->freeSpace(), 359849LL * 2048);
  w_->addTrack(one_);
  w_->addTrack(two_);
  // (75 + 150) + (76 + 150) = 451 sectors, 923648 bytes, before anything is written.
  EXPECT_EQ(w_->estimatedWriteSize(), discBytes(75) + discBytes(76));

  QList<int> progress;
  // Progress values are kept in order, so the last one reported can be checked as 100.
  QObject::connect(w_.get(), &cdwriter::CdWriter::operationProgress, [&](int p) { progress << p; });
  QSignalSpy changed(w_.get(), &cdwriter::CdWriter::mediaChange);
  QSignalSpy ended(w_.get(), &cdwriter::CdWriter::operationEnded);
  w_->writeDisc(0);
  EXPECT_EQ(w_->currentOperation(), cdwriter::kWriting);
  // While it writes, the recorder answers nothing else.
  w_->refreshMedia();
  w_->ejectDisc();
  w_->writeDisc(0);
  w_->eraseDisc(true);
  EXPECT_EQ(errors_.size(), 4u);
  for (const Error& e : errors_) EXPECT_EQ(e.code, -104);
  ASSERT_TRUE(ended.wait(10000));
  EXPECT_TRUE(ended.at(0).at(0).toBool());
  // A finished write counts as one change of medium.
  EXPECT_EQ(changed.count(), 1);
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.last(), 100);

  EXPECT_EQ(entries(), QStringList({"01.wav", "02.wav", "toc.txt"}));  // no temporary file left
  // Every track comes out as 44.1 kHz stereo 16-bit PCM whatever its source: a 44-byte header and
  // sectors * 2352 bytes, so two_ with 44101 frames gets 76 * 588 = 44688 frames, the last sector
  // filled up.
  for (const auto& [name, sectors] : {std::pair{"01.wav", 75}, std::pair{"02.wav", 76}}) {
    const QString path = folder_ + "/" + name;
    EXPECT_EQ(QFileInfo(path).size(), 44 + sectors * 2352);
    // The written files must be readable by other users.
    EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ReadOther) << name;
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_TRUE(f) << name;
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.frames, sectors * 588);
    sf_close(f);
  }
  QFile toc(folder_ + "/toc.txt");
  ASSERT_TRUE(toc.open(QIODevice::ReadOnly));
  // Each toc line holds the two-digit track number, its sector count and the source path it came
  // from.
  EXPECT_EQ(QString::fromUtf8(toc.readAll()), QStringLiteral("01 75 %1\n02 76 %2\n").arg(one_, two_));

  // Once the toc exists the medium reads as closed, with every byte of the write counted as used.
  w_->refreshMedia();
  EXPECT_EQ(w_->discStatus(), cdwriter::kClosed);
  EXPECT_EQ(w_->usedSpace(), discBytes(75) + discBytes(76));
  EXPECT_EQ(w_->freeSpace(), 0);
  errors_.clear();
  w_->writeDisc(0);  // a closed disc takes nothing more
  EXPECT_EQ(errors_, std::vector<Error>({{-5, "The disc is not blank"}}));
}

// After writing 01.wav and toc.txt, the folder also gets names a track file does not have: one or
// three digits, a directory and a link named like a track, a note; the erase must take away only
// the two files of the write.
TEST_F(FolderRecorderTest, EraseDeletesOnlyItsOwnRegularFiles) {
  w_->initializeWriter();
  w_->addTrack(one_);
  ASSERT_TRUE(writeAndWait());
  const QString outside = dir_.filePath("outside.wav");
  ASSERT_TRUE(writeWav(outside, 100));
  QFile(folder_ + "/notes.txt").open(QIODevice::WriteOnly);
  QFile(folder_ + "/1.wav").open(QIODevice::WriteOnly);
  QFile(folder_ + "/100.wav").open(QIODevice::WriteOnly);
  QDir(folder_).mkdir("03.wav");
  QFile::link(outside, folder_ + "/04.wav");
  QList<int> operations;
  // The operation is sampled at each progress report, to tell that the erase reports as an erase
  // and not as a write.
  QObject::connect(w_.get(), &cdwriter::CdWriter::operationProgress,
                   [&](int) { operations << w_->currentOperation(); });
  ASSERT_TRUE(eraseAndWait());
  EXPECT_EQ(entries(), QStringList({"03.wav", "04.wav", "1.wav", "100.wav", "notes.txt"}));
  EXPECT_TRUE(QFileInfo(outside).isFile());
  EXPECT_TRUE(operations.contains(cdwriter::kErasing));  // its progress reads as an erase's
  w_->refreshMedia();
  EXPECT_EQ(w_->discStatus(), cdwriter::kBlank);
  EXPECT_EQ(w_->usedSpace(), 0);
  EXPECT_TRUE(errors_.empty());
}

// A link named 01.wav that leads out of the folder is replaced by the written track; the file it
// pointed to keeps its content.
TEST_F(FolderRecorderTest, AWriteReplacesALinkInTheFolderWithoutWritingThroughIt) {
  const QString outside = dir_.filePath("keep.txt");
  QFile keep(outside);
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("keep");
  keep.close();
  QFile::link(outside, folder_ + "/01.wav");
  w_->initializeWriter();
  w_->addTrack(one_);
  ASSERT_TRUE(writeAndWait());
  ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
  EXPECT_EQ(keep.readAll(), "keep");
  EXPECT_FALSE(QFileInfo(folder_ + "/01.wav").isSymLink());
  EXPECT_EQ(QFileInfo(folder_ + "/01.wav").size(), 44 + 75 * 2352);
}

// A WAV file that says it holds `sectors` sectors of CD audio, without
// taking the room: the data is a hole in the file.
bool writeHugeWav(const QString& path, qint64 sectors) {
  // 20000 sectors make 47040000 bytes and 359700 sectors 846014400, both within 32 bits; the
  // header then gives PCM (1), two channels, 44100 Hz, 176400 bytes a second (44100 * 4), 4-byte
  // frames of 16-bit samples.
  const quint32 data = static_cast<quint32>(sectors * 2352);
  QByteArray h(44, '\0');
  memcpy(h.data(), "RIFF", 4);
  qToLittleEndian<quint32>(36 + data, h.data() + 4);
  memcpy(h.data() + 8, "WAVEfmt ", 8);
  qToLittleEndian<quint32>(16, h.data() + 16);
  qToLittleEndian<quint16>(1, h.data() + 20);
  qToLittleEndian<quint16>(2, h.data() + 22);
  qToLittleEndian<quint32>(44100, h.data() + 24);
  qToLittleEndian<quint32>(176400, h.data() + 28);
  qToLittleEndian<quint16>(4, h.data() + 32);
  qToLittleEndian<quint16>(16, h.data() + 34);
  memcpy(h.data() + 36, "data", 4);
  qToLittleEndian<quint32>(data, h.data() + 40);
  QFile f(path);
  // The resize makes the file as long as its header claims without writing the data; any step that
  // fails gives false.
  return f.open(QIODevice::WriteOnly) && f.write(h) == 44 && f.resize(44 + qint64(data));
}

// The write has to fail after it has begun, so the first track must be long enough to keep the
// recorder busy while the second is cut to nothing.
TEST_F(FolderRecorderTest, AWriteThatFailsPartWayLeavesTheFolderAsItWas) {
  // What the folder held before: a track number of an older disc, a note.
  QFile stray(folder_ + "/05.wav");
  ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
  stray.write("older");
  stray.close();
  QFile(folder_ + "/notes.txt").open(QIODevice::WriteOnly);
  const QStringList before = entries();
  // A first track long enough to be written for a while, and a second that
  // goes away once the write has started.
  const QString longer = dir_.filePath("longer.wav");
  // 20000 sectors, about 47 MB of audio, keep the write running long enough for the truncation
  // below to happen first.
  ASSERT_TRUE(writeHugeWav(longer, 20000));
  w_->initializeWriter();
  w_->addTrack(longer);
  w_->addTrack(two_);
  QSignalSpy ended(w_.get(), &cdwriter::CdWriter::operationEnded);
  w_->writeDisc(0);
  ASSERT_TRUE(w_->isBusy());
  // two_ was readable when it was listed; emptied now, it fails only when its turn comes, giving
  // -1 and not a refusal before the start.
  ASSERT_TRUE(QFile::resize(two_, 0));
  ASSERT_TRUE(ended.wait(20000));
  EXPECT_FALSE(ended.at(0).at(0).toBool());
  EXPECT_EQ(errors_, std::vector<Error>({{-1, "Track 2 cannot be read: " + two_}}));
  // Both the older 05.wav and the note survive, and no track of the failed run stays behind.
  EXPECT_EQ(entries(), before);  // not a track of it, no temporary file
  w_->refreshMedia();
  EXPECT_EQ(w_->discStatus(), cdwriter::kBlank);

  // The next write, shorter than the disc the stray file belonged to, leaves
  // only its own tracks.
  errors_.clear();
  w_->clearTracks();
  w_->addTrack(one_);
  // A successful write removes the stray 05.wav, a track number above its own, while the note
  // stays.
  ASSERT_TRUE(writeAndWait());
  EXPECT_EQ(entries(), QStringList({"01.wav", "notes.txt", "toc.txt"}));
  EXPECT_TRUE(errors_.empty());
}

// list fills the recorder's track list and errors gives the errors expected; both take the
// temporary directory, since the paths are known only at run time.
struct RefusalCase {
  const char* name;
  std::function<void(FolderRecorderTest&, cdwriter::CdWriter&, const QString& dir)> list;
  std::function<std::vector<Error>(const QString& dir)> errors;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with a RefusalCase parameter, so each case runs on a fresh recorder and
// folder.
class Refusals : public FolderRecorderTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, NothingIsWrittenAndTheReasonIsReported) {
  const RefusalCase c = GetParam();
  w_->initializeWriter();
  // Adding tracks may itself report errors, which count together with those of the write.
  c.list(*this, *w_, dir_.path());
  w_->writeDisc(0);
  EXPECT_FALSE(w_->isBusy());
  EXPECT_EQ(errors_, c.errors(dir_.path()));
  // A refused write leaves the folder empty, not even a toc.
  EXPECT_TRUE(entries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Write, Refusals,
    ::testing::Values(
        RefusalCase{"no_tracks", [](auto&, auto&, const QString&) {},
                    [](const QString&) { return std::vector<Error>{{-4, "No tracks to write"}}; }},
        RefusalCase{"a_track_that_cannot_be_read",
                    [](auto&, cdwriter::CdWriter& w, const QString& d) {
                      // Only one.wav can be read, so the estimate below counts its 75 sectors
                      // alone.
                      w.addTrack(d + "/one.wav");
                      w.addTrack(d + "/gone.wav");
                      // The unreadable file listed twice is reported once, and the first copy, in
                      // place 2 of the list, is the track the write names.
                      w.addTrack(d + "/gone.wav");  // reported once
                      w.addTrack(d);               // a folder
                      // (75 + 150) * 2048 = 460800 bytes; the tracks that cannot be read add
                      // nothing.
                      EXPECT_EQ(w.estimatedWriteSize(), (75 + 150) * 2048);
                    },
                    [](const QString& d) {
                      // Adding reports -2 for each unreadable source; the write then refuses with
                      // -3, naming the first unreadable track by its place in the list.
                      return std::vector<Error>{{-2, "Cannot read audio file: " + d + "/gone.wav"},
                                                {-2, "Cannot read audio file: " + d},
                                                {-3, "Track 2 cannot be read: " + d + "/gone.wav"}};
                    }},
        RefusalCase{"tracks_that_do_not_fit",
                    [](auto&, cdwriter::CdWriter& w, const QString& d) {
                      // 359700 sectors plus 150 make 359850, one sector more than the disc holds.
                      ASSERT_TRUE(writeHugeWav(d + "/long.wav", 359849 - 150 + 1));
                      w.addTrack(d + "/long.wav");
                    },
                    [](const QString&) { return std::vector<Error>{{-6, "The tracks do not fit on the disc"}}; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderRecorderTest, JustFittingTracksAreAccepted) {
  // 359699 sectors plus 150 make exactly the 359849 of the disc.
  ASSERT_TRUE(writeHugeWav(dir_.filePath("long.wav"), 359849 - 150));
  w_->initializeWriter();
  w_->addTrack(dir_.filePath("long.wav"));
  EXPECT_EQ(w_->estimatedWriteSize(), 359849LL * 2048);
  EXPECT_GT(w_->estimatedWriteSize(), qint64(702) * 1024 * 1024);  // beyond 2^31 bytes is no longer far off
}

// Without its folder the recorder offers no recorder: the four calls that need the medium each
// report -101, adding a track reports nothing, and the folder is not created again.
TEST_F(FolderRecorderTest, AMissingFolderIsNoRecorder) {
  QDir(folder_).removeRecursively();
  w_->initializeWriter();
  EXPECT_TRUE(w_->recorderNames().isEmpty());
  w_->refreshMedia();
  w_->ejectDisc();
  w_->addTrack(one_);
  w_->writeDisc(0);
  w_->eraseDisc(false);
  EXPECT_EQ(errors_.size(), 4u);
  for (const Error& e : errors_) EXPECT_EQ(e.code, -101);
  EXPECT_EQ(w_->discType(), 0);
  EXPECT_EQ(w_->discStatus(), 0);
  EXPECT_EQ(w_->usedSpace(), 0);
  EXPECT_FALSE(QFileInfo::exists(folder_));
}

// Any toc.txt makes the medium read as closed; lines count only up to the first that does not
// parse, so a bad second line hides a good third, a last line without its line break is left out,
// a path holding a blank is kept whole and an empty path still counts.
TEST_F(FolderRecorderTest, ADamagedTocIsReadAsFarAsItParses) {
  struct Case {
    const char* toc;
    qint64 used;
  };
  for (const Case& c : {Case{"01 100 /a.wav\n02 xx /b.wav\n03 50 /c.wav\n", discBytes(100)},
                        Case{"01 100 /a.wav\n02 50 /b", discBytes(100)},
                        Case{"garbage", 0},
                        Case{"01 10 /a b.wav\n02 20 \n", discBytes(10) + discBytes(20)}}) {
    QFile toc(folder_ + "/toc.txt");
    ASSERT_TRUE(toc.open(QIODevice::WriteOnly | QIODevice::Truncate));
    toc.write(c.toc);
    toc.close();
    // A new recorder for each case, so each toc is read on its own.
    make();
    w_->initializeWriter();
    w_->refreshMedia();
    EXPECT_EQ(w_->discStatus(), cdwriter::kClosed) << c.toc;
    EXPECT_EQ(w_->usedSpace(), c.used) << c.toc;
  }
}

TEST_F(FolderRecorderTest, AFileNameWithALineBreakKeepsItsTrackOnOneTocLine) {
  // A line break or carriage return in the path becomes a blank, so the whole track stays on one
  // line and the toc still parses to one entry.
  EXPECT_EQ(FolderRecorder::tocLine(3, 75, "/m/a\nb\r.wav"), QByteArray("03 75 /m/a b .wav\n"));
  const auto parsed = FolderRecorder::parseToc(FolderRecorder::tocLine(3, 75, "/m/a\nb.wav"));
  ASSERT_EQ(parsed.size(), 1);
  EXPECT_EQ(parsed[0].sectors, 75);
}

// The folder is watched: a toc that appears without any call to the recorder is signalled as a
// change of medium within five seconds.
TEST_F(FolderRecorderTest, ATocThatAppearsCountsAsAMediumChange) {
  w_->initializeWriter();
  w_->refreshMedia();
  QSignalSpy changed(w_.get(), &cdwriter::CdWriter::mediaChange);
  QFile toc(folder_ + "/toc.txt");
  ASSERT_TRUE(toc.open(QIODevice::WriteOnly));
  toc.write("01 75 /a.wav\n");
  toc.close();
  ASSERT_TRUE(changed.wait(5000));
  w_->refreshMedia();
  EXPECT_EQ(w_->discStatus(), cdwriter::kClosed);
}

}  // namespace
