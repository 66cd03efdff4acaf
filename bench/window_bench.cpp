// The main window's two reads, timed in-process on an offscreen window: choosing a save file and
// showing a character, driven through the window's public controls as a user's choice would be.
// "handler" is the synchronous work of the choice; "+repaint" adds the event processing that
// puts the new values on the screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <memory>

#include "bench/synthetic_save.h"
#include "testsupport/recording_messages.h"
#include "testsupport/save_bytes.h"
#include "ui/main/frm_main.h"
#include "ui/shell/application.h"

namespace {

using namespace osv;

struct Window {
  test::TempFolder folder;
  test::RecordingMessages messages;
  SaveRun saves;
  std::unique_ptr<frmMain> window;

  Window() {
    for (unsigned k = 1; k <= 3; ++k) {
      bench::WriteSyntheticSave(folder.path() / "save" / ("bench" + std::to_string(k) + ".osv"), k);
    }
    window = std::make_unique<frmMain>(messages, saves, folder.path() / "save");
    window->show();
    QCoreApplication::processEvents();
  }
};

void Choose(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Alternates between two entries, so that every choice changes what the window shows.
template <bool kRepaint>
void RunChoices(benchmark::State& state, const Window& w, QComboBox* combo, int first) {
  int index = first;
  for (auto _ : state) {
    index = index == first ? first + 1 : first;
    Choose(combo, index);
    if constexpr (kRepaint) {
      QCoreApplication::processEvents();
    } else {
      state.PauseTiming();
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
  }
  if (!w.messages.shown.empty()) {
    state.SkipWithError(("the window said: " + w.messages.last().toStdString()).c_str());
  }
}

template <bool kRepaint>
void BM_ChooseSaveFile(benchmark::State& state) {
  const Window w;
  if (state.range(0) != 0) {  // a shown character is re-read from the newly chosen file too
    Choose(w.window->cbSavedFiles, 1);
    Choose(w.window->cbmyMan, 0);
  }
  state.SetLabel(state.range(0) != 0 ? "character shown" : "no character shown");
  RunChoices<kRepaint>(state, w, w.window->cbSavedFiles, 0);
}
BENCHMARK(BM_ChooseSaveFile<false>)->Name("Window_ChooseSaveFile/handler")->Arg(0)->Arg(1);
BENCHMARK(BM_ChooseSaveFile<true>)->Name("Window_ChooseSaveFile/+repaint")->Arg(0)->Arg(1);

template <bool kRepaint>
void BM_ShowCharacter(benchmark::State& state) {
  const Window w;
  Choose(w.window->cbSavedFiles, 0);
  RunChoices<kRepaint>(state, w, w.window->cbmyMan, 0);
}
BENCHMARK(BM_ShowCharacter<false>)->Name("Window_ShowCharacter/handler");
BENCHMARK(BM_ShowCharacter<true>)->Name("Window_ShowCharacter/+repaint");

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetUpApplication();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
