// A whole installation in the real install wizard, its log page shown, against the physical
// floor: one std::filesystem::rename per file of the same package tree, in the same run.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/wizard.h>

#include <velt/Installer.h>

#include "BenchSupport.h"
#include "InstallWizard.h"
#include "LogView.h"
#include "support/FakePlatforms.h"

namespace fs = std::filesystem;

namespace
{

using Clock = std::chrono::steady_clock;

// A folder of its own below the system's temporary folder, removed again.
class ScratchDir
{
public:
    explicit ScratchDir(const std::string& name)
        : m_root(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const fs::path& Root() const { return m_root; }

private:
    fs::path m_root;
};

void WriteFile(const fs::path& file, const std::string& content)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// The processors the work runs on. Renaming files from the processor whose thread has just
// written them is about a third faster than from another (the kernel's view of them is still
// warm in its caches), and which processor a new thread lands on is chance: the ratio of two
// such runs swung from 1.1 to 2.5. So on a machine with two processors or more, the package
// is written on the first and every rename, the floor's and the installation's, is made on
// the second; elsewhere nothing is pinned.
enum class Processor
{
    Writing,
    Renaming,
};

// Pins the calling thread, and the threads it starts meanwhile, to one processor; the thread
// gets its own processors back at the end of the scope.
class PinnedThread
{
public:
    explicit PinnedThread(Processor processor)
    {
        if (std::thread::hardware_concurrency() < 2 ||
            pthread_getaffinity_np(pthread_self(), sizeof m_previous, &m_previous) != 0)
            return;
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(processor == Processor::Writing ? 0 : 1, &only);
        m_pinned = pthread_setaffinity_np(pthread_self(), sizeof only, &only) == 0;
    }
    ~PinnedThread()
    {
        if (m_pinned)
            pthread_setaffinity_np(pthread_self(), sizeof m_previous, &m_previous);
    }
    PinnedThread(const PinnedThread&) = delete;
    PinnedThread& operator=(const PinnedThread&) = delete;

private:
    cpu_set_t m_previous{};
    bool m_pinned = false;
};

// Runs the work on a thread of its own on the processor, as the wizard runs the engine, and
// returns how long it took from the thread's start to its end.
template <typename Work>
Clock::duration OnWorkerThread(Processor processor, Work work)
{
    std::exception_ptr failure;
    const Clock::time_point start = Clock::now();
    std::thread([&] {
        const PinnedThread pinned(processor);
        try
        {
            work();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    }).join();
    const Clock::duration took = Clock::now() - start;
    if (failure)
        std::rethrow_exception(failure);
    return took;
}

// The package's mod folder: `files` small files, a hundred to a subfolder. Each file is
// handed to `made` (the floor keeps the list; the package keeps nothing in memory).
// Written as an unpacker writes a package before the installer starts: by another thread, on
// a processor of its own.
template <typename Made>
void WriteModFolder(const fs::path& modFolder, int files, Made made)
{
    OnWorkerThread(Processor::Writing, [&] {
        for (int file = 0; file < files; ++file)
        {
            const fs::path folder = modFolder / ("part" + std::to_string(file / 100));
            if (file % 100 == 0)
                fs::create_directories(folder);
            fs::path written = folder / ("file" + std::to_string(file) + ".package");
            std::ofstream(written, std::ios::binary) << "mod";
            made(std::move(written));
        }
    });
}

// The floor: every file of the tree renamed once into folders made beforehand.
Clock::duration RenameFloor(const fs::path& root, int files)
{
    const fs::path source = root / "floor" / "VELT Mod";
    const fs::path target = root / "floor" / "moved";
    std::vector<fs::path> tree;
    tree.reserve(static_cast<std::size_t>(files));
    WriteModFolder(source, files, [&](fs::path file) { tree.push_back(std::move(file)); });
    std::vector<fs::path> targets;
    targets.reserve(tree.size());
    for (const fs::path& file : tree)
    {
        targets.push_back(target / fs::relative(file, source));
        fs::create_directories(targets.back().parent_path());
    }
    const Clock::duration took = OnWorkerThread(Processor::Renaming, [&] {
        for (std::size_t file = 0; file < tree.size(); ++file)
            fs::rename(tree[file], targets[file]);
    });
    fs::remove_all(root / "floor");
    return took;
}

// A machine with the game behind the fake platform, and the package in its own folder.
struct GameMachine
{
    explicit GameMachine(const fs::path& root, int files)
        : installDir(root / "Program Files" / "The Sims 4"),
          documentsDir(root / "Documents" / "Electronic Arts" / "The Sims 4"),
          packageDir(root / "package")
    {
        WriteFile(installDir / "Game" / "Bin" / "TS4_x64.exe", "game");
        fs::create_directories(documentsDir / "Mods");
        WriteFile(documentsDir / "Options.ini", "[options]\nforcedx9 = 1\n");
        for (const char* library :
             {"dbghelp.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll",
              "ws2_32.dll", "dwmapi.dll", "gdi32.dll", "ole32.dll", "windowscodecs.dll",
              "D3DCompiler_47.dll"})
            WriteFile(root / "system32" / library, "library");
        WriteFile(packageDir / "d3d11.dll", "proxy library");
        WriteFile(packageDir / "VELT" / "Settings.ini", "[settings]\n");
        WriteModFolder(packageDir / "VELT Mod", files, [](const fs::path&) {});

        platform.locations.registryInstallDir = installDir.wstring();
        platform.locations.documentsFolder = root / "Documents";
        platform.checks.systemDirectory = root / "system32";
    }

    fs::path installDir;
    fs::path documentsDir;
    fs::path packageDir;
    FakePlatform platform;
};

class WorkingDir
{
public:
    explicit WorkingDir(const fs::path& dir) : m_previous(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDir() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

// The real install wizard, driven to its directories page and then on, which starts the run
// on the log page; it is over when the wizard's buttons are back and the page is painted.
// The longest time the wizard's thread went without handling an event during a run: a timer
// ticks every 10 ms on that thread, and the longest gap between two ticks counts.
class PauseWatch
{
public:
    PauseWatch()
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        m_timer.Start(10);
        m_start = Clock::now();
        Tick();
    }
    ~PauseWatch() { m_timer.Stop(); }
    void Tick()
    {
        const Clock::time_point now = Clock::now();
        if (m_last && now - *m_last > m_longest)
        {
            m_longest = now - *m_last;
            m_longestEnd = now;
        }
        m_last = now;
    }
    double LongestMs() const { return std::chrono::duration<double, std::milli>(m_longest).count(); }
    // When the longest pause ended, from the page shown on: at the run's end or amid it.
    double LongestEndMs() const
    {
        return std::chrono::duration<double, std::milli>(m_longestEnd - m_start).count();
    }

private:
    wxTimer m_timer;
    Clock::time_point m_start;
    Clock::time_point m_longestEnd;
    std::optional<Clock::time_point> m_last;
    Clock::duration m_longest{};
};

Clock::duration Install(const fs::path& root, int files, Clock::duration& pageChange,
                        InstallFlags flags = 0, double* longestPauseMs = nullptr,
                        double* longestPauseEndMs = nullptr, std::size_t* logBytes = nullptr)
{
    GameMachine machine(root / "machine", files);
    const WorkingDir inPackage(machine.packageDir);
    InstallWizard* wizard = new InstallWizard(flags);
    wizard->RunWizard(wizard->m_wizardPages.front());
    wizard->Show();
    wxWindow& next = *wizard->FindWindow(wxID_FORWARD);
    for (int page = 0; page < 2; ++page)
        bench::Click(next);
    wizard->Update();

    const Clock::time_point start = Clock::now();
    {
        // The click starts the run's thread, which takes this thread's processor with it;
        // the wizard itself goes on wherever the system puts it.
        const PinnedThread pinned(Processor::Renaming);
        bench::Click(next);
    }
    pageChange = Clock::now() - start;
    // From the log page shown on: the click's page change is pageChange.
    std::optional<PauseWatch> pauses;
    if (longestPauseMs != nullptr)
        pauses.emplace();
    bench::WaitForRunEnd(*wizard);
    wizard->Update();
    const Clock::duration took = Clock::now() - start;
    if (pauses)
    {
        pauses->Tick();
        *longestPauseMs = pauses->LongestMs();
        if (longestPauseEndMs != nullptr)
            *longestPauseEndMs = pauses->LongestEndMs();
    }

    if (logBytes != nullptr)
        *logBytes = dynamic_cast<LogView&>(*wxWindow::FindWindowByName("htmlWindow", wizard))
                        .SourceSize();
    if ((flags & Simulate) == 0 &&
        !fs::exists(machine.documentsDir / "Mods" / "VELT Mod" / "part0" / "file0.package"))
        throw std::runtime_error("the installation did not happen");
    wizard->Destroy();
    bench::DispatchUntil([] { return !wxTheApp->HasPendingEvents(); });
    fs::remove_all(root / "machine");
    return took;
}

// The engine alone on the same machine, its log kept but shown nowhere: what the wizard adds
// to it is the rest of the installation's time.
class KeepingSink : public LogSink
{
public:
    void Line(LogStyle, const std::string&, const std::string&) override {}
};

Clock::duration EngineAlone(const fs::path& root, int files)
{
    GameMachine machine(root / "machine", files);
    const WorkingDir inPackage(machine.packageDir);
    KeepingSink sink;
    const Clock::duration took = OnWorkerThread(Processor::Renaming, [&] {
        InstallLog log(sink);
        InstallMod(machine.installDir, machine.documentsDir, ModifyGameOptions, log);
    });
    fs::remove_all(root / "machine");
    return took;
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_InstallAgainstRenameFloor(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    const ScratchDir scratch("velt-install-bench");
    std::vector<double> floors;
    std::vector<double> installs;
    std::vector<double> ratios;
    std::vector<double> pageChanges;
    std::vector<double> engines;
    for (auto _ : state)
    {
        const double floor = Seconds(RenameFloor(scratch.Root(), files));
        Clock::duration pageChange{};
        const double install = Seconds(Install(scratch.Root(), files, pageChange));
        pageChanges.push_back(Seconds(pageChange));
        engines.push_back(Seconds(EngineAlone(scratch.Root(), files)) / floor);
        floors.push_back(floor);
        installs.push_back(install);
        ratios.push_back(install / floor);
        state.SetIterationTime(install);
    }
    state.counters["floor_ms"] = Median(floors) * 1000;
    state.counters["install_ms"] = Median(installs) * 1000;
    state.counters["ratio"] = Median(ratios);
    // Of the installation: the click that shows the log page and starts the run.
    state.counters["page_ms"] = Median(pageChanges) * 1000;
    state.counters["engine_ratio"] = Median(engines);
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}

// The installation alone in its process, for the peak of its resident memory: run it on its
// own (--benchmark_filter=BM_InstallPeakMemory/50000/0, or /1 for a simulated one), as the
// others leave their heap behind.
void BM_InstallPeakMemory(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    const InstallFlags flags = state.range(1) != 0 ? Simulate : 0;
    const ScratchDir scratch("velt-install-memory");
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    double longestPauseMs = 0;
    double longestPauseEndMs = 0;
    std::size_t logBytes = 0;
    Clock::duration pageChange{};
    for (auto _ : state)
    {
        state.SetIterationTime(Seconds(Install(scratch.Root(), files, pageChange, flags,
                                               &longestPauseMs, &longestPauseEndMs,
                                               &logBytes)));
    }
    // Of the wizard's thread during the run, once its page is shown, and when it ended.
    state.counters["longest_pause_ms"] = longestPauseMs;
    state.counters["longest_pause_end_ms"] = longestPauseEndMs;
    state.counters["log_mb"] = static_cast<double>(logBytes) / (1 << 20);
    state.counters["page_ms"] = Seconds(pageChange) * 1000;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // The program with the toolkit started and nothing installed yet.
    state.counters["rss_before_mb"] = static_cast<double>(before.ru_maxrss) / 1024.0;
}

} // namespace

BENCHMARK(BM_InstallAgainstRenameFloor)->Arg(500)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallAgainstRenameFloor)->Arg(5000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallAgainstRenameFloor)->Arg(50000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallPeakMemory)->Args({50000, 0})->Args({50000, 1})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

wxIMPLEMENT_APP_NO_MAIN(bench::BenchApp);

int main(int argc, char** argv)
{
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    bench::AnswerEveryDialog answers;
    answers.Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    answers.Unregister();
    wxEntryCleanup();
    return 0;
}
