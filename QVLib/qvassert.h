#pragma once

// Assertions and termination. qvassert(expression) checks a programmer's
// invariant; on failure it reports through qv::qvassert(text, file, line),
// which prints the text and ends the process with exit code 1.

#include "QVLib/qvstring.h"

namespace qv {

// Shows the assertion text; 1 (Abort) exits, 2 (Retry) raises SIGTRAP,
// any other answer is returned.
int qvassert(const qvstring& expression, const qvstring& file, unsigned line);
[[noreturn]] void qvterminate();
bool qvdebugbreak();
[[noreturn]] void __qvcrash();

} // namespace qv

#define QV_ASSERT_PICK_(a1, a2, a3, name, ...) name
#define QV_ASSERT_CHECK_(e) \
    ((e) ? (void)0 : (void)(::qv::qvassert)(::qv::StrToUnicode(#e), ::qv::StrToUnicode(__FILE__), __LINE__))
#define QV_ASSERT_REPORT_(t, f, l) (::qv::qvassert)((t), (f), (l))
// qvassert(expression) checks; qvassert(text, file, line) reports directly.
#define qvassert(...) QV_ASSERT_PICK_(__VA_ARGS__, QV_ASSERT_REPORT_, QV_ASSERT_ERR_, QV_ASSERT_CHECK_, )(__VA_ARGS__)
