#pragma once
// dbQueryCompiler: turns the element chain of a dbQuery into its compiled form
// for one table: the condition tree, the ORDER BY keys, the FOLLOW BY fields
// and the START FROM choice.
//
// Recursive descent with one token of lookahead over dbQueryScanner's tokens;
// types are checked while the tree is built. Parsing stops silently at the
// first token that cannot continue the text. The first error of a text ends
// the compile: its message and position are kept in lastError/lastPosition and
// handed to the error sink, and the query is left without a compiled form.
//
// One compiler per thread; a compile of one query runs under that query's
// compileMutex (the caller takes it).

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine286/expr_node.h"
#include "engine286/query.h"
#include "engine286/query_scanner.h"

class dbTableDescriptor;
class dbFieldDescriptor;

class dbQueryCompiler {
 public:
  // Receives the message and position of a text that does not compile. When
  // unset, "<message> in position <n>\n" goes to the standard error stream.
  using ErrorSink = std::function<void(const char* message, int position)>;

  // Compiles `query` for `table`. The previous compiled form is released first.
  // True when the query now holds a boolean or void condition.
  bool compile(const dbTableDescriptor* table, dbQuery& query);

  ErrorSink errorSink;
  std::string lastError;
  int lastPosition = -1;

  // At most this many EXISTS clauses nest.
  static constexpr int kMaxExistsDepth = 3;
  // Operands and conjunctions nest at most this deep, so that no text can run
  // the parser out of stack.
  static constexpr int kMaxNesting = 1000;

 private:
  struct FreeVar {
    std::string name;
    int slot;
    bool used;
  };

  dbExprNode* disjunction();
  dbExprNode* conjunction();
  dbExprNode* comparison();
  dbExprNode* addition();
  dbExprNode* multiplication();
  dbExprNode* power();
  dbExprNode* term();
  dbExprNode* postfix(dbExprNode* expr, const dbFieldDescriptor* field, dbExprNode* base,
                      const dbTableDescriptor* refTable);
  dbExprNode* function(int token, dbExprNode* arg, int pos);
  void startPart(dbQuery& query);
  void orderPart(dbQuery& query);

  // Node building with conversions and type rules.
  // `leftPos`/`rightPos`: where each operand began; an error points at the
  // operand at fault.
  dbExprNode* relation(dbExprNode* left, dbExprNode* right, int rel, int leftPos, int rightPos,
                       const char* mismatch = nullptr);
  dbExprNode* arithmetic(int token, dbExprNode* left, dbExprNode* right, int leftPos, int rightPos);
  dbExprNode* inPredicate(dbExprNode* left, dbExprNode* right, int leftPos, int rightPos);
  dbExprNode* intToReal(dbExprNode* node);
  dbExprNode* load(dbExprNode* base, const dbFieldDescriptor* field);

  // Every node made during a compile is tracked, so that a failing compile
  // returns all of them to the pool.
  dbExprNode* node(std::uint8_t cop, dbExprNode* a = nullptr, dbExprNode* b = nullptr, dbExprNode* c = nullptr);
  dbExprNode* copyTree(const dbExprNode* n);
  dbExprNode* stringConstant(const std::string& text);
  void drop(dbExprNode* n);

  struct Nested {
    explicit Nested(dbQueryCompiler& c) : c_(c) {
      if (++c_.nesting_ > kMaxNesting) c_.fail("Expression is too deeply nested");
    }
    ~Nested() { --c_.nesting_; }
    dbQueryCompiler& c_;
  };

  [[noreturn]] void fail(std::string message, int position = -1) { scanner_.fail(std::move(message), position); }
  int scan() { return lex_ = scanner_.scan(); }

  dbQueryScanner scanner_;
  const dbTableDescriptor* table_ = nullptr;
  int lex_ = tknEof;
  int nesting_ = 0;
  std::vector<FreeVar> vars_;
  std::unordered_set<dbExprNode*> live_;
};
