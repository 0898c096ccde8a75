// The drawing application on a large drawing: opening a DXF of 100,000 lines, and the frames of zoom to
// extents and panning. Runs on Qt's offscreen platform unless another is asked for.
#include <cstdlib>
#include <filesystem>
#include <random>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "quiet_dialogs.h"

#include "drawing/drawing_view.h"
#include "drawing/drawing_window.h"
#include "io/dxf_reader.h"
#include "io/dxf_writer.h"
#include "ui/dialogs.h"

namespace {

using namespace ferolin;

// 100,000 lines in survey coordinates: a road's worth of short chains spread over 10 km by 10 km.
const std::filesystem::path& LargeDrawing() {
    static const std::filesystem::path file = [] {
        DxfDrawing d;
        d.layers = {{"0", 7}, {"中线", 1}, {"边线", 3}};
        std::mt19937 random(7);
        std::uniform_real_distribution<double> place(0, 10000), step(-20, 20);
        CadPoint p{500000, 3000000, 0};
        for (int i = 0; i < 100000; ++i) {
            if (i % 50 == 0) p = {500000 + place(random), 3000000 + place(random), 0};
            const CadPoint q{p.x + step(random), p.y + step(random), 0};
            d.lines.push_back({p, q, i % 3 == 0 ? "中线" : "边线", kColourByLayer});
            p = q;
        }
        const auto path = std::filesystem::temp_directory_path() / "ferolin-bench-100000-lines.dxf";
        WriteDxf(path, d);
        return path;
    }();
    return file;
}

// 100,000 layers, each with one line on it: every lookup of a layer by name must be a hash, not a scan.
const std::filesystem::path& ManyLayers() {
    static const std::filesystem::path file = [] {
        DxfDrawing d;
        for (int i = 0; i < 100000; ++i) {
            const std::string name = "层" + std::to_string(i);
            d.layers.push_back({name, 1 + i % 255});
            d.lines.push_back({{double(i), 0, 0}, {double(i), 1, 0}, name, kColourByLayer});
        }
        const auto path = std::filesystem::temp_directory_path() / "ferolin-bench-100000-layers.dxf";
        WriteDxf(path, d);
        return path;
    }();
    return file;
}

bench::QuietDialogs dialogs(/*abortOnMessage=*/true);

void BM_ReadManyLayers(benchmark::State& state) {
    for (auto _ : state) {
        const DxfReadResult r = ReadDxf(ManyLayers());
        state.counters["layers"] = static_cast<double>(r.drawing.layers.size());
    }
}
BENCHMARK(BM_ReadManyLayers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenManyLayers(benchmark::State& state) {
    DrawingWindow window(dialogs);
    window.show();
    for (auto _ : state) {
        if (!window.openFile(ManyLayers())) state.SkipWithError("cannot open");
        (void)window.View->viewport()->grab();
    }
}
BENCHMARK(BM_OpenManyLayers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenLargeDxf(benchmark::State& state) {
    DrawingWindow window(dialogs);
    window.show();
    for (auto _ : state) {
        if (!window.openFile(LargeDrawing())) state.SkipWithError("cannot open");
        (void)window.View->viewport()->grab();  // opened means drawn
    }
    state.counters["lines"] = static_cast<double>(window.drawing().lines.size());
}
BENCHMARK(BM_OpenLargeDxf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameZoomExtents(benchmark::State& state) {
    DrawingWindow window(dialogs);
    window.resize(1280, 900);
    window.show();
    window.openFile(LargeDrawing());
    for (auto _ : state) {
        window.zoomExtents();
        (void)window.View->viewport()->grab();  // paints the whole view, as a frame does
    }
}
BENCHMARK(BM_FrameZoomExtents)->Unit(benchmark::kMillisecond);

void BM_FramePan(benchmark::State& state) {
    DrawingWindow window(dialogs);
    window.resize(1280, 900);
    window.show();
    window.openFile(LargeDrawing());
    window.zoomExtents();
    window.View->zoomAbout(QPoint(640, 400), 4);  // a quarter of the drawing in view
    int direction = 1;
    for (auto _ : state) {
        window.View->panBy(QPoint(25 * direction, 10 * direction));
        direction = -direction;
        (void)window.View->viewport()->grab();  // paints the whole view, as a frame does
    }
}
BENCHMARK(BM_FramePan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(LargeDrawing());
    std::filesystem::remove(ManyLayers());
    return 0;
}
