/*
 * Maps a database engine exception to a short lead line in the program's language, chosen by its
 * error code, and registers that mapping with the application's exception box. Any exception that
 * is not a dbException gets an empty text.
 */
#include "shell/engine_error_text.h"

#include <cstring>

#include "engine286/exception.h"
#include "platform/application.h"

QString engineErrorLead(const std::exception& error) {
  const auto* e = dynamic_cast<const dbException*>(&error);
  if (e == nullptr) return {};
  switch (e->getErrCode()) {
    // checkFailed covers two cases, told apart by the start of the message: a message beginning
    // "Database file was corrupted" gives the damage text, and any other message, or none, gives
    // the general check text.
    case checkFailed: {
      const char* damaged = "Database file was corrupted";
      const bool isDamage = e->getMsg() != nullptr && std::strncmp(e->getMsg(), damaged, std::strlen(damaged)) == 0;
      return isDamage ? QStringLiteral("資料庫檔案已損壞.") : QStringLiteral("資料庫檢查失敗.");
    }
    case badQuery: return QStringLiteral("資料庫查詢條件錯誤.");
    case arithmeticFault: return QStringLiteral("資料庫查詢計算錯誤.");
    case indexOutOfBounds: return QStringLiteral("資料庫索引超出範圍.");
    case openFailed: return QStringLiteral("資料庫開啟錯誤.");
    case fileFault: return QStringLiteral("資料庫檔案讀寫錯誤.");
    case noMemory: return QStringLiteral("資料庫空間不足.");
    case upgradeDeadlock: return QStringLiteral("資料庫鎖定衝突.");
    case nullReference: return QStringLiteral("資料記錄不存在.");
    case lockLost: return QStringLiteral("資料庫鎖定已被取消.");
    case fileSizeLimit: return QStringLiteral("資料庫檔案已達大小上限.");
    case inverseMismatch: return QStringLiteral("資料庫參照不一致.");
    case readOnlyDatabase: return QStringLiteral("資料庫為唯讀, 不能修改.");
    default: return QStringLiteral("資料庫錯誤.");
  }
}

void installEngineErrorLead() { qb::Application::setExceptionLead(&engineErrorLead); }
