// Terrain of the whole world, as the world view derives it on a full redraw.
#include <benchmark/benchmark.h>

#include "modules/map/map_math.hpp"

namespace {

void BM_TerrainWholeWorld(benchmark::State& state) {
    using namespace tw::MapMath;
    for (auto _ : state) {
        size_t water = 0;
        for (int y = 0; y < WORLD_SIZE; ++y) {
            for (int x = 0; x < WORLD_SIZE; ++x) {
                // Calls terrain_at() for each tile separately, row by row, with nothing kept
                // between passes.
                std::string_view kind = terrain_at(x, y);
                benchmark::DoNotOptimize(kind.data());
                // Adds 1 for a five-letter kind starting with w, which uses the result without a
                // full string comparison.
                water += kind.size() == 5 && kind[0] == 'w';
            }
        }
        benchmark::DoNotOptimize(water);
    }
    // One item is one tile, so the reported rate is tiles per second.
    state.SetItemsProcessed(state.iterations() * WORLD_SIZE * WORLD_SIZE);
}
BENCHMARK(BM_TerrainWholeWorld);

void BM_Hash2(benchmark::State& state) {
    int64_t x = 0;
    for (auto _ : state) {
        // x moves on each pass, giving (0, 1, 11), then (1, 2, 11), so the hash cannot be computed
        // once and reused.
        benchmark::DoNotOptimize(tw::MapMath::hash2(x, x + 1, 11));
        ++x;
    }
}
BENCHMARK(BM_Hash2);

}  // namespace
