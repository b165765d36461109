#pragma once
// The order in which a selection lists records with equal ORDER BY keys is
// visible in every grid of the program, so the sort of a selection follows one
// fixed procedure and no library sort may stand in for it:
//   - input that is already ascending is left alone;
//   - input that is non-increasing is reversed (equal keys swap places too);
//   - otherwise an introspective quicksort: the pivot is taken from a fixed
//     index, the median of three is arranged in place, ranges of at most 50
//     ids finish with an insertion pass, and a heap sort takes over when the
//     depth budget runs out.
// The sort is not stable. `Cmp(a, b)` returns negative, zero or positive; a is
// "after" b when it is positive. A comparator that is not a strict weak order
// (a real key with NaN compared naively) cannot push the scans out of range:
// every scan is bounded by the range.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace oidsort {

template <typename T, typename Cmp>
inline bool isAscending(const T* a, size_t n, Cmp& cmp) {
  for (size_t k = 0; k + 1 < n; k++)
    if (cmp(a[k], a[k + 1]) > 0) return false;
  return true;
}

template <typename T, typename Cmp>
inline bool isNonIncreasing(const T* a, size_t n, Cmp& cmp) {
  for (size_t k = 0; k + 1 < n; k++)
    if (cmp(a[k + 1], a[k]) > 0) return false;
  return true;
}

template <typename T>
inline void reverse(T* a, size_t n) {
  for (size_t i = 0, j = n; i + 1 < j; i++, j--) std::swap(a[i], a[j - 1]);
}

// Heap with element 0 above element 1 and each h >= 1 above 2h and 2h + 1.
template <typename T, typename Cmp>
inline void siftDown(T* a, size_t h, size_t m, Cmp& cmp) {
  T v = a[h];
  size_t c = 2 * h;
  while (c < m) {
    if (cmp(a[c + 1], a[c]) > 0) c++;
    if (c != h && cmp(a[c], v) > 0) {
      a[h] = a[c];
      h = c;
      c = 2 * c;
    } else {
      break;
    }
  }
  if (c == m && c != h && cmp(a[c], v) > 0) {
    a[h] = a[c];
    h = c;
  }
  a[h] = v;
}

template <typename T, typename Cmp>
inline void heapSort(T* a, size_t n, Cmp& cmp) {
  if (n < 2) return;
  size_t m = n - 1;
  for (size_t h = m / 2 + 1; h-- > 0;) siftDown(a, h, m, cmp);
  std::swap(a[0], a[m]);
  m--;
  while (m > 0) {
    siftDown(a, 0, m, cmp);
    std::swap(a[0], a[m]);
    m--;
  }
}

template <typename T, typename Cmp>
inline void insertionPass(T* a, size_t n, Cmp& cmp) {
  if (n < 2) return;
  size_t smallest = 1;
  for (size_t k = 2; k < n; k++)
    if (cmp(a[smallest], a[k]) > 0) smallest = k;
  if (cmp(a[0], a[smallest]) > 0) std::swap(a[0], a[smallest]);
  for (size_t k = 1; k + 1 < n; k++) {
    if (cmp(a[k], a[k + 1]) > 0) {
      T v = a[k + 1];
      size_t p = k + 1;
      while (p > 0 && cmp(a[p - 1], v) > 0) {
        a[p] = a[p - 1];
        p--;
      }
      a[p] = v;
    }
  }
}

constexpr size_t kInsertionLimit = 50;
constexpr uint32_t kPivotSeed = 1527239318u;  // one LCG step from 123456789

template <typename T, typename Cmp>
inline void introLoop(T* a, size_t n, int budget, Cmp& cmp) {
  while (n > kInsertionLimit) {
    if (isAscending(a, n, cmp)) return;
    if (budget == 0) {
      heapSort(a, n, cmp);
      return;
    }
    budget--;
    std::swap(a[kPivotSeed % (n - 1)], a[0]);
    T x = a[0], y = a[1], z = a[n - 1];
    if (cmp(y, x) > 0) {
      if (cmp(z, x) > 0) {
        a[1] = x;
        if (cmp(y, z) > 0) {
          a[0] = z;
          a[n - 1] = y;
        } else {
          a[0] = y;
        }
      } else {
        a[1] = z;
        a[n - 1] = y;
      }
    } else if (cmp(x, z) > 0) {
      if (cmp(y, z) > 0) {
        a[0] = y;
        a[1] = z;
        a[n - 1] = x;
      } else {
        a[0] = z;
        a[n - 1] = x;
      }
    }
    size_t i = 1, j = n - 1;
    for (;;) {
      do i++; while (i < n - 1 && cmp(a[0], a[i]) > 0);
      do j--; while (j > 0 && cmp(a[j], a[0]) > 0);
      if (i >= j) break;
      std::swap(a[i], a[j]);
    }
    std::swap(a[0], a[j]);
    introLoop(a + j + 1, n - 1 - j, budget, cmp);
    n = j;
  }
  insertionPass(a, n, cmp);
}

inline int bitLength(size_t v) {
  int bits = 0;
  while (v != 0) {
    bits++;
    v >>= 1;
  }
  return bits;
}

template <typename T, typename Cmp>
inline void sort(T* a, size_t n, Cmp&& cmp) {
  if (n < 2) return;
  if (isAscending(a, n, cmp)) return;
  if (isNonIncreasing(a, n, cmp)) {
    reverse(a, n);
    return;
  }
  introLoop(a, n, 2 * (2 + bitLength(n / 4)), cmp);
}

}  // namespace oidsort
