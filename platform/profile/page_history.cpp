#include "platform/profile/page_history.h"

#include <glib.h>

#include <memory>

#include "platform/address/web_address.h"

namespace velnor {
namespace {

// The engine's session state, version 2: (version, entries, current entry);
// an entry is (title, frame, policy); a frame is (address, original address,
// referrer, target, form state, state object, document and item sequence,
// scroll position, scale, posted body, child frames).
constexpr char kFrameType[] = "(ssssasmayxx(ii)dm(sa(uaysxmxmds))av)";
constexpr char kStateType[] = "(qa(s(ssssasmayxx(ii)dm(sa(uaysxmxmds))av)u)mu)";
constexpr guint16 kStateVersion = 2;
// Frames within frames deeper than this are no page a person made.
constexpr int kFrameDepthLimit = 16;

struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

bool ReopenableAddress(const char* address) {
  const std::string_view text(address);
  if (text.empty() || text == "about:blank") return true;
  const auto kind = platform::address::SchemeKindOf(text);
  return kind == platform::address::SchemeKind::kWeb || kind == platform::address::SchemeKind::kFile;
}

bool ReopenableFrame(GVariant* frame, int depth) {
  if (depth > kFrameDepthLimit || !g_variant_is_of_type(frame, G_VARIANT_TYPE(kFrameType))) return false;
  for (gsize field : {0, 1}) {
    Variant address(g_variant_get_child_value(frame, field));
    if (!ReopenableAddress(g_variant_get_string(address.get(), nullptr))) return false;
  }
  Variant children(g_variant_get_child_value(frame, 11));
  const gsize count = g_variant_n_children(children.get());
  for (gsize i = 0; i < count; ++i) {
    Variant boxed(g_variant_get_child_value(children.get(), i));
    Variant child(g_variant_get_variant(boxed.get()));
    if (!ReopenableFrame(child.get(), depth + 1)) return false;
  }
  return true;
}

}  // namespace

bool IsReopenableHistory(std::string_view serialised) {
  if (serialised.empty()) return false;
  GBytes* bytes = g_bytes_new(serialised.data(), serialised.size());
  Variant state(g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(kStateType), bytes, FALSE)));
  g_bytes_unref(bytes);
  // Anything but the normal form may be read differently by the engine.
  if (!g_variant_is_normal_form(state.get())) return false;
  Variant version(g_variant_get_child_value(state.get(), 0));
  if (g_variant_get_uint16(version.get()) != kStateVersion) return false;
  Variant entries(g_variant_get_child_value(state.get(), 1));
  const gsize count = g_variant_n_children(entries.get());
  if (count == 0) return false;
  for (gsize i = 0; i < count; ++i) {
    Variant entry(g_variant_get_child_value(entries.get(), i));
    Variant frame(g_variant_get_child_value(entry.get(), 1));
    if (!ReopenableFrame(frame.get(), 0)) return false;
  }
  Variant current(g_variant_get_child_value(state.get(), 2));
  Variant index(g_variant_get_maybe(current.get()));
  return index && g_variant_get_uint32(index.get()) < count;
}

}  // namespace velnor
