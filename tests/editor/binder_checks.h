// A check every binding table must pass: storing it over random bytes changes no bit outside its fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "editor/page_binder.h"
#include "tests/editor/test_models.h"

namespace vessari::test {

// Bits of the model that the table's rows name for the context's item.
inline std::vector<std::uint8_t> namedBits(const PageSpec& pageSpec, const PageContext& context) {
    std::vector<std::uint8_t> mask(sizeof(SystemModel), 0);
    const auto* base = reinterpret_cast<const std::uint8_t*>(context.model);
    for (const Binding& row : pageSpec.rows) {
        if (row.kind == BindKind::Text && row.textField) {
            const TextRef ref = row.textField(context);
            const std::size_t offset =
                static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(ref.at) - base);
            for (std::size_t i = 0; i < ref.size; ++i) mask[offset + i] = 0xFF;
        } else if (row.word) {
            const WordRef ref = row.word(context);
            const std::size_t offset = static_cast<std::size_t>(static_cast<std::uint8_t*>(ref.at) - base);
            for (unsigned bit = row.lo + ref.shift; bit < row.lo + ref.shift + row.width; ++bit)
                mask[offset + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
    }
    return mask;
}

// Sets every bound row of the table to values it can take, by the rules' back door (no questions), then
// stores; only named bits may differ, and those `storeRule` adds for the page's store rule.
inline void expectStoresOnlyNamedBits(const PageSpec& pageSpec, PageContext context, unsigned seed,
                                      const std::function<void(std::vector<std::uint8_t>&)>& storeRule = {}) {
    auto model = emptyModel();
    std::mt19937 random(seed);
    auto* bytes = reinterpret_cast<std::uint8_t*>(model.get());
    for (std::size_t i = 0; i < sizeof(SystemModel); ++i) bytes[i] = static_cast<std::uint8_t>(random());
    const auto before = std::make_unique<SystemModel>(*model);
    context.model = model.get();
    PageBinder binder(pageSpec, context);
    binder.load();
    for (const Binding& row : pageSpec.rows) {
        if (row.kind == BindKind::Text) binder.userSetText(row.id, "random text here");
        if (!row.word) continue;
        for (int v = 0; v < 300; ++v) {
            const int value = static_cast<int>(random() % 300);
            if (!PageBinder::acceptsValue(row, value)) continue;
            binder.set(row.id, value);
            break;
        }
    }
    binder.store();
    auto mask = namedBits(pageSpec, binder.context());
    if (storeRule) storeRule(mask);
    const auto* after = reinterpret_cast<const std::uint8_t*>(model.get());
    const auto* old = reinterpret_cast<const std::uint8_t*>(before.get());
    for (std::size_t i = 0; i < sizeof(SystemModel); ++i) {
        if ((after[i] ^ old[i]) & ~mask[i]) ADD_FAILURE() << "byte " << i << " changed outside the table";
    }
}

}  // namespace vessari::test
