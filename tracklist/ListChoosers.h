#pragma once
// The track list's two small chooser windows: frmAddCD "Tracks importeren"
// and frmExport "Exporteren". Each is a fixed dialog of large picture buttons
// that open other windows.
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QPushButton;

class ChooserDialog : public QDialog {
  Q_OBJECT
 public:
  struct Choice {
    int index;         // the button's index in its array (objectName cmdSelect<index>)
    QString caption;
    int icon;          // QStyle::StandardPixmap
    std::function<void(ChooserDialog*)> action;
  };
  ChooserDialog(const QString& name, const QString& title, std::vector<Choice> choices, bool centred,
                QWidget* parent = nullptr);

  // A click on the button of that index; false when there is none.
  bool select(int index);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::vector<Choice> choices_;
  bool centred_;
};

// The windows of the choosers, for the window registry.
QWidget* createImportChooser();
QWidget* createExportChooser();
