// Loading the "words" folder at start: 2,000 titles of 40 lyrics and 40
// reading lines each, in code page 932, read and parsed into the collection;
// the files are in the page cache after the first pass. Bytes per second count
// the files' bytes over the time the load took (wall time: it reads on
// several threads). In a process of its own, the load on one, two and four
// threads beside the bare reads of the same files on as many threads, the
// reference: the system's work alone, and the same reads keeping every file's
// bytes as the load does (what the memory costs). Then the whole program's
// start on that folder, as a process of its own, and its resident memory. The
// rows in a process of their own run both as the launcher starts the game (the
// heap on huge pages) and without that setting.
#include "app/LyrikeyUnit.h"
#include "data/ByteBlocksUnit.h"
#include "data/FileThreadsUnit.h"
#include "data/ScoresUnit.h"
#include "data/TextFileUnit.h"
#include "data/WordsUnit.h"
#include "windows/WordsTitleUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int TitleCount = 2000;
constexpr int LinesPerSection = 40;

const char16_t* const Lyrics[] = {u"兎追いし　かの山", u"小鮒釣りし　かの川", u"夢は今も　めぐりて",
                                  u"忘れがたき　故郷"};
const char16_t* const Readings[] = {u"うさぎおいし　かのやま", u"こぶなつりし　かのかわ",
                                    u"ゆめはいまも　めぐりて", u"わすれがたき　ふるさと"};

// A folder of titles, made once and removed at exit.
class TWordsFixture {
public:
    TWordsFixture() {
        const QString words = FDir.filePath(QString::fromLatin1(WordsFolder));
        QDir().mkdir(words);
        for (int t = 0; t < TitleCount; ++t) {
            TWordsItem item;
            item.SetTitle(QStringLiteral("唱歌 %1").arg(t));
            item.SetGenre1(QStringLiteral("童謡"));
            item.SetExecData(QStringLiteral("music/%1.mp3").arg(t));
            for (int i = 0; i < LinesPerSection; ++i) {
                item.Base() << QString::fromUtf16(Lyrics[i % 4]);
                item.Input() << QString::fromUtf16(Readings[i % 4]);
            }
            const QByteArray bytes = EncodeLines(item.WriteLines());
            FBytes += bytes.size();
            QFile file(words + QStringLiteral("/%1.txt").arg(t));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(bytes);
            }
            if (t == 0) {
                FSample = bytes;
            }
        }
    }
    QString Path() const { return FDir.path(); }
    qint64 Bytes() const { return FBytes; }
    const QByteArray& Sample() const { return FSample; }

private:
    QTemporaryDir FDir;
    qint64 FBytes = 0;
    QByteArray FSample;
};

const TWordsFixture& Fixture() {
    static const TWordsFixture fixture;
    return fixture;
}

void LoadWordsFolder(benchmark::State& AState) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(Fixture().Path());
    TWords words;
    for (auto _ : AState) {
        words.ReadData();
        benchmark::DoNotOptimize(words.Count());
    }
    QDir::setCurrent(old);
    if (words.Count() != TitleCount) {
        AState.SkipWithError("not every title loaded");
    }
    AState.SetBytesProcessed(AState.iterations() * Fixture().Bytes());
    AState.counters["titles"] = words.Count();
}
BENCHMARK(LoadWordsFolder)->UseRealTime()->Unit(benchmark::kMillisecond);

// The load at the program's start: a new collection each time, as the main
// window makes one, in memory the system hands out anew, as to a new process:
// the memory of the collection before is freed and given back untimed.
void LoadWordsAtStart(benchmark::State& AState) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(Fixture().Path());
    int count = 0;
    for (auto _ : AState) {
        auto words = std::make_unique<TWords>();
        words->ReadData();
        count = words->Count();
        AState.PauseTiming();
        words.reset();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        AState.ResumeTiming();
    }
    QDir::setCurrent(old);
    if (count != TitleCount) {
        AState.SkipWithError("not every title loaded");
    }
    AState.SetBytesProcessed(AState.iterations() * Fixture().Bytes());
}
BENCHMARK(LoadWordsAtStart)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same work without the file system: decoding and parsing one title.
void ParseTitle(benchmark::State& AState) {
    const QByteArray& bytes = Fixture().Sample();
    for (auto _ : AState) {
        TWordsItem item;
        item.ReadLines(SplitLines(DecodeText(bytes).Text));
        benchmark::DoNotOptimize(item.Input().size());
    }
    AState.SetBytesProcessed(AState.iterations() * bytes.size());
}
BENCHMARK(ParseTitle);

// Writing every title back at close.
void WriteWordsFolder(benchmark::State& AState) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(Fixture().Path());
    TWords words;
    words.ReadData();
    for (auto _ : AState) {
        benchmark::DoNotOptimize(words.WriteData().size());
    }
    QDir::setCurrent(old);
    AState.SetBytesProcessed(AState.iterations() * Fixture().Bytes());
}
BENCHMARK(WriteWordsFolder)->Unit(benchmark::kMillisecond);

// The environment of a started program: the offscreen platform, and the C
// library's heap on huge pages as the launcher asks for it (AAsLauncher), or
// without any C library setting.
QProcessEnvironment ChildEnvironment(bool AAsLauncher) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("GLIBC_TUNABLES");
    if (AAsLauncher) {
        environment.insert("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1");
    }
    return environment;
}

QString SelfPath() {
    char path[4096];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    return size > 0 ? QString::fromLocal8Bit(path, size) : QString();
}

// The load in a process of its own, started for it: it loads the folder once
// on at most argv[3] threads (0: as many as help) and prints the time the load
// took in nanoseconds.
int RunLoadChild(char** argv) {
    if (::chdir(argv[2]) != 0) {
        return 2;
    }
    const size_t threads = size_t(std::atoi(argv[3]));
    QElapsedTimer clock;
    clock.start();
    TWords words;
    words.ReadData(threads);
    const qint64 elapsed = clock.nsecsElapsed();
    if (words.Count() != TitleCount) {
        return 3;
    }
    std::printf("%lld\n", static_cast<long long>(elapsed));
    std::fflush(stdout);
    std::_Exit(0);
}

// What a thread of the bare reads does with a file's bytes: one buffer it
// reuses, or (the load's memory alone) blocks the bytes are kept in.
struct TReusedBuffer {
    std::vector<char> Buffer;
    char* Room(size_t ASize) {
        if (Buffer.size() < ASize) {
            Buffer.resize(ASize);
        }
        return Buffer.data();
    }
    void Keep(size_t) {}
};
struct TKeptBlocks {
    TByteBlocks Blocks;
    std::vector<TKeptBytes> Kept;
    char* Room(size_t ASize) { return Blocks.Room(qsizetype(ASize)); }
    void Keep(size_t ASize) { Kept.push_back(Blocks.Keep(qsizetype(ASize))); }
};

// The reference in a process of its own: the same files listed and read as
// bare system calls (open, fstat, read, close) on argv[3] threads sharing them
// as the load's threads do, each into a TMemory of its own. Prints the time in
// nanoseconds.
template <typename TMemory> int RunBareReadsChild(char** argv) {
    if (::chdir(argv[2]) != 0) {
        return 2;
    }
    const size_t threads = size_t(std::atoi(argv[3]));
    QElapsedTimer clock;
    clock.start();
    std::vector<std::string> names;
    DIR* dir = ::opendir(WordsFolder);
    if (!dir) {
        return 2;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type == DT_REG) {
            names.push_back(std::string(WordsFolder) + '/' + entry->d_name);
        }
    }
    ::closedir(dir);
    std::atomic<qint64> total = 0;
    ForEachOnFileThreads<TMemory>(names.size(), threads, [&](size_t AIndex, TMemory& AMemory) {
        const int fd = ::open(names[AIndex].c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            return;
        }
        const ssize_t count = ::read(fd, AMemory.Room(size_t(info.st_size)), size_t(info.st_size));
        ::close(fd);
        AMemory.Keep(size_t(std::max<ssize_t>(count, 0)));
        total += count;
    });
    const qint64 elapsed = clock.nsecsElapsed();
    if (names.size() != TitleCount || total == 0) {
        return 3;
    }
    std::printf("%lld\n", static_cast<long long>(elapsed));
    std::fflush(stdout);
    std::_Exit(0);
}

// Runs this program as AMode on the fixture's folder with AThreads, in
// AEnvironment, once per iteration; the child tells the time it took.
void RunTimedChild(benchmark::State& AState, const char* AMode, int AThreads,
                   const QProcessEnvironment& AEnvironment) {
    const QString folder = Fixture().Path();
    for (auto _ : AState) {
        QProcess child;
        child.setProcessEnvironment(AEnvironment);
        child.start(SelfPath(), {AMode, folder, QString::number(AThreads)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            AState.SkipWithError("the child did not end well");
            break;
        }
        AState.SetIterationTime(child.readAllStandardOutput().trimmed().toDouble() / 1e9);
    }
    AState.SetBytesProcessed(AState.iterations() * Fixture().Bytes());
    AState.counters["threads"] = AThreads;
}

// The load exactly as at the program's start: into a new process's memory, on
// range(0) threads at most (0: as the program chooses), range(1) = 1 with the
// heap on huge pages as the launcher starts the game, 0 without. Only the load
// is timed, not the process's start.
void LoadWordsNewProcess(benchmark::State& AState) {
    RunTimedChild(AState, "--load-child", int(AState.range(0)),
                  ChildEnvironment(AState.range(1) != 0));
    AState.counters["huge_pages"] = static_cast<double>(AState.range(1));
}
BENCHMARK(LoadWordsNewProcess)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The reference for the load in a new process, on range(0) threads.
void BareReadsNewProcess(benchmark::State& AState) {
    RunTimedChild(AState, "--bare-reads-child", int(AState.range(0)), ChildEnvironment(false));
}
BENCHMARK(BareReadsNewProcess)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The bare reads with every file's bytes kept as the load keeps them: what
// keeping the bytes costs by itself, before any title is made of them.
void BareReadsKeptNewProcess(benchmark::State& AState) {
    RunTimedChild(AState, "--bare-reads-kept-child", int(AState.range(0)), ChildEnvironment(false));
}
BENCHMARK(BareReadsKeptNewProcess)
    ->Arg(1)
    ->Arg(4)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The program's own files beside the titles, so that it starts without a
// message box: the sample settings, background picture and effect scripts.
void CopySampleFiles(const QString& ATo) {
    const QDir sample(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample"));
    QFile::copy(sample.filePath("lyrikey.ini"), ATo + "/lyrikey.ini");
    QFile::copy(sample.filePath("back.png"), ATo + "/back.png");
    QDir(ATo).mkdir("effects");
    for (const QString& name : QDir(sample.filePath("effects")).entryList(QDir::Files)) {
        QFile::copy(sample.filePath("effects/" + name), ATo + "/effects/" + name);
    }
}

// The program started in the child process: the same window the program
// shows, on the offscreen platform. Once the strip and the title list are
// shown and the event loop runs, it prints its resident memory in KiB and ends
// at once (no closing work).
int RunStartChild(int argc, char** argv) {
    if (::chdir(argv[2]) != 0) {
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TLyrikeyForm form;
    form.show();
    QTimer::singleShot(0, &app, [&form] {
        if (!form.isVisible() || !form.TitleForm() || !form.TitleForm()->isVisible()) {
            std::_Exit(3);
        }
        long rss = 0;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof(line), status)) {
                if (std::strncmp(line, "VmRSS:", 6) == 0) {
                    rss = std::atol(line + 6);
                }
            }
            std::fclose(status);
        }
        std::printf("%ld\n", rss);
        std::fflush(stdout);
        std::_Exit(0);
    });
    return app.exec();
}

// The whole program's start, from the process's creation until the strip and
// the title list are shown, with range(0) titles in "words" (0: an empty
// folder, the program's own start for reference); range(1) = 1 started as the
// launcher starts it, 0 without its C library setting.
void ProgramStart(benchmark::State& AState) {
    QTemporaryDir empty;
    QString folder;
    if (AState.range(0) == 0) {
        QDir(empty.path()).mkdir(QString::fromLatin1(WordsFolder));
        folder = empty.path();
    } else {
        folder = Fixture().Path();
    }
    CopySampleFiles(folder);
    const QProcessEnvironment environment = ChildEnvironment(AState.range(1) != 0);
    double rss = 0;
    for (auto _ : AState) {
        QProcess child;
        child.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        child.start(SelfPath(), {"--start-child", folder});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            AState.SkipWithError("the program did not start");
            break;
        }
        AState.SetIterationTime(clock.nsecsElapsed() / 1e9);
        rss = child.readAllStandardOutput().trimmed().toDouble();
    }
    AState.counters["rss_MiB"] = rss / 1024;
    AState.counters["titles"] = static_cast<double>(AState.range(0));
    AState.counters["huge_pages"] = static_cast<double>(AState.range(1));
}
BENCHMARK(ProgramStart)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({TitleCount, 0})
    ->Args({TitleCount, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--start-child") == 0) {
        return RunStartChild(argc, argv);
    }
    if (argc >= 4 && std::strcmp(argv[1], "--load-child") == 0) {
        return RunLoadChild(argv);
    }
    if (argc >= 4 && std::strcmp(argv[1], "--bare-reads-child") == 0) {
        return RunBareReadsChild<TReusedBuffer>(argv);
    }
    if (argc >= 4 && std::strcmp(argv[1], "--bare-reads-kept-child") == 0) {
        return RunBareReadsChild<TKeptBlocks>(argv);
    }
#ifdef __GLIBC__
    // The allocator keeps what a reload frees: whether it would give the
    // memory back to the system, to fault it in again page by page on the next
    // load, depends only on where the last freed block happens to lie.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
