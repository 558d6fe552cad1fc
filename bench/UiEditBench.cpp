// Cost of one edit at the input memo's limit (build, wrap with the memo's font, set the memo's text) next to setting that text alone.
#include "Unit1.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

namespace {

TForm1* Form = nullptr;

// 10000 characters of mixed Latin, Russian, digits, punctuation and line breaks.
QString InputAtLimit()
{
    const QString Line = QStringLiteral("The quick brown fox jumps over the lazy dog. "
                                        "Съешь же ещё этих мягких французских булок, да выпей чаю! 0123456789\n");
    return Line.repeated(10000 / Line.size() + 1).left(10000);
}

void EditAtLimit(benchmark::State& State)
{
    for (auto _ : State)
        Form->Edit1Change(nullptr);
    State.counters["display_chars"] = double(Form->MemoMorse->toPlainText().size());
}

void SetPlainTextAlone(benchmark::State& State)
{
    const QString Text = Form->MemoMorse->toPlainText();
    for (auto _ : State)
        Form->MemoMorse->setPlainText(Text);
}

void BuildAlone(benchmark::State& State)
{
    const std::u16string Text = Form->Edit1->toPlainText().toStdU16String();
    for (auto _ : State)
        benchmark::DoNotOptimize(vossik::BuildMorseSequence(Text));
}

} // namespace

BENCHMARK(EditAtLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(SetPlainTextAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAlone)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Application(argc, argv);
    TForm1 Window;
    Window.show();
    Window.Edit1->setPlainText(InputAtLimit());
    Form = &Window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
