#pragma once
// frmMain.CheckNum: gives every track whose tracknr is 0 the next internal
// number, with its progress window. Run at start and by the last toolbar button.
class QWidget;

namespace numbering {
void checkNum(QWidget* parent);
}
