#pragma once
// The modal results a window answers with. Every window of the program closes with one of
// these numbers; callers compare against them, never against QDialog::Accepted/Rejected.

namespace qb {

inline constexpr int mrNone = 0;    // still open (setting 0 closes nothing)
inline constexpr int mrOk = 1;      // confirmed, saved, yes
inline constexpr int mrCancel = 2;  // cancelled; also what the close box and Esc give by default
inline constexpr int mrNo = 7;      // the answer no of a yes/no question

}  // namespace qb
