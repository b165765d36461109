// The import action of the product list: products in bulk from a workbook or a comma-separated
// file, all or nothing. A file whose code its bytes do not tell is read in the code the owner
// chooses, and not at all when the owner cancels.

#include <QFile>
#include <QFileInfo>

#include "catalogue/product_import.h"
#include "model/record_position.h"
#include "catalogue/window/product_list_form.h"
#include "model/product_category.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/seam.h"
#include "shell/grid_export.h"
#include "shell/vex_excel.h"

namespace {
// The rows of the first sheet from row 2 until column 1 is empty; nothing when the file is no
// workbook that can be read.
std::optional<std::vector<catalogue::ImportRow>> workbookRows(const QString& file) {
  TVexExcel excel(file);
  excel.setVisible(false);
  if (excel.fileName().isEmpty() || !excel.openError().isEmpty()) return std::nullopt;
  std::vector<catalogue::ImportRow> rows;
  for (int r = 2; !excel.cellText(1, r).trimmed().isEmpty(); ++r) {
    catalogue::ImportRow row;
    row.row = r;
    for (int c = 1; c <= 7; ++c) catalogue::setImportField(row, c, qb::writeCp950(excel.cellText(c, r)));
    rows.push_back(std::move(row));
  }
  return rows;
}
}  // namespace

void TProductListForm::importActionExecute() {
  if (isPicker() || !importAction->isEnabled()) return;
  if (category->currentIndex() <= 0) {
    showMessageBox(QStringLiteral("請先選擇類別."), this);
    category->setFocus();
    return;
  }
  catalogue::ImportTemplate product;
  product.unit = catalogue::lastProductUnit();
  if (product.unit.getOid() == 0) {
    showMessageBox(QStringLiteral("需要先建立最少一個貨品, 才可以使用這功能."), this);
    return;
  }
  product.category = qb::atPosition<ProductCategory>(category->currentIndex() - 1);

  qb::FileChoice choice(qb::FileChoice::Open, QString(), QStringLiteral("Excel File|*.xls;*.xlsx|CSV File|*.csv"),
                        QStringLiteral(".xls"));
  if (!qb::seam().chooseFile(choice, this)) return;
  const QString file = choice.fileName;
  const QString suffix = QFileInfo(file).suffix().toLower();

  std::vector<catalogue::ImportRow> rows;
  catalogue::ImportSource source = catalogue::ImportSource::Workbook;
  std::optional<catalogue::ImportFault> fault;
  if (suffix == "xls" || suffix == "xlsx") {
    BusyCursor busy;
    auto read = workbookRows(file);
    if (!read) {
      showMessageBox(QStringLiteral("檔案未能開啟: ") + file, this);
      return;
    }
    rows = std::move(*read);
  } else if (suffix == "csv") {
    source = catalogue::ImportSource::Csv;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
      showMessageBox(QStringLiteral("檔案未能開啟: ") + file, this);
      return;
    }
    const QByteArray bytes = f.readAll();
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    catalogue::CsvImport csv = catalogue::splitImportCsv(text);
    if (csv.question) {
      // The bytes read as text both ways: the owner says which code the file was saved in.
      const int answer = askChoice(QString::fromStdString(csv.question->text()),
                                   {QStringLiteral("Big5 (&B)"), QStringLiteral("UTF-8 (&U)")}, this);
      if (answer < 0) return;
      csv = catalogue::splitImportCsv(text, answer == 0 ? catalogue::FileCode::Big5 : catalogue::FileCode::Utf8);
    }
    rows = std::move(csv.rows);
    fault = csv.fault;
  } else {
    showMessageBox(QStringLiteral("只可以輸入 .xls, .xlsx 或 .csv 檔案."), this);
    return;
  }
  if (!fault) fault = catalogue::checkImportRows(rows);
  if (fault) {
    showMessageBox(QString::fromStdString(fault->message()), this);
    return;
  }
  const int stored = catalogue::storeImportRows(rows, source, product);
  ctx_.commit();
  loadGrid();
  showMessageBox(QString::number(stored) + QStringLiteral("資料已成功由") + file + QStringLiteral("輸入."), this);
}
