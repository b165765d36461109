#pragma once
// TFolderSelectForm: the folder chooser (caption "資料"). A drive (file-system root) box tied to
// a folder list; the chosen folder shows in `folder`, which the opener takes on modal result 1.
// F4 confirms (1); Esc and the close box cancel (2). Its design size is 800 x 600; on a screen
// that leaves less, the folder list is shorter and what lies below it keeps to the window's foot.

#include "platform/form.h"

class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QTreeView;
class TXiButton;

class TFolderSelectForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TFolderSelectForm(QWidget* owner = nullptr);

  // Starts the list at `path` (when it is an existing folder).
  void setStartFolder(const QString& path);

  QComboBox* DriveComboBox1;
  QTreeView* DirectoryListBox1;
  QLabel* folder;
  TXiButton* saveButton;
  TXiButton* exitButton;
  QAction* saveAction;
  QAction* exitAction;
  QAction* helpAction;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void chooseFolder(const QString& path);
  void placeByHeight();
  QFileSystemModel* model_;
  QLabel* chosenLabel_;
};
