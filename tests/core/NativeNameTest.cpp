// File names that are not UTF-8 go through a QString and back unchanged,
// are listed, open with the program's own file operations, and read well.
#include "CaseNames.h"
#include "core/FileCopy.h"
#include "core/FileDelete.h"
#include "core/NativeName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct NameCase {
  const char* name;
  QByteArray bytes;    // as the disk holds the name
  QString readable;    // as it is shown and stored
  bool raw;            // holds bytes that are not UTF-8
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NativeNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(NativeNames, GoThroughAQStringAndBackWithEveryByte) {
  const NameCase& c = GetParam();
  const QString held = fileutil::fromNativeName(c.bytes);
  EXPECT_EQ(fileutil::nativeName(held), c.bytes);
  EXPECT_EQ(fileutil::holdsRawBytes(held), c.raw);
  EXPECT_EQ(fileutil::readableName(held), c.readable);
  // The readable spelling is valid UTF-8 and is itself its own reading.
  const QString readable = fileutil::readableName(held);
  EXPECT_FALSE(fileutil::holdsRawBytes(readable));
  EXPECT_EQ(fileutil::fromNativeName(fileutil::nativeName(readable)), readable);
}

INSTANTIATE_TEST_SUITE_P(
    , NativeNames,
    ::testing::Values(
        NameCase{"ascii", "Kite - Sky.mp3", "Kite - Sky.mp3", false},
        NameCase{"utf8 accent", "Caf\xc3\xa9 - Utf.wav", QString::fromUtf8("Café - Utf.wav"), false},
        NameCase{"utf8 four bytes", "Note \xf0\x9d\x84\x9e.mp3", QString::fromUtf8("Note \xf0\x9d\x84\x9e.mp3"), false},
        NameCase{"latin1 accent", "Caf\xe9 - Latin.wav", QString::fromUtf8("Café - Latin.wav"), true},
        NameCase{"windows-1252 quotes and euro", "\x93Hit\x94 \x80.mp3", QString::fromUtf8("“Hit” €.mp3"), true},
        NameCase{"byte windows-1252 leaves unnamed", "a\x81.wav", QString::fromUtf8("a\xc2\x81.wav"), true},
        NameCase{"latin1 at the end", "Bj\xf6rk", QString::fromUtf8("Björk"), true},
        NameCase{"utf8 and latin1 mixed", "\xc3\xa9t\xe9", QString::fromUtf8("été"), true},
        NameCase{"overlong slash", "a\xc0\xaf" "b", QString::fromUtf8("aÀ¯b"), true},
        NameCase{"encoded surrogate", "x\xed\xa0\x80", QString::fromUtf8("xí\xc2\xa0€"), true},
        NameCase{"cut off sequence", "x\xe2\x82", QString::fromUtf8("xâ‚"), true},
        NameCase{"beyond unicode", "\xf5\x80\x80\x80", QString::fromUtf8("õ€€€"), true}),
    ReadableName());

class NativeNameFiles : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = dir_.path(); }
  // Makes a file under the given bytes of a name.
  void make(const QByteArray& name, const QByteArray& data) {
    const QByteArray path = QFile::encodeName(folder_) + "/" + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, data.constData(), data.size()), data.size());
    ::close(fd);
  }
  QTemporaryDir dir_;
  QString folder_;
};

TEST_F(NativeNameFiles, AreListedOpenedCopiedRenamedAndDeletedByTheirBytes) {
  make("Caf\xe9 - Latin.wav", "latin");
  make("plain.wav", "plain");
  QStringList names = fileutil::namesIn(folder_);
  names.sort();
  ASSERT_EQ(names.size(), 2);
  const QString latin = names.at(0).startsWith("Caf") ? names.at(0) : names.at(1);
  ASSERT_TRUE(fileutil::holdsRawBytes(latin));
  const QString path = folder_ + "/" + latin;
  EXPECT_EQ(fileutil::entryAt(path), fileutil::PathEntry::RegularFile);

  // Copied under its readable name, which opens with every program.
  const QString readable = folder_ + "/copy/" + fileutil::readableName(latin);
  ASSERT_TRUE(filecopy::copy(path, readable, folder_).ok());
  QFile copy(readable);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "latin");

  // Renamed to it in place, never over another file.
  const QString taken = folder_ + "/plain.wav";
  EXPECT_FALSE(fileutil::renameNoReplace(path, taken));
  EXPECT_EQ(fileutil::entryAt(path), fileutil::PathEntry::RegularFile);
  QFile plain(taken);
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  EXPECT_EQ(plain.readAll(), "plain");
  const QString renamed = folder_ + "/" + fileutil::readableName(latin);
  ASSERT_TRUE(fileutil::renameNoReplace(path, renamed));
  EXPECT_EQ(fileutil::entryAt(path), fileutil::PathEntry::Nothing);
  EXPECT_TRUE(QFileInfo(renamed).isFile());

  // Deleted by its bytes.
  make("Bj\xf6rk.mp3", "x");
  const QString bjork = folder_ + "/" + fileutil::fromNativeName("Bj\xf6rk.mp3");
  EXPECT_EQ(fileutil::deleteRegularFile(bjork), fileutil::DeleteResult::Deleted);
  EXPECT_EQ(fileutil::entryAt(bjork), fileutil::PathEntry::Nothing);
  EXPECT_TRUE(fileutil::namesIn(folder_ + "/none").isEmpty());
}

}  // namespace
