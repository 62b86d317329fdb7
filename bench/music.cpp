// Render speed of the music engine: mus_render at 44100 Hz, 16-bit stereo,
// for each interpolation setting, on a real song of the corpus and on a
// 32-channel module built here. The realtime_x counter is seconds of audio per
// second of processor time.
#include "music/mus_engine.h"
#include "tests/music/s3m_build.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t random_value() {
    return 0x2468ACE;
}

std::vector<uint8_t> corpus_song() {
    std::ifstream in(std::string(KWENDO_CORPUS_DIR) + "/s3m/mm2flash.s3m", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// 32 channels, every one playing a looped sample with vibrato or a slide, at
// notes spread over three octaves.
std::vector<uint8_t> module32() {
    s3m::Module m;
    m.version = 0x1400;
    for (int c = 0; c < 32; c++)
        m.channels[c] = static_cast<uint8_t>(c);
    for (int i = 0; i < 4; i++) {
        s3m::Sample s;
        for (int k = 0; k < 2000 + 500 * i; k++)
            s.data.push_back(static_cast<uint8_t>((k * (7 + i)) & 0xFF));
        s.loop = true;
        s.loop_start = 200;
        s.loop_end = static_cast<uint32_t>(s.data.size());
        s.c4speed = 8363 + 4000 * i;
        m.samples.push_back(s);
    }
    for (int row = 0; row < 64; row += 4)
        for (int c = 0; c < 32; c++) {
            const int note = ((3 + (c + row) % 3) << 4) | ((c * 5 + row) % 12);
            m.patterns[0].push_back(
                {row, c, note, 1 + c % 4, 40, c % 2 ? 'H' : 'D', c % 2 ? 0x44 : 0x01});
        }
    return s3m::build(m);
}

void render_song(benchmark::State& state, const std::vector<uint8_t>& image) {
    if (image.empty()) {
        state.SkipWithError("module not found");
        return;
    }
    mus_pool* pool = mus_pool_create();
    mus_set_callbacks(nullptr, nullptr, random_value, 0, 0, 0, 0);
    mus_init(16, 1, 1, 0, 0, 8, 360);
    mus_song* song = mus_load_s3m(image.data(), image.size(), 2, pool);
    mus_set_song(0, song);
    mus_select_song(0);
    mus_start();
    const uint8_t format = static_cast<uint8_t>(0x13 | state.range(0));
    mus_set_params(0x20000, 44100, format, 3, 0xFFFF, 0xFFFF, 256, 128);
    std::vector<uint8_t> buffer(4096 * 4);
    int64_t frames = 0;
    for (auto _ : state) {
        mus_render(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        frames += 4096;
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
    mus_stop();
    mus_free_song(0, pool);
    mus_shutdown();
    mus_pool_destroy(pool);
}

void BM_RenderCorpusSong(benchmark::State& state) {
    static const std::vector<uint8_t> image = corpus_song();
    render_song(state, image);
}

void BM_Render32Channels(benchmark::State& state) {
    static const std::vector<uint8_t> image = module32();
    render_song(state, image);
}

} // namespace

BENCHMARK(BM_RenderCorpusSong)->Arg(0)->Arg(4)->Arg(8)->ArgName("interp");
BENCHMARK(BM_Render32Channels)->Arg(0)->Arg(4)->Arg(8)->ArgName("interp");
BENCHMARK_MAIN();
