// Handles of different kinds must not mix: a presentation space passed, assigned or compared where
// a window is meant fails to compile. The compiler makes these checks; building this file is the
// test. What is left for run time is the one way a handle travels that the compiler cannot follow:
// through a message parameter.
#include <gtest/gtest.h>

#include <type_traits>

#include "pmdosinfo.h"
#include "pmdrag.h"
#include "pmgpi.h"
#include "pmshapi.h"
#include "pmwin.h"

namespace {

template <class... Kinds>
struct KindList {};
using Kinds = KindList<HWND, HAB, HMQ, HPS, HDC, HPOINTER, HMODULE, HINI, HACCEL, HRGN, HSTR, HDIR>;

template <class A, class B>
concept Equatable = requires(A a, B b) {
  a == b;
};
template <class A, class B>
concept Unequatable = requires(A a, B b) {
  a != b;
};
template <class A, class B>
concept Orderable = requires(A a, B b) {
  a < b;
};

template <class A, class B>
constexpr bool Mixes() {
  return std::is_convertible_v<A, B> || std::is_constructible_v<B, A> || std::is_assignable_v<B&, A> ||
         Equatable<A, B> || Unequatable<A, B> || Orderable<A, B>;
}

template <class A, class... Bs>
constexpr bool MixesWithAnother() {
  return ((!std::is_same_v<A, Bs> && Mixes<A, Bs>()) || ...);
}

// Each kind once in the list, so that no two kinds are one type under two names.
template <class A, class... Bs>
constexpr int CountIn() {
  return (int{std::is_same_v<A, Bs>} + ...);
}
template <class... As>
constexpr bool AllDistinct(KindList<As...>) {
  return ((CountIn<As, As...>() == 1) && ...);
}

template <class... As>
constexpr bool AnyTwoKindsMix(KindList<As...>) {
  return (MixesWithAnother<As, As...>() || ...);
}

// Sanity of the check itself: two handles of one kind do mix.
static_assert(Mixes<HWND, HWND>());
static_assert(AllDistinct(Kinds{}));
static_assert(!AnyTwoKindsMix(Kinds{}));

// Numbers and handles meet only through the spelled-out conversions.
template <class H>
constexpr bool NumbersStayApart() {
  return !std::is_convertible_v<ULONG, H> && !std::is_convertible_v<int, H> && !std::is_convertible_v<H, ULONG> &&
         !std::is_convertible_v<H, bool> && !requires(H h) {
    h == 0;
  }
  &&!requires(H h) { h + 1; }
  &&!requires(H h) { ++h; }
  &&H{ULONG{7}}.number() == 7;
}

// NULLHANDLE is every kind's empty handle, tested, compared and assigned as the API spells it; a
// handle is still one 32-bit number, so the records that carry handles keep their layout.
template <class H>
constexpr bool NullHandleFits() {
  constexpr H none = NULLHANDLE;
  H some{0x80000001u};
  const bool ok = !none && none == NULLHANDLE && NULLHANDLE == none && static_cast<bool>(some) && some != NULLHANDLE &&
                  none == H{} && none == H{0u} && H{0u} == NULLHANDLE;
  some = NULLHANDLE;
  return ok && some == none;
}

template <class... Hs>
constexpr bool AllKinds(KindList<Hs...>) {
  return ((NumbersStayApart<Hs>() && NullHandleFits<Hs>() && sizeof(Hs) == sizeof(ULONG) &&
           std::is_trivially_copyable_v<Hs>)&&...);
}
static_assert(AllKinds(Kinds{}));

static_assert(std::is_same_v<decltype(HWNDFROMMP(MPVOID)), HWND>);
static_assert(!std::is_invocable_v<decltype(MPFROMHWND), HPS>);
static_assert(!std::is_invocable_v<decltype(WinBeginPaint), HPS, HPS, RECTL*>);
static_assert(!std::is_invocable_v<decltype(GpiSetColor), HWND, LONG>);

TEST(HandleTypes, AWindowSurvivesAMessageParameter) {
  // Every bit counts: handles are numbered from high bases and a sign or width slip would lose them.
  for (const ULONG n : {0x00010001u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    const HWND hwnd{n};
    EXPECT_EQ(HWNDFROMMP(MPFROMHWND(hwnd)), hwnd);
    EXPECT_EQ(LONGFROMMP(MPFROMHWND(hwnd)), n);
  }
  EXPECT_EQ(HWNDFROMMP(MPVOID), NULLHANDLE);
}

}  // namespace
