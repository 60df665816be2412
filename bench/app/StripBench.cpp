// The strip's redraw with a background picture and a full effect pool, a timer
// tick (the pool's step and the redraw), and one key press with its frame and
// redraw, on the offscreen platform at 800 x 170. The redraw is to take at most
// 0.1 ms: most texts stand still between redraws and come from memory.
#include "app/LyrikeyUnit.h"

#include "data/ConfigUnit.h"
#include "effects/EffectUnit.h"
#include "typing/TypingUnit.h"
#include "windows/MessageUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Pieces live long and drift, so the pool stays full while it is measured.
const char* const LongEffect = "begin\r\n"
                               "  if State = 0 then begin\r\n"
                               "    EnableTime := 100000;\r\n"
                               "    DX := Random(-3, 4) / 2;\r\n"
                               "    DY := Random(-3, 4) / 2;\r\n"
                               "  end else begin\r\n"
                               "    X := X + DX;\r\n"
                               "    Y := Y + DY;\r\n"
                               "    if (X < 0) or (X > 800) then DX := -DX;\r\n"
                               "    if (Y < 0) or (Y > 140) then DY := -DY;\r\n"
                               "  end;\r\n"
                               "end.\r\n";

class TStripFixture {
public:
    TStripFixture() {
        FOldDir = QDir::currentPath();
        QDir::setCurrent(FDir.path());
        QDir().mkdir(QStringLiteral("words"));
        QDir().mkdir(QStringLiteral("effects"));
        QFile::copy(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/back.png"),
                    QStringLiteral("back.png"));
        Write(QStringLiteral("effects/左上.txt"), LongEffect);
        // A long reading of あ: every A completes a character and spawns two effects.
        QByteArray title = "TITLE=b\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n";
        for (int i = 0; i < 200; ++i)
            title += "シャボン玉とんだ　屋根までとんだ\r\n";
        title += "INPUT_WORDS=\r\n";
        for (int i = 0; i < 200; ++i)
            title += QStringLiteral("あ").repeated(30).toUtf8() + "\r\n";
        Write(QStringLiteral("words/b.txt"), "\xEF\xBB\xBF" + title);
        Form = std::make_unique<TLyrikeyForm>();
        Form->Timer()->stop();
        Form->show();
        QApplication::processEvents();
        // The drawing surface itself is 800 x 170; the window adds its tool bars
        // and edge around it.
        Form->resize(QSize(800, 170) + Form->size() - Form->Surface()->size());
        QApplication::processEvents();
        PostMessage(Form.get(), WM_TITLESTART, 0, 0);
        QCoreApplication::sendPostedEvents(Form.get());
        // Fill the pool: 32 completions give 64 live items.
        for (int i = 0; i < 32; ++i)
            Form->FormKeyDown('A');
    }
    ~TStripFixture() {
        Form.reset();
        QDir::setCurrent(FOldDir);
    }

    std::unique_ptr<TLyrikeyForm> Form;

private:
    static void Write(const QString& APath, const QByteArray& AData) {
        QFile file(APath);
        if (file.open(QIODevice::WriteOnly))
            file.write(AData);
    }
    QTemporaryDir FDir;
    QString FOldDir;
};

int LiveItems(const TEffect& AEffect) {
    int live = 0;
    for (int i = 0; i < TEffect::ItemCount; ++i)
        live += AEffect.Item(i).Enable() ? 1 : 0;
    return live;
}

void BM_DrawStrip(benchmark::State& AState) {
    TStripFixture fixture;
    for (auto _ : AState)
        fixture.Form->DrawStrip();
    AState.counters["live_items"] = LiveItems(*fixture.Form->Effect());
    AState.counters["width"] = fixture.Form->StripImage().width();
    AState.counters["height"] = fixture.Form->StripImage().height();
}
BENCHMARK(BM_DrawStrip)->Unit(benchmark::kMillisecond);

void BM_Tick(benchmark::State& AState) {
    TStripFixture fixture;
    for (auto _ : AState)
        fixture.Form->Timer1Timer();
    AState.counters["live_items"] = LiveItems(*fixture.Form->Effect());
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMillisecond);

// A real key event through the window's preview, the typing play and the redraw.
void BM_KeyPress(benchmark::State& AState) {
    TStripFixture fixture;
    TLyrikeyForm& form = *fixture.Form;
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    for (auto _ : AState) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(target, &press);
        if (form.Typing()->Finished()) {
            AState.PauseTiming();
            form.ToolButton2Click();
            AState.ResumeTiming();
        }
    }
    AState.counters["live_items"] = LiveItems(*form.Effect());
}
BENCHMARK(BM_KeyPress)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
