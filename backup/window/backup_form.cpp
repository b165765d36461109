/*
 * Builds the backup window and connects it to a DatabaseBackup. The constructor lays out the
 * settings group, the action buttons and a hidden full-window panel. It routes the archive's
 * progress, disk, error and event-pumping callbacks to the window and gives the runner hooks for
 * messages and visibility. The runner keeps references to db_ and BackupFile1, so it is created
 * last. A manual backup or restore disables the controls with setWorking and shows a busy cursor
 * while the runner works. Every close passes through done(), which calls FormClose to check the
 * settings and store them in the database.
 */
#include "backup/window/backup_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "backup/backup_rules.h"
#include "backup/file_search.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "platform/shell_open.h"
#include "shell/yes_no_form.h"

using namespace qb::backup;

namespace {

// QFile's encodeName and decodeName convert between QString and the local 8-bit file-name
// encoding. Paths therefore go to the backup code as the file system spells them.
std::string fsPath(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString uiPath(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

TXiButton* makeButton(const QString& caption, QWidget* parent) {
  auto* b = new TXiButton(caption, parent);
  b->setColorScheme(csNeoDesert);
  // 150 x 40 as designed, wider where the caption needs it.
  b->setMinimumSize(std::max(150, b->fontMetrics().horizontalAdvance(caption) + 16), 40);
  return b;
}

// Keeps a busy cursor for the lifetime of the object.
struct BusyCursor {
  // The cursor is restored when the enclosing block ends, so it is back to normal before the
  // result message appears.
  BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TBackupForm::TBackupForm(QWidget* owner, BackupDatabase& db) : qb::Form(owner), db_(db) {
  setWindowTitle(QStringLiteral("備份"));
  resize(802, 463);
  QFont font(qb::mingFamily());
  font.setPixelSize(19);
  setFont(font);

  auto* group = new QGroupBox(QStringLiteral("自動備份"), this);
  autoGroup = group;
  everytime = new QCheckBox(QStringLiteral("每次離開"), group);
  everyday = new QCheckBox(QStringLiteral("每日"), group);
  everyday->setChecked(true);
  auto* remainLabel = new QLabel(QStringLiteral("保留數目:"), group);
  totalBackup = new QSpinBox(group);
  totalBackup->setRange(1, 127);
  totalBackup->setValue(7);
  backupPath = new QCheckBox(QStringLiteral("備份位置一:"), group);
  backupPath2 = new QCheckBox(QStringLiteral("備份位置二:"), group);
  path = new TALEdit(group);
  path2 = new TALEdit(group);
  pathButton = makeButton(QStringLiteral("..."), group);
  path2Button = makeButton(QStringLiteral("..."), group);
  pathButton->setMinimumSize(40, 30);
  path2Button->setMinimumSize(40, 30);
  auto* hourPanel = new QWidget(group);  // the timed backup is stored and checked only
  everyhour = new QCheckBox(QStringLiteral("定時"), hourPanel);
  auto* hourLabel = new QLabel(QStringLiteral("每小時:"), hourPanel);
  hour = new TALEdit(hourPanel);
  hour->setText(QStringLiteral("1"));
  auto* hourRow = new QHBoxLayout(hourPanel);
  hourRow->addWidget(everyhour);
  hourRow->addWidget(hourLabel);
  hourRow->addWidget(hour);
  hourPanel->hide();
  backupTime = new TALEdit(group);
  backupTime->setText(QStringLiteral("00:00"));
  backupTime->hide();
  auto* note = new QLabel(QStringLiteral("如果選擇兩個備份位置, 自動備份會建立兩份備份檔在兩個位置. "
                                         "如果兩個都不選擇, 自動備份會在資料庫位置建立一份備份."),
                          group);
  note->setWordWrap(true);

  auto* grid = new QGridLayout(group);
  grid->addWidget(everytime, 0, 0);
  grid->addWidget(everyday, 0, 1);
  grid->addWidget(remainLabel, 0, 2);
  grid->addWidget(totalBackup, 0, 3);
  grid->addWidget(backupPath, 1, 0);
  grid->addWidget(path, 1, 1, 1, 3);
  grid->addWidget(pathButton, 1, 4);
  grid->addWidget(backupPath2, 2, 0);
  grid->addWidget(path2, 2, 1, 1, 3);
  grid->addWidget(path2Button, 2, 4);
  grid->addWidget(hourPanel, 3, 0, 1, 5);
  grid->addWidget(note, 4, 0, 1, 5);

  backup = makeButton(QStringLiteral("執行備份"), this);
  QFont bold = font;
  bold.setBold(true);
  backup->setFont(bold);
  restore = makeButton(QStringLiteral("執行修復 (會取代現有資料庫)"), this);
  restore->setColor(TXiButton::ColorText, Qt::red);
  helpButton = makeButton(QStringLiteral("說明 F1"), this);
  NoButton = makeButton(QStringLiteral("關閉 Esc"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(backup);
  buttons->addWidget(restore);
  buttons->addStretch();
  buttons->addWidget(helpButton);
  buttons->addWidget(NoButton);

  progressBar = new QProgressBar(this);
  progressBar->setRange(0, 100);
  progressBar->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  layout->addStretch();
  layout->addWidget(progressBar);

  // The panel is laid over the whole window. showAutoPanel sets its geometry again because the
  // window may have been resized since construction.
  autoBackupPanel = new QLabel(QStringLiteral("資料庫備份中，請稍後.... "), this);
  QFont big = font;
  big.setPixelSize(32);
  big.setBold(true);
  autoBackupPanel->setFont(big);
  autoBackupPanel->setAlignment(Qt::AlignCenter);
  autoBackupPanel->setAutoFillBackground(true);
  autoBackupPanel->setGeometry(rect());
  autoBackupPanel->hide();

  connect(backup, &TXiButton::clicked, this, [this] { backupClick(); });
  connect(restore, &TXiButton::clicked, this, [this] { restoreClick(); });
  connect(pathButton, &TXiButton::clicked, this, [this] { pathButtonClick(); });
  connect(path2Button, &TXiButton::clicked, this, [this] { path2ButtonClick(); });
  helpButton->setAction(addKeyAction(QStringLiteral("說明 F1"), Qt::Key_F1, [this] { helpActionExecute(); }));
  NoButton->setAction(addKeyAction(QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { reject(); }));

  DatabaseBackup::configureArchive(BackupFile1);
  // Only the percentage is used; the file name and the abort flag are ignored.
  BackupFile1.OnProgress = [this](TBackupFile&, const std::string&, int percent, bool&) { BackupFile1Progress(percent); };
  BackupFile1.OnNeedDisk = [this](TBackupFile&, uint16_t disk, bool& cont) { BackupFile1NeedDisk(disk, cont); };
  // The error code is dropped, and only the text reaches the user.
  BackupFile1.OnError = [this](TBackupFile&, int32_t, const std::string& text) { message(QString::fromStdString(text)); };
  // Excluding user input keeps the window painting between archive blocks without letting clicks
  // or keys start other work in the middle of an archive.
  BackupFile1.ProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };

  DatabaseBackup::Hooks hooks;
  hooks.message = [this](const std::string& text) { message(QString::fromStdString(text)); };
  hooks.showAutoPanel = [this] { showAutoPanel(); };
  hooks.showProgress = [this](bool on) { progressBar->setVisible(on); };
  // runner_ is declared after db_ and BackupFile1, so it is destroyed before the objects it refers
  // to.
  runner_ = std::make_unique<DatabaseBackup>(db_, BackupFile1, std::move(hooks));

  // The runner returns the stored settings, or seeds them from the current time when none exist.
  // Either way they fill the controls.
  showSettings(runner_->loadOrSeedSettings(static_cast<std::time_t>(qb::seam().nowStamp())));
  centreOnScreen();
}

TBackupForm::~TBackupForm() = default;

void TBackupForm::showSettings(const BackupSettings& s) {
  everytime->setChecked(s.everytime);
  everyday->setChecked(s.everyday);
  everyhour->setChecked(s.everyhour);
  hour->setText(QString::number(s.hour));
  totalBackup->setValue(s.totalBackup);
  path->setText(uiPath(s.path));
  path2->setText(uiPath(s.path2));
  // The hidden HH:MM field receives only the time of day of the last backup. FormClose merges it
  // back into that date.
  backupTime->setText(QString::fromStdString(timeOfDayText(s.lastBackupDate)));
  backupPath->setChecked(s.backupPath);
  backupPath2->setChecked(s.backupPath2);
}

void TBackupForm::message(const QString& text) { showMessageBox(text, this); }

void TBackupForm::showAutoPanel() {
  // Set before the window is shown, so any close during the automatic backup skips FormClose's
  // checks.
  autoMode_ = true;
  autoBackupPanel->setGeometry(rect());
  autoBackupPanel->raise();
  autoBackupPanel->show();
  show();
  // Lets the panel paint before the backup blocks the event loop.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBackupForm::setWorking(bool on) {
  // Disabling autoGroup also disables every settings control inside it. The help button stays
  // enabled.
  for (QWidget* w : {static_cast<QWidget*>(backup), static_cast<QWidget*>(restore), autoGroup,
                     static_cast<QWidget*>(NoButton)})
    w->setEnabled(!on);
  progressBar->setValue(0);
  progressBar->setVisible(on);
}

void TBackupForm::dailyBackup() { runner_->dailyBackup(static_cast<std::time_t>(qb::seam().nowStamp())); }

void TBackupForm::exitBackup() { runner_->exitBackup(); }

void TBackupForm::backupClick() {
  qb::FileChoice save(qb::FileChoice::Save, QStringLiteral("請輸入備份檔案"), QStringLiteral("備份檔案|*.vxk"),
                      QStringLiteral(".vxk"), uiPath(db_.databaseName()));
  // The dialog opens in the folder chosen by the settings currently on the form, which need not be
  // the stored ones.
  save.initialDir = uiPath(manualBackupStartFolder(backupPath->isChecked(), fsPath(path->text()), fsPath(path2->text())));
  if (!qb::seam().chooseFile(save, this)) return;
  const QString name = save.fileName;
  // An existing archive is replaced only once the new one is complete.
  if (QFileInfo::exists(name) && !askYesNo(name + QStringLiteral("已存在, 取代它嗎?"), this)) return;

  bool ok = false;
  {
    BusyCursor busy;
    // The volume size is set from the free space where the archive will be written, before the
    // backup starts.
    BackupFile1.MaxSize(volumeSizeForFreeSpace(freeSpaceAt(fsPath(name))));
    setWorking(true);
    ok = runner_->backupTo(fsPath(name));
    // Re-enabled inside the block, so the controls and the cursor are back before the result
    // message.
    setWorking(false);
  }
  message(ok ? QStringLiteral("備份完成.") : QStringLiteral("備份失敗."));
}

void TBackupForm::restoreClick() {
  qb::FileChoice open(qb::FileChoice::Open, QString(), QStringLiteral("備份檔案|*.vxk"), QStringLiteral(".vxk"),
                      uiPath(db_.databaseName()));
  open.initialDir = uiPath(restoreStartFolder(backupPath->isChecked(), fsPath(path->text()), fsPath(path2->text()),
                                              db_.rootPath()));
  if (!qb::seam().chooseFile(open, this)) return;
  if (!QFileInfo::exists(open.fileName)) {
    message(QStringLiteral("檔案不存在."));
    return;
  }
  if (!showWarning(QStringLiteral("修復會取代現有的資料庫, 確定嗎?"), this, true)) return;

  bool ok = false;
  {
    BusyCursor busy;
    // A restore sets the size to 0 rather than one derived from free space.
    BackupFile1.MaxSize(0);
    setWorking(true);
    ok = runner_->restore(fsPath(open.fileName));
    setWorking(false);
  }
  message(ok ? QStringLiteral("修復完成. 請重新執行程式.") : QStringLiteral("修復失敗. 請重新執行程式."));
  // The process ends with code 0 whether or not the restore succeeded, and only after the user has
  // dismissed the message.
  qb::seam().exitProcess(0);
}

void TBackupForm::helpActionExecute() {
  const QString root = uiPath(db_.rootPath());
  // Each of the three pages is opened under the root path, with its backslashed relative path
  // passed as written.
  for (const char* page : {"\\help\\BackupForm.htm", "\\help\\install.htm", "\\server_help\\backup.htm"})
    qb::openUnderRoot(root, QString::fromLatin1(page), this);
}

void TBackupForm::pathButtonClick() {
  QString folder = path->text();
  // The field changes only when the chooser is confirmed; a cancel leaves its text as it was.
  if (qb::seam().chooseFolder(folder, this)) path->setText(folder);
}

void TBackupForm::path2ButtonClick() {
  QString folder = path2->text();
  if (qb::seam().chooseFolder(folder, this)) path2->setText(folder);
}

void TBackupForm::BackupFile1NeedDisk(uint16_t diskId, bool& cont) {
  // The question window with its buttons named for the task: "確定" goes on, "取消" stops.
  TYesNoForm prompt(this);
  prompt.prepareQuestion(QStringLiteral("請輸入磁碟片#") + QString::number(diskId), false);
  prompt.YesAction->setText(QStringLiteral("確定"));
  prompt.NoAction->setText(QStringLiteral("取消"));
  // Any result other than mrOk stops the archive.
  cont = qb::seam().runModal(prompt) == qb::mrOk;
  // A backup sizes the next volume by the free space there (the medium may have changed).
  if (cont && !runner_->archiveName().empty())
    BackupFile1.MaxSize(volumeSizeForFreeSpace(freeSpaceAt(runner_->archiveName())));
}

void TBackupForm::BackupFile1Progress(int percent) { progressBar->setValue(percent); }

bool TBackupForm::FormClose() {
  // The folders are stored as code page 950 text: one named with another character is refused.
  if (!storableFieldsOrSay({path, path2}, this)) return false;
  BackupFormValues v;
  v.backupPath = backupPath->isChecked();
  v.backupPath2 = backupPath2->isChecked();
  v.path = fsPath(path->text());
  v.path2 = fsPath(path2->text());
  v.totalBackup = totalBackup->value();
  v.hourText = hour->text().toStdString();
  v.everyhour = everyhour->isChecked();
  v.everytime = everytime->isChecked();
  // The first problem is shown, and focus moves to a path field when the problem names one.
  // Returning false keeps the window open.
  if (const auto problem = checkBackupSettings(v, folderExists)) {
    message(QString::fromStdString(problem->message));
    if (problem->focus == SettingsField::Path) path->setFocus();
    if (problem->focus == SettingsField::Path2) path2->setFocus();
    return false;
  }

  BackupSettings s;
  // Starting from the stored record keeps lastBackup and isEveryTime, which have no controls on
  // the form. When no record exists, it starts from seeded settings.
  if (!db_.loadBackupSettings(s)) s = seededBackupSettings(static_cast<std::time_t>(qb::seam().nowStamp()));
  s.everytime = v.everytime;
  s.everyday = everyday->isChecked();
  s.everyhour = v.everyhour;
  s.totalBackup = v.totalBackup;
  // Text that is not a whole number leaves the stored hour unchanged.
  if (const auto h = parseWholeNumber(v.hourText)) s.hour = *h;
  s.path = trimBlanks(v.path);
  s.path2 = trimBlanks(v.path2);
  s.backupPath = v.backupPath;
  s.backupPath2 = v.backupPath2;
  // The hidden HH:MM text is merged into the stored date. When withTimeOfDay gives nothing, the
  // date stays as it was.
  if (const auto t = withTimeOfDay(s.lastBackupDate, backupTime->text().toStdString(),
                                   static_cast<std::time_t>(qb::seam().nowStamp())))
    s.lastBackupDate = *t;
  db_.storeBackupSettings(s);
  db_.commit();
  return true;
}

void TBackupForm::done(int r) {
  // closing_ lets a nested call close the window without checking again. autoMode_ skips the
  // checks while an automatic backup shows the window.
  if (closing_ || autoMode_) {
    qb::Form::done(r);
    return;
  }
  if (!FormClose()) return;
  closing_ = true;
  qb::Form::done(r);
  closing_ = false;
}
