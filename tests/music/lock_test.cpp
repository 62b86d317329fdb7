// The engine lock: a render thread running while the main thread changes and
// frees songs. Without the lock the render reads a freed song or a null song
// pointer in the sequencer; the ThreadSanitizer build reports every such race.
#include "engine_fixture.h"

#include <atomic>
#include <thread>

TEST_F(MusicEngine, RenderOnAnotherThreadSurvivesStopFreeAndParameterChanges) {
    s3m::Module m = one_note('J', 0x37); // arpeggio: the sequencer works every tick
    m.patterns[0].push_back({8, 1, 0x30, 1, 40, 'H', 0x44});
    m.patterns[0].push_back({16, 0, 0x45, 1, 64, 0, 0});
    std::vector<uint8_t> img = s3m::build(m);

    std::atomic<bool> done{false};
    std::atomic<long> renders{0};
    std::thread refill([&] {
        std::vector<uint8_t> buf(4 * 441);
        while (!done.load()) {
            mus_render(buf.data(), buf.size());
            renders++;
        }
    });
    for (int i = 0; i < 300; i++) {
        mus_song* s = mus_load_s3m(img.data(), img.size(), 2, pool);
        ASSERT_NE(s, nullptr);
        mus_set_song(0, s);
        ASSERT_EQ(mus_select_song(0), 0);
        mus_start();
        mus_set_params(0x20000 * (i % 5) / 4, 44100, static_cast<uint8_t>(0x13 + (i % 3) * 4), 3,
                       0xFFFF, 0xFFFF, 256, 128);
        // Give the render thread a chance to run on the song.
        for (long seen = renders.load(); renders.load() == seen && i % 10 == 0;)
            std::this_thread::yield();
        if (i % 2) mus_stop();
        mus_free_song(0, pool);
    }
    done = true;
    refill.join();
    EXPECT_GT(renders.load(), 0);
    uint8_t flags = 0xFF;
    mus_get_params(nullptr, nullptr, nullptr, &flags, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(flags & MUS_PLAY, 0); // freeing the playing song stopped it
}
