// alloc_failure.cpp: the replaced global operator new and delete of a
// test program (alloc_failure.h). Memory comes from malloc, so a
// sanitizer still sees every block.
#include "tests/support/alloc_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> countdown{0};
std::atomic<bool> thrown{false};
std::atomic<bool (*)(std::size_t)> picked{nullptr};

void* allocate(std::size_t size) {
  bool fail = countdown.load() > 0 && countdown.fetch_sub(1) == 1;
  if (bool (*when)(std::size_t) = picked.load(); when != nullptr && when(size)) fail = true;
  if (fail) {
    thrown = true;
    throw std::bad_alloc();
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace test_support {

void fail_allocation_after(long n) noexcept {
  thrown = false;
  countdown = n;
}

void fail_allocations_when(bool (*when)(std::size_t size)) noexcept {
  thrown = false;
  picked = when;
}

bool allocation_failed() noexcept {
  return thrown.load();
}

}  // namespace test_support

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
