#pragma once
// A program folder with tracks, the track list open on them, and the audio-CD
// window opened over a scripted writer (or the real folder recorder).
#include "FakeCdWriter.h"
#include "ListFixture.h"
#include "reports/AudioCdWindow.h"
#include "tracklist/TrackListWindow.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

class AudioCdFixture : public ListFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Tracks with sound-file paths; the list shows them ordered by performer,
  // so track i (from 0) is row i of the grid.
  void addTracks(const QStringList& paths);
  // Opens the window as the user does: the export chooser's audio-CD button.
  AudioCdWindow* openFromChooser();
  AudioCdWindow* openWindow();  // straight through the registry

  // Clicks row `row` of the track list's grid, then drops on the window.
  void dropRow(int row);
  // Clicks row `row` (from 0) of the window's list.
  void clickListRow(int row);
  void click(const char* button);
  QStringList listColumn(int column) const;  // what ListView1 shows
  QString panel(int n) const;                // status-bar panel 1..5
  // A modal dialog that the next step opens is handed to `work` once it shows.
  void whenModal(const QString& name, std::function<void(QWidget*)> work);

  FakeScript script_;
  QPointer<FakeCdWriter> fake_;
  int writersMade_ = 0;
  bool useFake_ = true;
  AudioCdWindow* window_ = nullptr;
};
