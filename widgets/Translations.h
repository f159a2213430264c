#pragma once
// Dutch throughout: Qt's own Dutch translation for the standard buttons and
// dialogs ("Ja", "Nee", "Annuleren"), and the Dutch locale for dates and numbers.
class QApplication;
void installDutch(QApplication& app);
