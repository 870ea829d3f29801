/*
 * Checks that the owning handles take and release references in balance, and free once. The
 * handles are instantiated with functions that only change counters in a Counted on the stack, so
 * its state can still be read after the last release.
 */
#include <gtest/gtest.h>

#include <utility>

#include "GLibHolders.h"
#include "Handles.h"

namespace brindlet {
namespace {

// A stand-in resource that counts its references and how often it was freed.
struct Counted {
  int references = 1;
  int freed = 0;
  bool floating = false;
};
void refCounted(Counted* counted) {
  ++counted->references;
}
void unrefCounted(Counted* counted) {
  // Counts a free when the last reference goes, as a real resource would be destroyed at that
  // point.
  if (--counted->references == 0) {
    ++counted->freed;
  }
}
void sinkCounted(Counted* counted) {
  // A floating reference is taken over without changing the count; otherwise the caller keeps its
  // own reference and a new one is added.
  if (counted->floating) {
    counted->floating = false;
  } else {
    ++counted->references;
  }
}
void freeCounted(Counted* counted) {
  ++counted->freed;
}

using CountedRef = RefHandle<Counted, RefCounting<refCounted, unrefCounted, sinkCounted>>;

TEST(Handles, RefHandleBalancesEveryReferenceItTakes) {
  Counted counted;
  {
    auto adopted = CountedRef::adopt(&counted);
    EXPECT_EQ(counted.references, 1);
    CountedRef copy = adopted;
    EXPECT_EQ(counted.references, 2);
    CountedRef moved = std::move(copy);
    // A move hands the reference over, so the source is empty and the count stays at 2.
    EXPECT_FALSE(copy);
    EXPECT_EQ(counted.references, 2);
    moved = adopted;  // a holder of the same resource: one reference per holder
    EXPECT_EQ(counted.references, 2);
    moved.reset();
    EXPECT_FALSE(moved);
    EXPECT_EQ(counted.references, 1);
    {
      auto retained = CountedRef::retain(&counted);
      EXPECT_EQ(retained.get(), &counted);
      EXPECT_EQ(counted.references, 2);
    }
    EXPECT_EQ(counted.references, 1);
  }
  EXPECT_EQ(counted.references, 0);
  EXPECT_EQ(counted.freed, 1);
  // Null must give an empty handle without reaching refCounted, which would dereference it.
  EXPECT_FALSE(CountedRef::retain(nullptr));
}

TEST(Handles, SinkTakesOverAFloatingReferenceOrAddsOne) {
  Counted floating{.references = 1, .freed = 0, .floating = true};
  { auto sunk = CountedRef::sink(&floating); }
  // The handle took over the sole reference, so its end frees the resource.
  EXPECT_EQ(floating.freed, 1);

  Counted owned;
  {
    auto sunk = CountedRef::sink(&owned);
    EXPECT_EQ(owned.references, 2);
  }
  EXPECT_EQ(owned.references, 1);

  // The GLib instance sinks real floating variants.
  auto variant = GVariantPtr::sink(g_variant_new_string("x"));
  // g_variant_new_string returns a floating variant, so a cleared flag shows that the handle took
  // ownership.
  EXPECT_FALSE(g_variant_is_floating(variant.get()));
  EXPECT_STREQ(g_variant_get_string(variant.get(), nullptr), "x");
}

TEST(Handles, UniqueHandleFreesOnceAndNeverNull) {
  Counted counted;
  {
    UniqueHandle<Counted, freeCounted> owner(&counted);
    UniqueHandle<Counted, freeCounted> next = std::move(owner);
    UniqueHandle<Counted, freeCounted> empty;
  }
  // Three handles ended but just one held the resource; freeCounted would dereference the null of
  // the other two.
  EXPECT_EQ(counted.freed, 1);
}

}  // namespace
}  // namespace brindlet
