#pragma once
// A focused button answers Return and Enter as it answers Space, in every
// window of the program: Qt gives that only to the push buttons of a dialog,
// and most windows here are not dialogs.
class QApplication;
void installButtonKeys(QApplication& app);
