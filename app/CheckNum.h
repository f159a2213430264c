#pragma once
// frmMain.CheckNum: gives every track whose tracknr is 0 the next internal
// number, with its progress window. Run at start and by the last toolbar button.
class QWidget;

namespace numbering {
// The connection is taken through ownconnections::forWriting before the
// window shows (a refusal of the moment comes then, nothing numbered).
// Errors of the database end the run and go on to the caller; the tracks
// numbered before keep their numbers. When no number is left (the highest is
// the largest 32-bit number) it says so, numbers nothing more and returns
// false; true when every track at 0 got its number.
bool checkNum(QWidget* owner);
}
