// One slider step as a drag delivers it: the value pushed to two overlays and the settings file
// written. Run with QT_QPA_PLATFORM=offscreen.

#include "control_window.h"
#include "overlay_manager.h"

#include <QApplication>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora::redpane;

static void slider_steps(benchmark::State &state, bool repaint)
{
    QTemporaryDir dir;
    OverlayManager mgr(qApp);
    mgr.create_overlays_for({ QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080) });
    ControlWindow win(&mgr, dir.filePath("zell_night_vision.json"));
    int value = 0;
    for (auto _ : state) {
        win.controls().contrast_slider->setValue(value);
        value = (value + 1) % 256;
        if (repaint)
            QApplication::processEvents();
    }
}

static void BM_SliderStep(benchmark::State &state)
{
    slider_steps(state, false);
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMicrosecond);

// The same step followed by the repaint of both full-screen overlays that it schedules.
static void BM_SliderStepWithRepaint(benchmark::State &state)
{
    slider_steps(state, true);
}
BENCHMARK(BM_SliderStepWithRepaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
