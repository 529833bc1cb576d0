// alloc_failure.h: a failed allocation on demand, to drive the catch path
// of a procedure. A test program that links tests/support/alloc_failure.cpp
// has the global operator new replaced: after fail_allocation_after(n) the
// n-th allocation from then on throws std::bad_alloc, once; after
// fail_allocations_when(when) every allocation that when picks throws.
#pragma once

#include <cstddef>

namespace test_support {

// Arms the failure for the n-th allocation from now (n >= 1); 0 disarms.
void fail_allocation_after(long n) noexcept;
// Every allocation of size bytes for which when(size) is true throws, from
// now until fail_allocations_when(nullptr); when must not allocate.
void fail_allocations_when(bool (*when)(std::size_t size)) noexcept;
// True when an armed failure has been thrown since it was armed.
bool allocation_failed() noexcept;

// Runs body with the n-th allocation failing, for n = 1, 2, ... until a
// run meets no failure (every allocation point has been tried), calling
// check(n, failed) after each run. The count of runs is the body's.
template <class Body, class Check>
void for_each_allocation_failure(Body&& body, Check&& check) {
  for (long n = 1;; ++n) {
    fail_allocation_after(n);
    body();
    const bool failed = allocation_failed();
    fail_allocation_after(0);
    check(n, failed);
    if (!failed) return;
  }
}

}  // namespace test_support
