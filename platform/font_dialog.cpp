/*
 * Builds the font dialog from a FontChoice and reads a FontChoice back from its controls. The
 * constructor sets each control from the given choice, keeps the colour in color_ and connects the
 * controls to showChoice(). showChoice() rereads choice() and redraws the points label, the sample
 * and the colour swatch. The colour lives only in color_, changed through setColor() by
 * chooseColor() or a caller; every other member is read straight from its control.
 */
#include "platform/font_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/fonts.h"

namespace qb {

namespace {

constexpr int kLargestOffered = 999;  // pixels; a larger stored height is offered as it is

QString pointsText(int pixels) {
  // Converts at 96 pixels to 72 points per inch; QString::number drops trailing zeros, so 16
  // pixels shows "(12 點)" and 10 shows "(7.5 點)".
  return QStringLiteral("(%1 點)").arg(QString::number(pixels * 72.0 / 96.0));  // 19 -> 14.25, exactly
}

}  // namespace

FontDialog::FontDialog(const FontChoice& choice, QWidget* parent) : QDialog(parent), color_(choice.color) {
  setWindowTitle(QStringLiteral("字型"));

  faceList = new QListWidget(this);
  QStringList faces = QFontDatabase::families();
  // A face missing from the system's families is put first, so indexOf below always finds the
  // given face.
  if (!faces.contains(choice.face)) faces.prepend(choice.face);
  faceList->addItems(faces);
  faceList->setCurrentRow(static_cast<int>(faces.indexOf(choice.face)));

  sizeBox = new QSpinBox(this);
  // The range grows to take a stored height above 999, so setValue does not clamp it; a height
  // below 1 is still clamped to 1.
  sizeBox->setRange(1, std::max(kLargestOffered, choice.pixels));
  sizeBox->setValue(choice.pixels);
  sizeBox->setSuffix(QStringLiteral(" 像素"));
  pointsLabel = new QLabel(this);

  boldBox = new QCheckBox(QStringLiteral("粗體"), this);
  italicBox = new QCheckBox(QStringLiteral("斜體"), this);
  underlineBox = new QCheckBox(QStringLiteral("底線"), this);
  strikeOutBox = new QCheckBox(QStringLiteral("刪除線"), this);
  boldBox->setChecked(choice.bold);
  italicBox->setChecked(choice.italic);
  underlineBox->setChecked(choice.underline);
  strikeOutBox->setChecked(choice.strikeOut);

  colorButton = new QPushButton(this);
  colorButton->setMinimumWidth(72);

  sample = new QLabel(QStringLiteral("快餐店收據 AaBb 123"), this);
  sample->setAlignment(Qt::AlignCenter);
  sample->setFrameShape(QFrame::StyledPanel);
  sample->setFrameShadow(QFrame::Sunken);
  sample->setFixedHeight(96);
  sample->setMinimumWidth(200);
  sample->setAutoFillBackground(true);
  sample->setBackgroundRole(QPalette::Base);  // white, as paper
  sample->setForegroundRole(QPalette::Text);

  okButton = new QPushButton(QStringLiteral("確定"), this);
  cancelButton = new QPushButton(QStringLiteral("取消"), this);
  // Enter in this plain QDialog clicks 確定.
  okButton->setDefault(true);

  auto* settings = new QGridLayout;
  int row = 0;
  settings->addWidget(new QLabel(QStringLiteral("大小:"), this), row, 0);
  auto* size = new QHBoxLayout;
  size->addWidget(sizeBox);
  size->addWidget(pointsLabel);
  size->addStretch();
  settings->addLayout(size, row++, 1);
  settings->addWidget(new QLabel(QStringLiteral("樣式:"), this), row, 0);
  // Each style box takes its own row in column 1; only the first of those rows carries the 樣式
  // label.
  for (QCheckBox* box : {boldBox, italicBox, underlineBox, strikeOutBox}) settings->addWidget(box, row++, 1);
  settings->addWidget(new QLabel(QStringLiteral("色彩:"), this), row, 0);
  auto* colour = new QHBoxLayout;
  colour->addWidget(colorButton);
  colour->addStretch();
  settings->addLayout(colour, row++, 1);
  // The empty row after the last setting takes the spare height, keeping the settings at the top.
  settings->setRowStretch(row, 1);

  auto* faceColumn = new QVBoxLayout;
  faceColumn->addWidget(new QLabel(QStringLiteral("字型:"), this));
  faceColumn->addWidget(faceList);
  auto* top = new QHBoxLayout;
  top->addLayout(faceColumn, 3);
  top->addLayout(settings, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(new QLabel(QStringLiteral("範例:"), this));
  layout->addWidget(sample);
  layout->addLayout(buttons);

  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(colorButton, &QPushButton::clicked, this, &FontDialog::chooseColor);
  connect(faceList, &QListWidget::currentRowChanged, this, &FontDialog::showChoice);
  connect(sizeBox, &QSpinBox::valueChanged, this, &FontDialog::showChoice);
  for (QCheckBox* box : {boldBox, italicBox, underlineBox, strikeOutBox})
    connect(box, &QCheckBox::toggled, this, &FontDialog::showChoice);
  // Called by hand once, because the controls were set before their signals were connected.
  showChoice();
  resize(520, 400);
  faceList->scrollToItem(faceList->currentItem(), QAbstractItemView::PositionAtCenter);
}

FontChoice FontDialog::choice() const {
  FontChoice c;
  // With no current item the face is empty.
  c.face = faceList->currentItem() ? faceList->currentItem()->text() : QString();
  c.pixels = sizeBox->value();
  c.bold = boldBox->isChecked();
  c.italic = italicBox->isChecked();
  c.underline = underlineBox->isChecked();
  c.strikeOut = strikeOutBox->isChecked();
  c.color = color_;
  return c;
}

void FontDialog::setColor(const QColor& color) {
  color_ = color;
  showChoice();
}

QFont FontDialog::sampleFont(const FontChoice& c) {
  QFont f;
  // The Ming family follows the chosen face, so characters the face lacks are drawn in Ming.
  f.setFamilies({c.face, mingFamily()});
  // Clamped to at least 1, as QFont's setPixelSize does not take sizes below 1.
  f.setPixelSize(std::max(1, c.pixels));
  f.setWeight(c.bold ? QFont::Bold : QFont::Normal);
  f.setItalic(c.italic);
  f.setUnderline(c.underline);
  f.setStrikeOut(c.strikeOut);
  return f;
}

void FontDialog::chooseColor() {
  const QColor chosen = QColorDialog::getColor(color_, this, QStringLiteral("色彩"));
  // getColor gives an invalid colour when cancelled, and color_ then stays as it was.
  if (chosen.isValid()) setColor(chosen);
}

void FontDialog::showChoice() {
  const FontChoice c = choice();
  pointsLabel->setText(pointsText(c.pixels));
  sample->setFont(sampleFont(c));
  QPalette pal = sample->palette();
  // The sample draws with its Text role, so the chosen colour goes into that role of its own
  // palette.
  pal.setColor(QPalette::Text, c.color);
  sample->setPalette(pal);
  QPixmap swatch(40, 14);
  swatch.fill(c.color);
  colorButton->setIcon(QIcon(swatch));
  // The icon size matches the pixmap, so the swatch shows at 40 by 14 without scaling.
  colorButton->setIconSize(swatch.size());
}

}  // namespace qb
