/*
 * Builds a folder chooser from a drive box and a file-system tree that lists only folders and
 * drives. Picking a drive, or moving the tree's current item, writes the chosen path with native
 * separators into the folder label. Controls sit at fixed pixel positions; placeByHeight sets the
 * tree's height, and the position of everything below it, from the window height, both at
 * construction and on every resize. F4 and Esc set the ok and cancel results through key actions
 * that the two buttons share.
 */
#include "shell/folder_select_form.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QTreeView>

#include "controls/xi_button.h"
#include "platform/modal_result.h"
#include "shell/dialog_style.h"

namespace {
constexpr QSize kDesign(800, 600);
}  // namespace

TFolderSelectForm::TFolderSelectForm(QWidget* owner) : qb::Form(owner) {
  setWindowTitle(QStringLiteral("資料"));
  // No larger than its design; narrower only to the right edge of its controls, lower as far as a
  // folder list of some lines allows.
  resize(kDesign);
  // Maximum 800 x 600 and minimum 790 x 300, so the lift in placeByHeight lies between 0 and 300.
  setMaximumSize(kDesign);
  setMinimumSize(790, 300);
  applyDialogFont(this);

  auto* driveLabel = new QLabel(QStringLiteral("磁碟:"), this);
  driveLabel->setGeometry(20, 15, 80, 24);
  DriveComboBox1 = new QComboBox(this);
  DriveComboBox1->setGeometry(100, 12, 300, 28);
  for (const QFileInfo& drive : QDir::drives()) DriveComboBox1->addItem(drive.absoluteFilePath());

  auto* dirLabel = new QLabel(QStringLiteral("資料夾:"), this);
  dirLabel->setGeometry(20, 50, 80, 24);
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  // An empty root path makes the model cover the whole file system, so the folders of any drive
  // can be indexed.
  model_->setRootPath(QString());
  DirectoryListBox1 = new QTreeView(this);
  DirectoryListBox1->setModel(model_);
  // Only column 0, the name, stays visible.
  for (int c = 1; c < model_->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
  DirectoryListBox1->header()->hide();

  chosenLabel_ = new QLabel(QStringLiteral("選擇:"), this);
  folder = new QLabel(this);

  connect(DriveComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& root) { chooseFolder(root); });
  connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) {
            if (index.isValid()) folder->setText(QDir::toNativeSeparators(model_->filePath(index)));
          });

  saveAction = addKeyAction(QStringLiteral("確定 F4"), Qt::Key_F4, [this] { setModalResult(qb::mrOk); });
  exitAction = addKeyAction(QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { setModalResult(qb::mrCancel); });
  // F1 gets an action with no handler and no button.
  helpAction = addKeyAction(QStringLiteral("說明 F1"), Qt::Key_F1, {});
  saveButton = new TXiButton(this);
  saveButton->setAction(saveAction);
  exitButton = new TXiButton(this);
  exitButton->setAction(exitAction);
  // Called after the buttons exist, since it places them.
  placeByHeight();

  // Starts on the first drive; with no drives the tree has no current folder and the label stays
  // empty.
  if (DriveComboBox1->count() > 0) chooseFolder(DriveComboBox1->itemText(0));
  setFirstFocus(DirectoryListBox1);
  centreOnScreen();
}

void TFolderSelectForm::resizeEvent(QResizeEvent* event) {
  qb::Form::resizeEvent(event);
  placeByHeight();
}

// lift is how far the window falls short of its 600-pixel design height. At height 500 the lift is
// 100, so the tree is 317 pixels tall, the label row sits at 400 and the buttons at 440. At the
// minimum height of 300, the tree is 117 pixels tall.
void TFolderSelectForm::placeByHeight() {
  const int lift = kDesign.height() - height();
  DirectoryListBox1->setGeometry(80, 75, 697, 417 - lift);
  chosenLabel_->setGeometry(20, 500 - lift, 60, 24);
  folder->setGeometry(80, 500 - lift, 697, 24);
  saveButton->setGeometry(480, 540 - lift, 140, 45);
  exitButton->setGeometry(640, 540 - lift, 140, 45);
}

// A path the model cannot index is ignored. Otherwise the folder becomes current, is scrolled into
// view and expanded, and its path is shown.
void TFolderSelectForm::chooseFolder(const QString& path) {
  const QModelIndex index = model_->index(path);
  if (!index.isValid()) return;
  DirectoryListBox1->setCurrentIndex(index);
  DirectoryListBox1->scrollTo(index);
  DirectoryListBox1->expand(index);
  folder->setText(QDir::toNativeSeparators(model_->filePath(index)));
}

void TFolderSelectForm::setStartFolder(const QString& path) {
  // The path is made absolute so that model_->index can find it; an empty path, or one that is not
  // an existing folder, leaves the choice as it was.
  if (!path.isEmpty() && QFileInfo(path).isDir()) chooseFolder(QFileInfo(path).absoluteFilePath());
}
